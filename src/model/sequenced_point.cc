#include "model/sequenced_point.h"

#include "platform/rw_stream.h"

void TWSequencedPoint::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << beat_ << hundredths_ << value_;
}

void TWSequencedPoint::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  if (in.readsAtLeast("VN304")) {
    in >> beat_ >> hundredths_ >> value_;
    return;
  }
  // The older layout kept a fraction position that nothing converts.
  // Held by the stream, not this frame: a later back reference may name it.
  in.restoreDiscarded<LMFraction>();
  beat_ = 1;
  hundredths_ = 0;
  in >> value_;
}

LMFraction TWSequencedPoint::position() const {
  return LMFraction(beat_ - 1) + LMFraction(hundredths_, 100u);
}
