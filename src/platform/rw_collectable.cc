#include "platform/rw_collectable.h"

#include <functional>

#include "platform/rw_stream.h"

RWCollectable* RWCollectable::newSpecies() const { return nullptr; }
RWCollectable* RWCollectable::copy() const { return nullptr; }
RWClassID RWCollectable::isA() const { return rwids::kCollectable; }
RWCollectable::~RWCollectable() = default;
unsigned RWCollectable::binaryStoreSize() const { return 0; }

int RWCollectable::compareTo(const RWCollectable* other) const {
  // std::less orders unrelated pointers consistently, which the built-in < does not promise.
  std::less<const RWCollectable*> before;
  if (this == other) return 0;
  return before(this, other) ? -1 : 1;
}

unsigned RWCollectable::hash() const {
  // Narrowing may give two objects the same hash, so equality must still be checked.
  return static_cast<unsigned>(std::hash<const void*>{}(this));
}

bool RWCollectable::isEqual(const RWCollectable* other) const { return this == other; }
void RWCollectable::restoreGuts(RWFile&) {}
void RWCollectable::saveGuts(RWFile&) const {}

void RWCollectable::recursiveSaveOn(RWvostream& out) const { out.saveInPlace(*this); }
void RWCollectable::recursiveRestoreFrom(RWvistream& in) { in.restoreInPlace(*this); }
