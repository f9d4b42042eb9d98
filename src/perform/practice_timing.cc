/*
 * Converts between stored timing values and the small integers a host shows, then applies them to
 * the composition behind a practice number. The free functions hold the arithmetic: durations map
 * to choice indexes, and a tempo maps to a percentage between neighbouring presets. The class
 * methods look the composition up first and do nothing, or answer 0, when there is none. Setters
 * take the path through compositionToChange, so playback is stopped before a value moves, while
 * getters use the plain lookup.
 */
#include "perform/practice_timing.h"

#include <algorithm>
#include <limits>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "settings/preferences.h"

namespace {

constexpr std::int32_t kFixedDurations[] = {3000, 6000, 12000, 18000, 27000};
constexpr std::int32_t kLongestChosen = 144000;

// The preset at `index` and its neighbours, the index clamped to the presets.
struct Neighbours {
  LMFraction below;
  LMFraction preset;
  LMFraction above;
};

// Clamping keeps the array access in range for a stored index that is negative or too large. The
// outer presets have no array neighbour, so 1 and 960 stand in as the ends of the scale.
Neighbours neighbours(const TWTempoPresets& presets, std::int32_t index) {
  const std::int32_t i = std::clamp(index, 0, kTempoPresetCount - 1);
  const std::size_t at = static_cast<std::size_t>(i);
  return Neighbours{i > 0 ? presets[at - 1] : LMFraction(1), presets[at],
                    i < kTempoPresetCount - 1 ? presets[at + 1] : LMFraction(960)};
}

}  // namespace

std::int32_t durationForPreset(std::int32_t index) {
  if (index < 5) return kFixedDurations[std::max(index, 0)];
  // The product is formed in 64 bits before narrowing. Index 5 gives 45000 - 9000 = 36000 tenths,
  // one hour, and the largest index gives 2147472000, which still fits 32 bits.
  const std::int64_t tenths = 9000 * static_cast<std::int64_t>(std::min(index, kMaxDurationPreset)) - 9000;
  return static_cast<std::int32_t>(std::min<std::int64_t>(tenths, std::numeric_limits<std::int32_t>::max()));
}

// Up to 27000 a duration rounds up to the next choice, so 3001 gives 1. Beyond that it rounds
// down: 44999 / 9000 + 1 = 5. The cap makes 17 the highest answer, so a duration set from a larger
// index reads back as 17.
std::int32_t presetForDuration(std::int32_t tenths) {
  for (std::int32_t i = 0; i < 5; ++i)
    if (tenths <= kFixedDurations[i]) return i;
  return std::min(tenths, kLongestChosen) / 9000 + 1;
}

// Inverse of tempoForDelta. With presets 50, 60 and 80 around index 60, tempo 65 gives 5 * 100 /
// 20 = 25, and tempo 55 gives 5 * 100 / -10 = -50. The negative divisor supplies the sign below
// the preset.
std::int32_t deltaPercent(const TWTempoPresets& presets, std::int32_t index, const LMFraction& tempo) {
  const Neighbours n = neighbours(presets, index);
  if (tempo == n.preset) return 0;
  try {
    if (tempo > n.preset) {
      // Two equal presets leave no distance to divide by, so a tempo off the preset counts as the
      // full way.
      if (n.above == n.preset) return 100;
      return std::clamp(((tempo - n.preset) * LMFraction(100) / (n.above - n.preset)).integerPart(), -100, 100);
    }
    if (n.below == n.preset) return -100;
    return std::clamp(((n.preset - tempo) * LMFraction(100) / (n.below - n.preset)).integerPart(), -100, 100);
  } catch (const LMFractionError&) {
    // The fraction arithmetic overflowed, but the comparison still tells the side, so the answer
    // saturates there.
    return tempo > n.preset ? 100 : -100;
  }
}

// Can throw LMFractionError when the presets do not combine into a fraction; setDeltaTempo catches
// it. For a negative delta the distance stays positive and d carries the sign: 60 + 10 * -50 / 100
// = 55.
LMFraction tempoForDelta(const TWTempoPresets& presets, std::int32_t index, std::int32_t delta) {
  const Neighbours n = neighbours(presets, index);
  const LMFraction d(std::clamp(delta, -100, 100));
  if (delta == 0) return n.preset;
  if (delta > 0) return n.preset + (n.above - n.preset) * d / LMFraction(100);
  return n.preset + (n.preset - n.below) * d / LMFraction(100);
}

TWPracticeTiming::TWPracticeTiming(TWCompositionsMgr& compositions, const TWPreferences& preferences)
    : compositions_(compositions), preferences_(preferences) {}

TWComposition* TWPracticeTiming::composition(std::int64_t practice) const {
  const std::int64_t slot = TWCompositionsMgr::practiceSlot(practice);
  return slot < 0 ? nullptr : compositions_.composition(slot);
}

TWComposition* TWPracticeTiming::compositionToChange(std::int64_t practice) {
  TWComposition* found = composition(practice);
  // The callback is optional, and calling an empty std::function would throw. A practice number
  // without a composition leaves playback running.
  if (found != nullptr && stopPlayback_) stopPlayback_();
  return found;
}

std::int32_t TWPracticeTiming::duration(std::int64_t practice) const {
  const TWComposition* c = composition(practice);
  return c != nullptr ? presetForDuration(c->duration()) : 0;
}

void TWPracticeTiming::setDuration(std::int64_t practice, std::int32_t preset) {
  if (TWComposition* c = compositionToChange(practice)) c->setDuration(durationForPreset(preset));
}

std::int32_t TWPracticeTiming::increaseBy(std::int64_t practice) const {
  const TWComposition* c = composition(practice);
  return c != nullptr ? c->increaseBy() : 0;
}

void TWPracticeTiming::setIncreaseBy(std::int64_t practice, std::int32_t value) {
  if (TWComposition* c = compositionToChange(practice)) c->setIncreaseBy(value);
}

std::int32_t TWPracticeTiming::avartans(std::int64_t practice) const {
  const TWComposition* c = composition(practice);
  return c != nullptr ? c->avartans() : 0;
}

void TWPracticeTiming::setAvartans(std::int64_t practice, std::int32_t value) {
  if (TWComposition* c = compositionToChange(practice)) c->setAvartans(value);
}

std::int32_t TWPracticeTiming::tempo(std::int64_t practice) const {
  const TWComposition* c = composition(practice);
  return c != nullptr ? c->tempoIndex() : 0;
}

void TWPracticeTiming::setTempo(std::int64_t practice, std::int32_t preset) {
  TWComposition* c = compositionToChange(practice);
  if (c == nullptr) return;
  c->setTempoIndex(preset);
  c->setTempo(preferences_.tempoPreset(preset));
}

std::int32_t TWPracticeTiming::deltaTempo(std::int64_t practice) const {
  const TWComposition* c = composition(practice);
  return c != nullptr ? deltaPercent(preferences_.tempoPresets, c->tempoIndex(), c->tempo()) : 0;
}

std::int32_t TWPracticeTiming::setDeltaTempo(std::int64_t practice, std::int32_t delta) {
  TWComposition* c = compositionToChange(practice);
  if (c == nullptr) return 0;
  try {
    // The offset is measured from the preset, not from the current tempo, so repeated calls do not
    // add up.
    c->setTempo(tempoForDelta(preferences_.tempoPresets, c->tempoIndex(), delta));
  } catch (const LMFractionError&) {
    // Presets too far apart for a fraction: the tempo stays.
  }
  // Computed from the tempo now stored, so the host sees what took effect: a request of 150 is
  // clamped and normally reports 100, and a failed one reports the old offset.
  return deltaPercent(preferences_.tempoPresets, c->tempoIndex(), c->tempo());
}
