// A note and an offset, met in files of older versions. Read, kept and
// written again; nothing interprets it.
#pragma once

#include <cstdint>

#include "platform/rw_collectable.h"

class TWSwar;

class TWDeltaPitch : public RWCollectable {
  VELA_COLLECTABLE(TWDeltaPitch, 319)

 public:
  TWDeltaPitch() = default;
  TWDeltaPitch(TWSwar* note, std::int32_t delta) : note_(note), delta_(delta) {}
  TWDeltaPitch(const TWDeltaPitch&) = default;
  TWDeltaPitch& operator=(const TWDeltaPitch&) = default;
  ~TWDeltaPitch() override = default;

  // A shared note of the note-name manager, or null.
  TWSwar* note() const { return note_; }
  std::int32_t delta() const { return delta_; }

  // note (reference; read back as the manager's own note), delta (32-bit).
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  TWSwar* note_ = nullptr;
  std::int32_t delta_ = 0;
};
