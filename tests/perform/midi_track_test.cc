// The event lists' operations: set-up events, tuning bends, glides, ramps,
// and the clamping of every data byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "perform/midi_track.h"
#include "perform/track_pass.h"

namespace {

struct Ev {
  std::uint32_t time;
  std::uint8_t status, data1, data2;
};

std::vector<Ev> events(const TWMIDITrack& track) {
  std::vector<Ev> out;
  for (const TWMIDIEvent& e : track.events()) out.push_back({e.time, e.status, e.data1, e.data2});
  return out;
}

// The size is asserted first so that the loop cannot index past `got`. A failed ASSERT leaves this
// helper only; the calling test goes on.
void expectEvents(const TWMIDITrack& track, const std::vector<Ev>& want) {
  const std::vector<Ev> got = events(track);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].time, want[i].time);
    EXPECT_EQ(got[i].status, want[i].status);
    EXPECT_EQ(got[i].data1, want[i].data1);
    EXPECT_EQ(got[i].data2, want[i].data2);
  }
}

// Channel 2 gives the status bytes 0xB2 and 0xC2 expected below. Pan 0 is the centre, data byte
// 64, and volume 80 comes out as 101 (80 × 127 / 100, cut).
TWTrackHeader tablaHeader() {
  TWTrackHeader header;
  header.bankMsb = 108;
  header.program = 0;
  header.channel = 2;
  header.volume = 80;
  header.pan = 0;
  header.gmProgram = 40;
  return header;
}

TEST(MidiTrackHeader, SetUpEventsFourTicksApartAndTheNextHeaderAt504) {
  TWMIDITrack track;
  std::int64_t tick = 480;
  // `tick` goes in as the start and comes out as the first free tick. The last group selects
  // registered parameter 0, sets the bend range to 8 semitones and then deselects it with 127/127,
  // so a later data entry cannot change the range. One semitone is therefore 8 steps of a bend's
  // MSB.
  track.writeHeader(tablaHeader(), TWMIDIStyle{}, tick);
  EXPECT_EQ(tick, 504);
  expectEvents(track, {{0, 0x03, 0, 0},       {480, 0xB2, 0, 108},   {484, 0xB2, 32, 0},   {488, 0xC2, 0, 0xFF},
                       {492, 0xB2, 10, 64},   {492, 0xB2, 11, 127},  {492, 0xB2, 7, 101},  {496, 0xB2, 93, 0},
                       {496, 0xB2, 91, 40},   {500, 0xB2, 101, 0},   {500, 0xB2, 100, 0},  {500, 0xB2, 6, 8},
                       {500, 0xB2, 101, 127}, {500, 0xB2, 100, 127}});
}

TEST(MidiTrackHeader, ExportPatchTypesAndNoLeadIn) {
  // Type 0 writes neither bank nor program, 1 the header's gmProgram (40) without a bank, 2 its
  // own bank and program. Program 0 is a valid result, so -1 stands for none.
  const struct {
    int patchType;
    bool bank;
    int program;  // -1: no program change
  } cases[] = {{0, false, -1}, {1, false, 40}, {2, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patchType);
    TWMIDIStyle style;
    style.midiExport = true;
    style.exportPatchType = c.patchType;
    style.leadIn = 0;
    TWMIDITrack track;
    std::int64_t tick = 0;
    track.writeHeader(tablaHeader(), style, tick);
    EXPECT_EQ(tick, 0);
    bool bank = false;
    int program = -1;
    for (const TWMIDIEvent& e : track.events()) {
      EXPECT_EQ(e.time, 0u);
      if (e.kind() == TWMIDIEvent::kControl && e.data1 == 0) bank = true;
      if (e.kind() == TWMIDIEvent::kProgram) program = e.data1;
    }
    EXPECT_EQ(bank, c.bank);
    EXPECT_EQ(program, c.program);
  }
}

TEST(MidiTrackBend, TuningBendOfSaAndItsClamping) {
  // The MSB is 64 + 8 × (to - from) + pitch + adjust: 1 to 3 gives 64 + 16 = 80, and pitch 4 with
  // adjustment -2 gives 66. The fourth case would reach 172 and the fifth -44, so both are
  // clamped. bendOffset() still keeps the full difference in semitones.
  const struct {
    int from, to, pitch, adjust;
    std::uint16_t value;  // MSB × 128 + LSB
  } cases[] = {
      {1, 3, 0, 0, 80 * 128},  // Sa 3 on a bank tuned to 1
      {1, 1, 0, 0, 64 * 128},
      {1, 1, 4, -2, 66 * 128},
      {0, 11, 20, 0, 16383},   // far above the range: the top, not a wrapped byte
      {11, 0, -20, 0, 0},      // far below: the bottom
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    TWMIDIStyle style;
    style.pitchAdjustment = c.adjust;
    TWMIDITrack track;
    track.bend(100, c.from, c.to, c.pitch, 0, style);
    ASSERT_EQ(track.events().size(), 1u);
    EXPECT_EQ(track.events()[0].bendValue(), c.value);
    EXPECT_EQ(track.bendOffset(), c.to - c.from);
  }
}

TEST(MidiTrackBend, ASaAtTheEdgesOfTheIntegersSaturates) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  TWMIDITrack low;
  // kMin - 1 would overflow an int, which is undefined in C++; the offset has to stop at the
  // limit, and the bend value at the end of its own range.
  low.bend(0, 1, kMin, 0, 0, TWMIDIStyle{});
  EXPECT_EQ(low.bendOffset(), kMin);
  EXPECT_EQ(low.events()[0].bendValue(), 0);
  TWMIDITrack high;
  high.bend(0, -1, kMax, 0, 0, TWMIDIStyle{});
  EXPECT_EQ(high.bendOffset(), kMax);
  EXPECT_EQ(high.events()[0].bendValue(), 16383);
}

TEST(MidiTrackBend, WhilePlayingTheMainCompositionTheRangeIsRepeated) {
  TWMIDIStyle style;
  style.compositionPlay = true;
  TWMIDITrack track;
  track.addEvent(TWMIDIEvent::noteOn(960, 0, 60, 100));
  track.bend(936, 1, 3, 0, 0, style);
  // The five range events are appended after the note; the bend itself
  // goes in by time. The file writer puts them in time order.
  ASSERT_EQ(track.events().size(), 7u);
  EXPECT_EQ(track.events()[0].time, 960u);
  for (std::size_t i = 1; i < 7; ++i) EXPECT_EQ(track.events()[i].time, 936u);
  // The bend must follow the range events of the same tick, or a receiver would apply it with the
  // range it had before.
  EXPECT_EQ(track.events()[6].kind(), TWMIDIEvent::kPitchBend);
}

TEST(MidiTrackGlide, StraightLineOfDepthTwo) {
  TWMIDITrack track;
  track.glide(0, 508, 2, 0, 60, 0, TWMIDIStyle{});
  // length 192, step 8: 24 rising steps from tick 280 and the final bend.
  ASSERT_EQ(track.events().size(), 25u);
  for (int k = 0; k < 24; ++k) {
    SCOPED_TRACE(k);
    // `u` is the distance covered at the end of step k, and two semitones are 16 MSB steps. At k =
    // 0, 16 × 8 = 128 gives MSB 64 and LSB 85; at k = 11, u = 96 gives 72 and 0. Step 23 already
    // reaches 80, which the final bend repeats.
    const int u = 8 * (k + 1);
    const TWMIDIEvent& e = track.events()[static_cast<std::size_t>(k)];
    EXPECT_EQ(e.time, static_cast<std::uint32_t>(280 + 8 * k));
    EXPECT_EQ(e.data2, 64 + 16 * u / 192);
    EXPECT_EQ(e.data1, (16 * u % 192) * 128 / 192);
  }
  EXPECT_EQ(track.events().back().time, 472u);
  EXPECT_EQ(track.events().back().data2, 80);
  EXPECT_EQ(track.bendOffset(), 2);
}

TEST(MidiTrackGlide, DepthIsCutToTheRangeAndTheTargetClamped) {
  TWMIDITrack track;
  // Leaves the offset at -2, so a glide of -8 would end at -10, outside the 8 semitones.
  track.bend(0, 3, 1, 0, 0, TWMIDIStyle{});
  track.glide(0, 1000, -8, 0, 60, 0, TWMIDIStyle{});
  EXPECT_EQ(track.bendOffset(), -8);  // depth -6 from -2
  EXPECT_EQ(track.events().back().bendValue(), 0);

  // A full +8 with a pitch adjustment goes past MSB 127: clamped, not wrapped.
  TWMIDIStyle adjusted;
  adjusted.pitchAdjustment = 4;
  TWMIDITrack up;
  up.glide(0, 1000, 8, 0, 0, 2, adjusted);
  // 64 + 64 + 4 is 132, which would wrap to 4 in seven bits; a value below 64 in a rising glide
  // would reveal that.
  for (const TWMIDIEvent& e : up.events()) EXPECT_GE(e.data2, 64);
  EXPECT_EQ(up.events().back().bendValue(), 16383);
}

TEST(MidiTrackGlide, GlideBackTowardsTheBaseNoteGlides) {
  for (int function : {0, 1, 2}) {
    SCOPED_TRACE(function);
    TWMIDITrack track;
    track.bend(0, 1, 3, 0, 0, TWMIDIStyle{});  // tuned two semitones up
    track.glide(0, 508, -2, 0, 60, function, TWMIDIStyle{});
    ASSERT_GT(track.events().size(), 10u);  // steps, not one jump
    // One above the largest bend value, so the first comparison holds. The loop starts at 1 to
    // skip the tuning bend; equal neighbours are allowed, a rise is not.
    int previous = 16384;
    for (std::size_t i = 1; i < track.events().size(); ++i) {
      EXPECT_LE(track.events()[i].bendValue(), previous);
      previous = track.events()[i].bendValue();
    }
    EXPECT_EQ(track.events().back().bendValue(), 64 * 128);
    EXPECT_EQ(track.bendOffset(), 0);
  }
}

TEST(MidiTrackGlide, NothingForAFullSpanOrAShortCell) {
  TWMIDITrack track;
  track.glide(0, 508, 2, 0, 100, 0, TWMIDIStyle{});
  track.glide(100, 120, 2, 0, 60, 0, TWMIDIStyle{});
  EXPECT_TRUE(track.events().empty());
}

TEST(MidiTrackRamp, ValuesAndAlwaysTheTargetAtTheEnd) {
  TWMIDITrack track;
  // One event every 4 ticks, the first at tick 4. The division cuts towards zero: 4 × -127 / 100
  // is -5, so the first value is 122.
  track.ramp(0, 100, 127, 0, 0);
  ASSERT_EQ(track.events().size(), 25u);
  for (int k = 1; k <= 25; ++k) {
    const TWMIDIEvent& e = track.events()[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(e.time, static_cast<std::uint32_t>(4 * k));
    EXPECT_EQ(e.data2, (4 * k) * -127 / 100 + 127);
  }
  EXPECT_EQ(track.events().back().data2, 0);

  // Lengths that do not end on a 4-tick step (3 and 250) and an empty span, where dividing by the
  // length would fail, must still finish on the target value and not after the end.
  const struct {
    std::int64_t from, to;
    int a, b;
  } cases[] = {{0, 124, 0, 100}, {0, 1000, 10, 127}, {0, 3, 0, 50}, {50, 50, 0, 90}, {0, 250, 127, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    TWMIDITrack ramp;
    ramp.ramp(c.from, c.to, c.a, c.b, 0);
    ASSERT_FALSE(ramp.events().empty());
    EXPECT_EQ(ramp.events().back().data2, c.b);
    EXPECT_LE(ramp.events().back().time, static_cast<std::uint32_t>(std::max(c.from, c.to)));
  }
}

TEST(MidiTrackEvents, InsertSortedGoesAfterEqualTimesAndEveryByteIsInRange) {
  TWMIDITrack track;
  track.addEvent(TWMIDIEvent::noteOn(10, 0, 60, 1));
  track.addEvent(TWMIDIEvent::noteOn(20, 0, 61, 1));
  track.insertSorted(TWMIDIEvent::noteOn(10, 0, 62, 1));
  EXPECT_EQ(track.events()[1].data1, 62);
  // A data byte above 127 would be taken for a status byte. Clamping differs from masking: 200
  // would mask to 72 and 300 to 44.
  EXPECT_EQ(TWMIDIEvent::noteOn(0, 0, 200, -5).data1, 127);
  EXPECT_EQ(TWMIDIEvent::noteOn(0, 0, 200, -5).data2, 0);
  EXPECT_EQ(TWMIDIEvent::control(0, 0, 11, 300).data2, 127);
}

// Inserts land where an insertion after every event not later lands,
// whether the list is in time order (searched from its end) or not.
TEST(MidiTrackEvents, InsertSortedLandsWhereTheWholeListSaysNearOrFar) {
  const auto later = [](std::uint32_t time, const TWMIDIEvent& e) { return time < e.time; };
  const struct {
    const char* what;
    bool inOrder;
    std::vector<std::uint32_t> inserts;
  } cases[] = {
      {"in order, near the end", true, {995, 990, 996, 999}},
      {"in order, far back and at the start", true, {100, 0, 500, 937, 936}},
      {"in order, on equal times", true, {800, 800, 200}},
      {"out of order", false, {995, 100, 0, 500}},
  };
  for (const auto& c : cases) {
    TWMIDITrack track;
    std::vector<TWMIDIEvent> expected;
    for (std::uint32_t i = 0; i < 250; ++i) {
      // Times 0 to 996 in fours, and out of order one pair in the middle.
      const std::uint32_t time = !c.inOrder && i == 120 ? 2000 : i * 4;
      track.addEvent(TWMIDIEvent::noteOn(time, 0, i % 100, 1));
      expected.push_back(track.events().back());
    }
    EXPECT_EQ(track.inTimeOrder(), c.inOrder) << c.what;
    for (std::size_t k = 0; k < c.inserts.size(); ++k) {
      const TWMIDIEvent e = TWMIDIEvent::control(c.inserts[k], 1, 11, static_cast<std::int64_t>(k));
      expected.insert(std::upper_bound(expected.begin(), expected.end(), e.time, later), e);
      track.insertSorted(e);
    }
    EXPECT_EQ(track.events(), expected) << c.what;
    EXPECT_EQ(track.inTimeOrder(), c.inOrder) << c.what;
    track.clear();
    EXPECT_TRUE(track.inTimeOrder());
  }
}

TEST(StrokeVelocity, BaseAndEmphasis) {
  // Each emphasis step adds 4: 80 + 12 = 92, while 80 - 120 and 120 + 20 are cut to 0 and 127.
  const struct {
    int base, emphasis, velocity;
  } cases[] = {{80, 3, 92}, {80, -30, 0}, {120, 5, 127}, {100, 0, 100}};
  for (const auto& c : cases) EXPECT_EQ(TWTrackPass::velocity(c.base, c.emphasis), c.velocity) << c.emphasis;
}

}  // namespace
