/*
 * Orders, compares, streams and range-tests one record. Ordering and equality look at the key and
 * order numbers alone, so records with different values can still count as equal.
 */
#include "model/loop_sequence.h"

#include "platform/rw_stream.h"

int TWLoopSequence::compareTo(const RWCollectable* other) const {
  const auto* record = dynamic_cast<const TWLoopSequence*>(other);
  if (record == nullptr) return RWCollectable::compareTo(other);
  if (keyNumber_ != record->keyNumber_) return keyNumber_ < record->keyNumber_ ? -1 : 1;
  if (orderNumber_ != record->orderNumber_) return orderNumber_ < record->orderNumber_ ? -1 : 1;
  return 0;
}

bool TWLoopSequence::isEqual(const RWCollectable* other) const {
  const auto* record = dynamic_cast<const TWLoopSequence*>(other);
  return record != nullptr && record->keyNumber_ == keyNumber_ && record->orderNumber_ == orderNumber_;
}

void TWLoopSequence::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << keyNumber_ << numberB_ << numberC_;
  intB_.recursiveSaveOn(out);
  intA_.recursiveSaveOn(out);
  out << orderNumber_;
}

void TWLoopSequence::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  in >> keyNumber_ >> numberB_ >> numberC_;
  intB_.recursiveRestoreFrom(in);
  intA_.recursiveRestoreFrom(in);
  in >> orderNumber_;
}

bool TWLoopSequence::covers(std::size_t index) const {
  // The first test keeps the unsigned subtraction from wrapping, and comparing the distance avoids
  // a sum that could overflow. Key 4 with count 3 covers cells 4, 5 and 6; count 0 covers none.
  return index >= keyNumber_ && index - keyNumber_ < numberC_;
}
