// The class factory: maps a class identifier to a function that creates a
// default-constructed object of that class, so that a stream can recreate an
// object from the identifier stored in front of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rw_collectable.h"

using RWUserCreator = RWCollectable* (*)();

// The name under which a class is registered (its class name).
class RWStringID {
 public:
  RWStringID(const char* name) : name_(name ? name : "") {}  // NOLINT: implicit by design
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// Whether the objects of a class may be reached twice in one stream. A class
// whose every object has exactly one owner, which alone writes it, once (a
// cell of a sequence), is neverShared: a writer then skips its identity
// look-ups, while the objects still take their indexes. Writing such an
// object twice in one stream would write it in full twice.
enum class RWSharing { mayBeShared, neverShared };

// Enters a class; a second entry under the same identifier replaces the first.
void rwAddToFactory(RWUserCreator creator, RWClassID id, RWStringID name,
                    RWSharing sharing = RWSharing::mayBeShared);
void rwRemoveFromFactory(RWClassID id);
// A new object of the registered class (caller owns), or null when `id` is
// not registered.
RWCollectable* rwCreateFromFactory(RWClassID id);
bool rwIsRegistered(RWClassID id);
// What a writer needs of a class, in one look-up.
struct RWClassFacts {
  bool registered = false;
  RWSharing sharing = RWSharing::mayBeShared;
};
RWClassFacts rwClassFacts(RWClassID id);
// The creation function of a registered class, or null: for a reader that
// keeps it while rwFactoryGeneration stays the same.
RWUserCreator rwFactoryCreator(RWClassID id);
// A number that changes whenever a class is entered or removed, so that a
// caller may keep what rwIsRegistered answered while it stays the same.
std::uint64_t rwFactoryGeneration();
// The registered name, or empty.
std::string rwClassName(RWClassID id);
std::vector<RWClassID> rwRegisteredIds();

// Enters and removes the class library's own persistent classes
// (collectable strings and integers, the collections).
void rwRegisterLibraryClasses();
void rwUnregisterLibraryClasses();
