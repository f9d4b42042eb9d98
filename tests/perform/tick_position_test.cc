// Exact ticks of positions, in the fast form and the wide one.
#include <gtest/gtest.h>

#include "perform/tick_position.h"

namespace {

// The drone case: 960 + 480 * (16 * 7/3 + 16 * 1/3 / (5/7)) = 960 + 17920 + 3584 = 22464. The
// multiplier divides only the position within the pass, not its start. In the last case -1 beat
// would give 480, but the result is held at the lead-in, 960.
TEST(TickPosition, ExactPositions) {
  const struct {
    const char* what;
    TWPassPlace place;
    LMFraction a, b;
    std::int64_t tick;
  } cases[] = {
      {"first beat", {LMFraction(16), LMFraction(0), LMFraction(1)}, LMFraction(16), LMFraction(0), 960},
      {"a third of a pass", {LMFraction(16), LMFraction(3), LMFraction(1)}, LMFraction(16), LMFraction(1, 3u), 26560},
      {"a drone's multiplier",
       {LMFraction(16), LMFraction(7, 3u), LMFraction(5, 7u)}, LMFraction(16), LMFraction(1, 3u), 22464},
      {"beyond 64-bit products",
       {LMFraction(1), LMFraction(0), LMFraction(1)}, LMFraction(2147483647, 1000u), LMFraction(2147483647, 999u),
       2215825111896417},
      {"before the start", {LMFraction(16), LMFraction(0), LMFraction(1)}, LMFraction(-1), LMFraction(1), 960},
  };
  for (const auto& c : cases) EXPECT_EQ(tickAt(960, c.place, c.a, c.b), c.tick) << c.what;
  EXPECT_EQ(passTicks(LMFraction(16), LMFraction(1), LMFraction(2)), 3840);
  // A multiplier of 0 gives 0 ticks instead of a division by zero.
  EXPECT_EQ(passTicks(LMFraction(16), LMFraction(1), LMFraction(0)), 0);
}

}  // namespace
