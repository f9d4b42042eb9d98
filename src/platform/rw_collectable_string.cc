#include "platform/rw_collectable_string.h"

#include "platform/rw_stream.h"

int RWCollectableString::compareTo(const RWCollectable* other) const {
  auto* text = dynamic_cast<const RWCollectableString*>(other);
  if (text == nullptr) return RWCollectable::compareTo(other);
  auto order = view().compare(text->view());
  // Folded to -1, 0 or 1 because string_view::compare promises only a sign.
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool RWCollectableString::isEqual(const RWCollectable* other) const {
  auto* text = dynamic_cast<const RWCollectableString*>(other);
  return text != nullptr && view() == text->view();
}

void RWCollectableString::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  // Straight into this string: the reader assigns only once the whole text
  // is read, so a failed read leaves the old text, and no copy is made.
  in >> static_cast<RWCString&>(*this);
}

void RWCollectableString::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << static_cast<const RWCString&>(*this);
}

int RWCollectableInt::compareTo(const RWCollectable* other) const {
  auto* number = dynamic_cast<const RWCollectableInt*>(other);
  if (number == nullptr) return RWCollectable::compareTo(other);
  // Compared rather than subtracted, since a difference such as INT32_MIN - 1 would overflow.
  return value_ < number->value_ ? -1 : (value_ > number->value_ ? 1 : 0);
}

bool RWCollectableInt::isEqual(const RWCollectable* other) const {
  auto* number = dynamic_cast<const RWCollectableInt*>(other);
  return number != nullptr && number->value_ == value_;
}

void RWCollectableInt::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  in >> value_;
}

void RWCollectableInt::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << value_;
}
