// The bar markers a cycle may carry (tali, clap; khali, wave), as files hold
// them. The system copies and stores them and attaches no further meaning.
// Markers test equal by beat alone, whatever their class, so a set holds at
// most one marker per beat.
#pragma once

#include "model/fraction.h"
#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"

class TWBar : public RWCollectable {
 public:
  TWBar() = default;
  explicit TWBar(const LMFraction& beat) : beat_(beat) {}
  TWBar(const TWBar&) = default;
  TWBar& operator=(const TWBar&) = default;

  // By the integer part of the beat.
  unsigned hash() const override;
  bool isEqual(const RWCollectable* other) const override;
  int compareTo(const RWCollectable* other) const override;
  // The beat, in place.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  // Slots 12 to 14.
  virtual RWCollectableString name() const = 0;
  virtual bool isKhali() const = 0;
  // A new marker of the same class at the same beat (caller owns).
  virtual TWBar* clone() const = 0;

  const LMFraction& beat() const { return beat_; }
  void setBeat(const LMFraction& beat) { beat_ = beat; }

 private:
  LMFraction beat_;
};

class TWTali : public TWBar {
  VELA_COLLECTABLE(TWTali, 117)

 public:
  TWTali() = default;
  explicit TWTali(const LMFraction& beat) : TWBar(beat) {}
  TWTali(const TWTali&) = default;
  RWCollectableString name() const override { return "Tali"; }
  bool isKhali() const override { return false; }
  TWBar* clone() const override { return new TWTali(*this); }
};

class TWKhali : public TWBar {
  VELA_COLLECTABLE(TWKhali, 103)

 public:
  TWKhali() = default;
  explicit TWKhali(const LMFraction& beat) : TWBar(beat) {}
  TWKhali(const TWKhali&) = default;
  RWCollectableString name() const override { return "Khali"; }
  bool isKhali() const override { return true; }
  TWBar* clone() const override { return new TWKhali(*this); }
};
