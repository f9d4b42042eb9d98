/*
 * Identifies, orders and stores a bar marker by its beat alone, deferring to the base ordering
 * when compared with something that is no bar.
 */
#include "model/bar.h"

#include "platform/rw_stream.h"

// Equal beats share a hash, as sets need; 3 and 7/2 also share hash 3 but stay distinct.
unsigned TWBar::hash() const { return static_cast<unsigned>(beat_.integerPart()); }

bool TWBar::isEqual(const RWCollectable* other) const {
  const auto* bar = dynamic_cast<const TWBar*>(other);
  return bar != nullptr && bar->beat_ == beat_;
}

int TWBar::compareTo(const RWCollectable* other) const {
  const auto* bar = dynamic_cast<const TWBar*>(other);
  if (bar == nullptr) return RWCollectable::compareTo(other);
  if (bar->beat_ == beat_) return 0;
  return beat_ < bar->beat_ ? -1 : 1;
}

void TWBar::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  beat_.recursiveSaveOn(out);
}

void TWBar::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  beat_.recursiveRestoreFrom(in);
}
