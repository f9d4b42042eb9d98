// Exact tick positions on a rendered timeline. Positions are exact
// fractions until an event is made; the products of a pass position, a
// length in beats, a relative position and a multiplier can exceed the
// 32-bit fields of LMFraction on long performances, so they are summed here
// in 128-bit integers and only the result is truncated to a tick.
#pragma once

#include <cstdint>

#include "model/fraction.h"
#include "model/render_target.h"

__extension__ typedef __int128 TWInt128;

// int(leadIn + pass × length × 480 + a × b × 480 ÷ multiplier): the tick of
// a × b beats into the pass at `place` (a cell: length × rel; a volume point:
// its position in beats × 1). Non-negative positions; 0 for anything below.
std::int64_t tickAt(std::int64_t leadIn, const TWPassPlace& place, const LMFraction& a, const LMFraction& b);

// The two terms of tickAt apart, for passes that replay the same positions:
// when both are known, tickAt(leadIn, place, a, b) is exactly
// leadIn + passStart + offset, without a division for each position.
// pass × length × 480, when it is a whole number of ticks (not negative);
// false otherwise.
bool passStartTicks(const TWPassPlace& place, std::int64_t& passStart);
// int(a × b × 480 ÷ multiplier), when that term is not negative; false
// otherwise.
bool offsetTicks(const TWPassPlace& place, const LMFraction& a, const LMFraction& b, std::int64_t& offset);

// int(length × widths × 480 ÷ multiplier): the ticks a pass lasts.
std::int64_t passTicks(const LMFraction& length, const LMFraction& widths, const LMFraction& multiplier);
