#include "perform/tempo_map.h"

#include <algorithm>
#include <tuple>

#include "compose/composition.h"
#include "perform/midi_track.h"

// The product of the two stays the same while the tempo is brought to 255 or less: 600 becomes 150
// with multiplier 4.
std::pair<LMFraction, LMFraction> normaliseTempo(LMFraction tempo, LMFraction multiplier) {
  while (tempo > LMFraction(255)) {
    tempo /= LMFraction(2);
    multiplier *= LMFraction(2);
  }
  return {tempo, multiplier};
}

namespace {

// The step of the tempo increase: T × 2 × increaseBy ÷ 100, 0 when it does
// not fit a fraction (no increase can be that large anyway).
LMFraction tempoIncrement(const LMFraction& tempo, std::int32_t increaseBy) {
  try {
    return tempo * LMFraction(std::clamp(increaseBy, -1000000, 1000000)) * LMFraction(2) / LMFraction(100);
  } catch (const LMFractionError&) {
    return LMFraction(0);
  }
}

}  // namespace

void buildTempoMap(TWMIDITrack& control, const TWComposition& composition, std::int64_t leadIn) {
  control.clear();
  control.addEvent(TWMIDIEvent::meta(0, TWMIDIEvent::kTrackName));
  control.addEvent(TWMIDIEvent::meta(0, TWMIDIEvent::kTimeSignature, 4, 4, 24));
  const LMFraction beats = composition.cycleBeats();
  if (beats <= LMFraction(0)) return;

  const LMFraction one(1);
  LMFraction start = composition.tempo();
  if (start < one) start = one;
  const LMFraction increment = tempoIncrement(start, composition.increaseBy());
  const std::int64_t threshold = 4 * static_cast<std::int64_t>(composition.avartans()) + 4;
  auto [tempo, multiplier] = normaliseTempo(start, one);

  std::int64_t tick = leadIn;
  std::int64_t elapsed = 0;
  std::int64_t cycles = 0;
  std::int64_t made = 0;
  LMFraction last(0);
  const std::int64_t limit = static_cast<std::int64_t>(composition.duration()) * 100;
  const std::int64_t wholeBeats = beats.integerPart();
  // Ticks a cycle lasts at the multiplier cycleTicksAt (0 before the first).
  LMFraction cycleTicksAt(0);
  std::int64_t cycleTicks = 1;
  while (limit > 0 && elapsed < limit && made < kTempoMapMaxCycles && tick < kTempoMapMaxTick) {
    if (tempo != last) {
      control.addTempo(tick, tempo, multiplier);
      last = tempo;
    }
    const std::int64_t perMinute =
        std::max<std::int64_t>(1, std::int64_t{multiplier.integerPart()} * std::max(1, tempo.integerPart()));
    // A cycle shorter than a millisecond (or than a tick) still moves on.
    elapsed += std::max<std::int64_t>(1, wholeBeats * 60000 / perMinute);
    // The same for every cycle at one multiplier: worked out when it changes.
    if (cycleTicksAt != multiplier) {
      cycleTicksAt = multiplier;
      try {
        cycleTicks = std::max(1, (beats * LMFraction(480) / multiplier).integerPart());
      } catch (const LMFractionError&) {
        cycleTicks = kTempoMapMaxTick;
      }
    }
    tick += cycleTicks;
    ++cycles;
    ++made;
    if (increment != LMFraction(0) && cycles >= threshold) {
      bool longCycle = false;
      try {
        longCycle = beats * LMFraction(60) / (multiplier * tempo) > LMFraction(2);
      } catch (const LMFractionError&) {
      }
      if (longCycle) {
        LMFraction next(1);
        try {
          next = LMFraction((tempo * multiplier + increment).integerPart());
        } catch (const LMFractionError&) {
          next = tempo * multiplier;
        }
        // A falling tempo stops at 1 beat per minute.
        if (next < one) next = one;
        std::tie(tempo, multiplier) = normaliseTempo(next, one);
        cycles = 0;
      }
    }
  }
  control.addEndOfTrack(tick);
  control.appendTempoEntry(TWTempoEntry{tick, 120, 1});
}
