// A point of a sequence's volume curve: an expression level at a position
// given as a 1-based beat and hundredths of a beat after it.
#pragma once

#include <cstdint>

#include "model/fraction.h"
#include "platform/rw_collectable.h"

class TWSequencedPoint : public RWCollectable {
  VELA_COLLECTABLE(TWSequencedPoint, 320)

 public:
  TWSequencedPoint() = default;
  TWSequencedPoint(std::int32_t beat, std::int32_t hundredths, std::int32_t value)
      : beat_(beat), hundredths_(hundredths), value_(value) {}
  TWSequencedPoint(const TWSequencedPoint&) = default;
  TWSequencedPoint& operator=(const TWSequencedPoint&) = default;

  // Beat, hundredths, value as 32-bit integers. Files older than "VN304"
  // hold a fraction (dropped: beat 1, hundredths 0) and the value.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  std::int32_t beat() const { return beat_; }
  std::int32_t hundredths() const { return hundredths_; }
  // The expression level, 0 to 127.
  std::int32_t value() const { return value_; }
  void setBeat(std::int32_t beat) { beat_ = beat; }
  void setHundredths(std::int32_t hundredths) { hundredths_ = hundredths; }
  void setValue(std::int32_t value) { value_ = value; }

  // Beats from the start of the sequence: (beat - 1) + hundredths / 100.
  LMFraction position() const;

 private:
  std::int32_t beat_ = 1;
  std::int32_t hundredths_ = 0;
  std::int32_t value_ = 0;
};
