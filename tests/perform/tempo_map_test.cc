// The tempo map: cycles, the stepwise tempo increase, normalisation, and
// termination whatever the settings.
#include <gtest/gtest.h>

#include "compose/composition.h"
#include "perform/midi_track.h"
#include "perform/tempo_map.h"

namespace {

// Only tempo and beats become fractions here. The duration counts tenths of a second, as the
// expected ticks below show: 3000 is 300 s.
TWComposition composition(int tempo, int beats, int duration, int increaseBy, int avartans) {
  TWComposition c;
  c.setTempo(LMFraction(tempo));
  c.setCycleBeats(LMFraction(beats));
  c.setDuration(duration);
  c.setIncreaseBy(increaseBy);
  c.setAvartans(avartans);
  return c;
}

// One beat is 480 ticks and the map starts after a lead-in of 960. Steady: 16 beats at 120 last 8
// s, so 300 s need 37.5 cycles, rounded up to 38, and 960 + 38 * 7680 = 292800. A tempo of 300 is
// kept as 150 with multiplier 2, which halves the ticks of a cycle to 3840. In each case the end
// marker has tempo 120, whatever came before.
TEST(TempoMap, EntriesAndEndTicks) {
  const struct {
    const char* what;
    int tempo, beats, duration, increaseBy, avartans;
    std::vector<TWTempoEntry> entries;  // the end marker included
  } cases[] = {
      {"steady", 120, 16, 3000, 0, 1, {{960, 120, 1}, {292800, 120, 1}}},
      {"above 255", 300, 16, 100, 0, 1, {{960, 150, 2}, {960 + 4 * 3840, 120, 1}}},
      {"increase every eight cycles", 100, 16, 1536, 5, 1,
       {{960, 100, 1}, {960 + 8 * 7680, 110, 1}, {960 + 16 * 7680, 120, 1}, {960 + 17 * 7680, 120, 1}}},
      {"short cycles never increase", 150, 4, 600, 5, 1, {{960, 150, 1}, {960 + 38 * 1920, 120, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TWMIDITrack control;
    buildTempoMap(control, composition(c.tempo, c.beats, c.duration, c.increaseBy, c.avartans), 960);
    ASSERT_EQ(control.tempoMap().size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(control.tempoMap()[i].tick, c.entries[i].tick) << i;
      EXPECT_EQ(control.tempoMap()[i].tempo, c.entries[i].tempo) << i;
      EXPECT_EQ(control.tempoMap()[i].multiplier, c.entries[i].multiplier) << i;
    }
    EXPECT_EQ(control.endTick(), c.entries.back().tick);
  }
}

TEST(TempoMap, TempoAtAndTheEmptyMap) {
  TWMIDITrack control;
  buildTempoMap(control, composition(100, 16, 1536, 5, 1), 960);
  // Before the first entry, at tick 960, the answer is 120. Past the end the last entry holds,
  // here the end marker's 120.
  EXPECT_EQ(control.tempoAt(0).first, LMFraction(120));
  EXPECT_EQ(control.tempoAt(960).first, LMFraction(100));
  EXPECT_EQ(control.tempoAt(960 + 8 * 7680).first, LMFraction(110));
  EXPECT_EQ(control.tempoAt(10000000).first, LMFraction(120));

  TWMIDITrack empty;
  // A cycle of 0 beats gives no tempo entries at all, but the track still gets its two opening
  // events.
  buildTempoMap(empty, composition(120, 0, 3000, 0, 1), 960);
  EXPECT_EQ(empty.events().size(), 2u);  // track name, time signature
  EXPECT_TRUE(empty.tempoMap().empty());
}

// A falling tempo, a cycle shorter than a beat, an enormous playing time:
// each map ends, and no tempo is 0.
TEST(TempoMap, FallingTempoTinyCyclesAndHugeDurationsEnd) {
  TWComposition falling = composition(10, 16, 30000, -50, 0);
  TWComposition tiny = composition(120, 1, 100, 0, 1);
  tiny.setCycleBeats(LMFraction(1, 2u));
  TWComposition huge = composition(255, 16, 2147483647, 0, 1);
  for (const TWComposition* c : {&falling, &tiny, &huge}) {
    TWMIDITrack control;
    buildTempoMap(control, *c, 960);
    ASSERT_FALSE(control.tempoMap().empty());
    for (const TWTempoEntry& entry : control.tempoMap()) EXPECT_GE(entry.tempo, 1);
    // The end may pass kTempoMapMaxTick, but by no more than 2^24 = 16777216 ticks.
    EXPECT_LE(control.endTick(), kTempoMapMaxTick + (std::int64_t{1} << 24));
  }
}

}  // namespace
