/*
 * Writes and reads the font, pen and pixel records field by field. Each restoreGuts takes the
 * fields in the order its saveGuts writes them, base class part first, so the two must change
 * together.
 */
#include "library/display_records.h"

#include "platform/rw_stream.h"

namespace {
// These records store their flags as 1 for a set byte and 0 otherwise.
std::int32_t storedFlag(bool flag) { return flag ? 1 : 0; }
}  // namespace

void TWFont::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  // The order inside the braces is the order in the stream.
  for (const RWCollectableInt* value : {&height_, &width_, &escapement_, &orientation_, &weight_})
    value->recursiveSaveOn(out);
  out << storedFlag(italic_) << storedFlag(underline_) << storedFlag(strikeOut_);
  for (const RWCollectableInt* value : {&charSet_, &outPrecision_, &clipPrecision_, &quality_, &pitchAndFamily_})
    value->recursiveSaveOn(out);
  faceName_.recursiveSaveOn(out);
  extra_.recursiveSaveOn(out);
}

void TWFont::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  for (RWCollectableInt* value : {&height_, &width_, &escapement_, &orientation_, &weight_})
    value->recursiveRestoreFrom(in);
  // Only a stored 1 reads as true: a stored 2 becomes false and is saved again as 0.
  for (bool* flag : {&italic_, &underline_, &strikeOut_}) {
    std::int32_t stored;
    in >> stored;
    *flag = stored == 1;
  }
  for (RWCollectableInt* value : {&charSet_, &outPrecision_, &clipPrecision_, &quality_, &pitchAndFamily_})
    value->recursiveRestoreFrom(in);
  faceName_.recursiveRestoreFrom(in);
  extra_.recursiveRestoreFrom(in);
}

void TWPen::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  valueA_.recursiveSaveOn(out);
  out << storedFlag(flag_);
  valueB_.recursiveSaveOn(out);
}

void TWPen::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  valueA_.recursiveRestoreFrom(in);
  std::int32_t stored;
  in >> stored;
  // Unlike the font's flags, any nonzero value is true, so a stored 2 is saved again as 1.
  flag_ = stored != 0;
  valueB_.recursiveRestoreFrom(in);
}

void TWPixel::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << storedFlag(flag_);
}

void TWPixel::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  std::int32_t stored;
  in >> stored;
  // Nonzero test as for the pen: a stored -1 gives true.
  flag_ = stored != 0;
}
