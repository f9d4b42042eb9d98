// A tala cycle: a sequence that knows its sam, the beat from which the cycle
// is counted, and keeps the bar markers a file gives it. Every sequence the
// user creates is a cycle.
#pragma once

#include <cstddef>

#include "model/bar.h"
#include "model/owned_collections.h"
#include "model/rhythmic_sequence.h"

class TWRhythmicCycle : public TWRhythmicSequence {
  VELA_COLLECTABLE(TWRhythmicCycle, 105)

 public:
  TWRhythmicCycle() = default;
  // The sequence of `length` one-beat cells of the default item, with `sam`.
  TWRhythmicCycle(const RWCString& name, const RWCString& comments, TWFolder* folder,
                  const LMFraction& sam, const LMFraction& length, const LMFraction& beats,
                  const LMFraction& wrapAt);
  // The sequence copied; sam copied; a clone of each marker.
  TWRhythmicCycle(const TWRhythmicCycle& other);

  // The sequence part, the bars, the sam.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  // 7 when the stored reserved value is not 0, else 4.
  int kind() const override { return reserved() != 0 ? 7 : 4; }
  TWRhythmicItem* clone() const override { return new TWRhythmicCycle(*this); }
  bool isCycle() const override { return true; }
  std::size_t passStartCell() const override;

  const LMFraction& sam() const { return sam_; }
  void setSam(const LMFraction& sam) { sam_ = sam; }
  // The cell at which a pass begins: for sam n (integer part), cell 0 when n
  // is 1, otherwise the cell holding relative position (n − 1) ÷ beats of a
  // row (cell 0 for positions before the start, the last cell past the end).
  std::size_t samCell() const;

  const TWOwnedSet<TWBar>& bars() const { return bars_; }
  TWOwnedSet<TWBar>& bars() { return bars_; }

 private:
  LMFraction sam_;
  TWOwnedSet<TWBar> bars_;
};
