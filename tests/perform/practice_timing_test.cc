// Playing-time choices and the fine tempo offset of the practice parts.
#include <gtest/gtest.h>

#include "perform/practice_timing.h"

namespace {

TEST(PracticeTiming, DurationChoices) {
  const struct {
    // One tenth over a choice moves to the next, as 3001 does, yet 27001 stays at 4.
    int tenths, preset;
  } cases[] = {{3000, 0}, {3001, 1}, {6000, 1}, {27000, 4}, {27001, 4}, {36000, 5}, {200000, 17}};
  for (const auto& c : cases) EXPECT_EQ(presetForDuration(c.tenths), c.preset) << c.tenths;
  const struct {
    int preset, tenths;
  } back[] = {{0, 3000}, {4, 27000}, {5, 36000}, {-3, 3000}, {2000000000, 2147472000}};
  for (const auto& c : back) EXPECT_EQ(durationForPreset(c.preset), c.tenths) << c.preset;
}

TEST(PracticeTiming, DeltaTempo) {
  const TWTempoPresets presets = defaultTempoPresets();  // 10 15 40 100 150 200 350
  const struct {
    int index, delta;
    LMFraction tempo;
    int back;
  } cases[] = {{3, 50, LMFraction(125), 50},  {0, -100, LMFraction(1), -100}, {6, 100, LMFraction(960), 100},
               {3, 0, LMFraction(100), 0},    {3, -50, LMFraction(70), -50},  {3, 300, LMFraction(150), 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delta);
    EXPECT_EQ(tempoForDelta(presets, c.index, c.delta), c.tempo);
    EXPECT_EQ(deltaPercent(presets, c.index, c.tempo), c.back);
  }
  // Equal neighbouring presets divide by nothing.
  TWTempoPresets flat = presets;
  flat[4] = flat[3];
  EXPECT_EQ(deltaPercent(flat, 3, LMFraction(120)), 100);
}

}  // namespace
