#include "platform/rw_factory.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/rw_collections.h"

namespace {

struct Entry {
  RWUserCreator creator;
  std::string name;
  RWSharing sharing;
};

// A function-local static is built on first use, so this lock, like the map below, works even for
// calls made during static initialization.
std::mutex& factoryLock() {
  static std::mutex lock;
  return lock;
}

std::atomic<std::uint64_t> generation{1};

std::map<RWClassID, Entry>& factory() {
  static std::map<RWClassID, Entry> entries;
  return entries;
}

template <class T>
RWCollectable* create() {
  return new T();
}

}  // namespace

void rwAddToFactory(RWUserCreator creator, RWClassID id, RWStringID name, RWSharing sharing) {
  std::lock_guard guard(factoryLock());
  factory()[id] = Entry{creator, name.name(), sharing};
  generation.fetch_add(1);
}

void rwRemoveFromFactory(RWClassID id) {
  std::lock_guard guard(factoryLock());
  factory().erase(id);
  generation.fetch_add(1);
}

RWUserCreator rwFactoryCreator(RWClassID id) {
  std::lock_guard guard(factoryLock());
  auto found = factory().find(id);
  return found == factory().end() ? nullptr : found->second.creator;
}

RWCollectable* rwCreateFromFactory(RWClassID id) {
  RWUserCreator creator = rwFactoryCreator(id);
  return creator ? creator() : nullptr;
}

bool rwIsRegistered(RWClassID id) {
  std::lock_guard guard(factoryLock());
  return factory().count(id) != 0;
}

RWClassFacts rwClassFacts(RWClassID id) {
  std::lock_guard guard(factoryLock());
  auto found = factory().find(id);
  if (found == factory().end()) return {};
  return RWClassFacts{true, found->second.sharing};
}

std::uint64_t rwFactoryGeneration() { return generation.load(); }

std::string rwClassName(RWClassID id) {
  std::lock_guard guard(factoryLock());
  auto found = factory().find(id);
  return found == factory().end() ? std::string() : found->second.name;
}

std::vector<RWClassID> rwRegisteredIds() {
  std::lock_guard guard(factoryLock());
  std::vector<RWClassID> ids;
  for (const auto& [id, entry] : factory()) ids.push_back(id);
  return ids;
}

void rwRegisterLibraryClasses() {
  rwAddToFactory(&create<RWCollectableString>, rwids::kCollectableString, "RWCollectableString");
  rwAddToFactory(&create<RWCollectableInt>, rwids::kCollectableInt, "RWCollectableInt");
  rwAddToFactory(&create<RWOrdered>, rwids::kOrdered, "RWOrdered");
  rwAddToFactory(&create<RWSet>, rwids::kSet, "RWSet");
  rwAddToFactory(&create<RWBag>, rwids::kBag, "RWBag");
  rwAddToFactory(&create<RWHashDictionary>, rwids::kHashDictionary, "RWHashDictionary");
}

void rwUnregisterLibraryClasses() {
  for (RWClassID id : {rwids::kCollectableString, rwids::kCollectableInt, rwids::kOrdered,
                       rwids::kSet, rwids::kBag, rwids::kHashDictionary})
    rwRemoveFromFactory(id);
}
