// A small record of an older generation: a sign and a value. Nothing in the
// core creates or reads it except the streams; the sign texts the host shows
// are built as text codes instead.
#pragma once

#include <cstdint>

#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"

class TWStrokeSign : public RWCollectable {
  VELA_COLLECTABLE(TWStrokeSign, 166)

 public:
  TWStrokeSign() = default;
  TWStrokeSign(std::int16_t sign, std::int32_t value) : value_(value), sign_(sign) {}
  TWStrokeSign(const TWStrokeSign&) = default;
  TWStrokeSign& operator=(const TWStrokeSign&) = default;
  ~TWStrokeSign() override = default;

  std::int32_t value() const { return value_.value(); }
  std::int16_t sign() const { return sign_; }

  // sign (16-bit), value (as a collectable integer in place).
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  RWCollectableInt value_;
  std::int16_t sign_ = 0;
};
