// A sequence without sam: the exercise patterns generated for a raga library,
// and patterns read from files.
#pragma once

#include "model/rhythmic_sequence.h"

class TWRhythmicPattern : public TWRhythmicSequence {
  VELA_COLLECTABLE(TWRhythmicPattern, 107)

 public:
  TWRhythmicPattern() = default;
  TWRhythmicPattern(const RWCString& name, const RWCString& comments, TWFolder* folder,
                    const LMFraction& length, const LMFraction& beats, const LMFraction& wrapAt)
      : TWRhythmicSequence(name, comments, folder, length, beats, wrapAt) {}
  TWRhythmicPattern(const TWRhythmicPattern& other) = default;

  // 6 when the stored reserved value is not 0, else 3.
  int kind() const override { return reserved() != 0 ? 6 : 3; }
  TWRhythmicItem* clone() const override { return new TWRhythmicPattern(*this); }
  bool isCycle() const override { return false; }
};
