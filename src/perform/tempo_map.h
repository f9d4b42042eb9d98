// The tempo map of a composition on its control track: cycles of
// cycleBeats beats from the lead-in on, at the composition's tempo, until
// the playing time is reached; every `4 × avartans + 4` cycles the tempo
// rises by `2 × increaseBy` % of the starting tempo (only while a cycle lasts
// more than two seconds). Tempos above 255 are held as tempo ÷ 2^k with
// multiplier 2^k, since a tempo event carries beats per minute in one byte;
// a beat then lasts 480 ÷ multiplier ticks.
//
// Tempos never fall below 1 beat per minute (a falling tempo stops there
// instead of dividing by zero), every cycle moves the time on, and the map
// stops after kMaxCycles cycles or kMaxTick ticks whatever the playing time.
#pragma once

#include <cstdint>
#include <utility>

#include "model/fraction.h"

class TWComposition;
class TWMIDITrack;

inline constexpr std::int64_t kTempoMapMaxCycles = std::int64_t{1} << 24;
inline constexpr std::int64_t kTempoMapMaxTick = (std::int64_t{1} << 31) - (std::int64_t{1} << 24);

// T ÷ 2 and M × 2 while T is above 255.
std::pair<LMFraction, LMFraction> normaliseTempo(LMFraction tempo, LMFraction multiplier);

// Clears `control` and fills it: a track name and a time signature at tick
// 0, then (when the cycle has beats) the tempo events, the end-of-track
// event at the end tick and the map with its end marker (end, 120, 1).
void buildTempoMap(TWMIDITrack& control, const TWComposition& composition, std::int64_t leadIn);
