// Exact ticks of positions, in the fast form and the wide one.
#include <gtest/gtest.h>

#include <limits>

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

// Replayed passes take a strike's tick as the pass's start plus its offset
// into the pass; wherever both are given, that is the tick itself.
TEST(TickPosition, SplitTermsAddUpToTheTickWhereverTheyAreGiven) {
  const LMFraction lengths[] = {LMFraction(16), LMFraction(7, 2u), LMFraction(2147483647), LMFraction(1, 3u)};
  const LMFraction passes[] = {LMFraction(0), LMFraction(1), LMFraction(9999), LMFraction(5, 2u), LMFraction(2, 3u),
                               LMFraction(2147483647)};
  const LMFraction multipliers[] = {LMFraction(1), LMFraction(2), LMFraction(64), LMFraction(5, 7u),
                                    LMFraction(-2), LMFraction(0), LMFraction(1, 2147483647u)};
  const LMFraction rels[] = {LMFraction(0), LMFraction(1, 3u), LMFraction(15, 16u), LMFraction(1),
                             LMFraction(-1, 5u), LMFraction(2147483647, 1000u)};
  int split = 0, whole = 0;
  for (const LMFraction& length : lengths)
    for (const LMFraction& pass : passes)
      for (const LMFraction& m : multipliers)
        for (const LMFraction& rel : rels) {
          const TWPassPlace place{length, pass, m};
          std::int64_t start = -1, offset = -1;
          if (!passStartTicks(place, start) || !offsetTicks(place, length, rel, offset)) continue;
          ++split;
          whole += pass.denominator() == 1 && rel.denominator() == 1;
          EXPECT_EQ(tickAt(960, place, length, rel), 960 + start + offset)
              << length.numerator() << "/" << length.denominator() << " pass " << pass.numerator() << "/"
              << pass.denominator() << " m " << m.numerator() << "/" << m.denominator() << " rel "
              << rel.numerator() << "/" << rel.denominator();
        }
  // The ordinary cases are among them, not only the trivial ones.
  EXPECT_GT(split, 100);
  EXPECT_GT(whole, 10);
  // Not given: a pass that starts between ticks, a term below zero, no
  // multiplier, and terms beyond the exact range.
  std::int64_t ticks = 0;
  EXPECT_FALSE(passStartTicks({LMFraction(1), LMFraction(1, 7u), LMFraction(1)}, ticks));
  EXPECT_FALSE(passStartTicks({LMFraction(16), LMFraction(-1), LMFraction(1)}, ticks));
  EXPECT_FALSE(passStartTicks({LMFraction(2147483647), LMFraction(2147483647), LMFraction(1)}, ticks));
  EXPECT_FALSE(offsetTicks({LMFraction(16), LMFraction(0), LMFraction(-2)}, LMFraction(16), LMFraction(1), ticks));
  EXPECT_FALSE(offsetTicks({LMFraction(16), LMFraction(0), LMFraction(0)}, LMFraction(16), LMFraction(1), ticks));
  EXPECT_FALSE(offsetTicks({LMFraction(1), LMFraction(0), LMFraction(1, 2147483647u)}, LMFraction(2147483647),
                           LMFraction(2147483647), ticks));
}

TEST(TickPosition, PassLengthsInBothForms) {
  const struct {
    LMFraction length, widths, multiplier;
    std::int64_t ticks;
  } cases[] = {
      {LMFraction(16), LMFraction(1), LMFraction(1), 7680},
      {LMFraction(16), LMFraction(1), LMFraction(5, 7u), 10752},
      {LMFraction(7, 2u), LMFraction(2, 3u), LMFraction(3), 373},
      {LMFraction(16), LMFraction(1), LMFraction(-2), -3840},
      // Beyond 64-bit products: the wide form.
      {LMFraction(2147483647), LMFraction(2147483647), LMFraction(1, 2147483647u),
       static_cast<std::int64_t>(std::numeric_limits<std::int64_t>::max())},
      {LMFraction(2147483647), LMFraction(3), LMFraction(1), 3092376451680},
  };
  for (const auto& c : cases) EXPECT_EQ(passTicks(c.length, c.widths, c.multiplier), c.ticks) << c.ticks;
}

}  // namespace
