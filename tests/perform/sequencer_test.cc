// Rendering whole compositions of the bundled bases: where passes start,
// what strokes and glides make, the lead-in, and the notes kept for
// highlighting.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "compose/composition.h"
#include "compose/instrument_track.h"
#include "instruments/instrument.h"
#include "model/specific_sequence.h"
#include "perform/bundled_render_fixture.h"
#include "perform/midi_file.h"
#include "perform/sequencer.h"
#include "perform/track_pass.h"

namespace {

using vela_test::BundledRender;

TWRenderedComposition play(const TWComposition& c, const TWPreferences& preferences, bool midiExport = false) {
  TWRenderOptions options;
  options.midiExport = midiExport;
  options.preferences = &preferences;
  return TWSequencer::render(c, options);
}

TEST_F(BundledRender, TeentaalStartsAtTheLeadInAndTunesTheBankToSa) {
  auto c = itemComposition(teentaal, "Tabla", 1);
  c->setSaOfAllTracks(3);
  const TWRenderedComposition r = play(*c, core.preferences());
  ASSERT_EQ(r.tracks.size(), 1u);
  const TWRenderedTrack& t = r.tracks[0];
  ASSERT_FALSE(t.notes.empty());
  EXPECT_EQ(t.notes.front().tick, 960);
  EXPECT_EQ(t.notes.front().cell, 0u);
  // One pass of 16 one-beat cells: the last note starts on beat 16.
  EXPECT_EQ(t.notes.back().tick, 960 + 15 * 480);
  // A bend to Sa 3 from the bank's 1 (MSB 80) at the header and 24 ticks
  // before the first note.
  bool header = false, stroke = false;
  for (const TWMIDIEvent& e : t.midi.events()) {
    if (e.kind() != TWMIDIEvent::kPitchBend) continue;
    EXPECT_EQ(e.data2, 80);
    header = header || e.time == 504;
    stroke = stroke || e.time == 936;
  }
  EXPECT_TRUE(header);
  EXPECT_TRUE(stroke);
  // The lead-in's fast tempo comes before the music's first tempo.
  EXPECT_EQ(r.control.tempoAt(960).first, LMFraction(120));
  EXPECT_EQ(r.control.tempoMap().back().tempo, 255);
  EXPECT_LT(r.control.tempoMap().back().tick, 960);
}

TEST_F(BundledRender, ASamOfFiveStartsEachPassAtCellFour) {
  std::unique_ptr<TWRhythmicCycle> shifted(static_cast<TWRhythmicCycle*>(teentaal->clone()));
  shifted->setSam(LMFraction(5));
  auto c = itemComposition(shifted.get(), "Tabla", 2);
  const TWRenderedComposition r = play(*c, core.preferences(), true);
  std::vector<std::size_t> firstCells;
  std::size_t pass = 99;
  for (const TWRenderedNote& n : r.tracks[0].notes) {
    if (n.pass != pass) firstCells.push_back(n.cell);
    pass = n.pass;
  }
  ASSERT_EQ(firstCells.size(), 2u);  // exported: repeated up to the map's end
  EXPECT_EQ(firstCells[0], 4u);
  EXPECT_EQ(firstCells[1], 4u);
  EXPECT_EQ(r.tracks[0].notes.front().tick, 0);  // no lead-in in the file
}

TEST_F(BundledRender, AGlideThatCarriesOnSilencesTheNextCell) {
  std::unique_ptr<TWRhythmicCycle> tune(static_cast<TWRhythmicCycle*>(aroha->clone()));
  tune->cell(0)->setMeend(2, 60, false, 0, 0);
  auto c = itemComposition(tune.get(), "Harmonium", 1);
  const TWRenderedComposition r = play(*c, core.preferences());
  const TWRenderedTrack& t = r.tracks[0];
  for (const TWRenderedNote& n : t.notes) EXPECT_NE(n.cell, 1u);
  EXPECT_TRUE(std::any_of(t.notes.begin(), t.notes.end(), [](const TWRenderedNote& n) { return n.cell == 2; }));
  // The glide's steps rise within cell 0 and end two semitones up.
  int steps = 0;
  for (const TWMIDIEvent& e : t.midi.events())
    if (e.kind() == TWMIDIEvent::kPitchBend && e.data2 > 64 && e.time < 960 + 480) ++steps;
  EXPECT_GT(steps, 10);
}

TEST_F(BundledRender, APracticeDroneKeepsItsOwnSpeedAndTracksFollowEachOther) {
  auto c = itemComposition(teentaal, "Tabla", 4);
  c->adoptTrack(std::make_unique<TWInstrumentTrack>("Tanpura", c.get(), drone, core.compositions().compositionServices()));
  c->track(1)->setChannel(1);
  c->track(1)->setAlternateChannel(1);
  c->setPracticePart(true);
  c->setTempo(LMFraction(160));
  const TWRenderedComposition r = play(*c, core.preferences());
  ASSERT_EQ(r.tracks.size(), 2u);
  // The second header follows the first.
  EXPECT_EQ(r.tracks[1].midi.events()[1].time, 504u);
  // The drone sequence (4 beats at 80) lasts 4 × 480 × 160 ÷ 80 ticks a pass.
  std::vector<std::int64_t> passStarts;
  std::size_t pass = 99;
  for (const TWRenderedNote& n : r.tracks[1].notes) {
    if (n.pass != pass) passStarts.push_back(n.tick);
    pass = n.pass;
  }
  ASSERT_GE(passStarts.size(), 2u);
  EXPECT_EQ(passStarts[1] - passStarts[0], 3840);
  // Notes are numbered per channel in time order.
  const auto numbered = r.numberedNotes();
  std::uint32_t lastOnOne = 0;
  for (const auto& n : numbered)
    if (n.note.trackChannel == 1) {
      EXPECT_EQ(n.number, ++lastOnOne);
    }
}

TEST_F(BundledRender, ManyTrackHeadersNeverPushTheLeadInTempoIntoTheMusic) {
  auto c = itemComposition(teentaal, "Tabla", 1);
  for (int i = 0; i < 24; ++i) c->addTrack("Tabla");
  const TWRenderedComposition r = play(*c, core.preferences());
  for (const TWMIDIEvent& e : r.control.events())
    if (e.status == TWMIDIEvent::kTempo && e.data2 == 255) {
      EXPECT_LT(e.time, 960u);
    }
  EXPECT_EQ(r.control.tempoAt(960).first, LMFraction(120));
}

TEST_F(BundledRender, NothingToPlayGivesHeaderAndEnd) {
  auto c = itemComposition(teentaal, "Tabla", 1);
  c->setCycleBeats(LMFraction(0));
  const TWRenderedComposition r = play(*c, core.preferences());
  // Track name, time signature and the lead-in's tempo.
  EXPECT_EQ(r.control.events().size(), 3u);
  EXPECT_EQ(r.tracks[0].endTick, 960);
  EXPECT_TRUE(r.tracks[0].notes.empty());
}

}  // namespace

namespace {

// The volume curve of a sequence played inside a track's arrangement
// follows every pass of an exported main composition (placed at the first
// pass only, repeated passes would lose it and pile ramps on the first).
TEST_F(BundledRender, InnerVolumeCurvesFollowEveryPass) {
  std::unique_ptr<TWRhythmicCycle> shaped(static_cast<TWRhythmicCycle*>(teentaal->clone()));
  shaped->volumePoints().append(new TWSequencedPoint(1, 0, 40));
  shaped->volumePoints().append(new TWSequencedPoint(9, 0, 100));
  TWComposition c(core.compositions().compositionServices());
  c.addTrack("Tabla", 0, "Tabla", 0, 4, 80, 0);
  TWInstrumentTrack* track = c.track(0);
  ASSERT_NE(track, nullptr);
  ASSERT_NE(track->arrangement(), nullptr);
  TWRhythmicSequence* arrangement = track->arrangement();
  ASSERT_GT(arrangement->replaceCells(shaped.get(), 0, arrangement->cellCount() - 1, LMFraction(0), LMFraction(0)), 0u);
  c.setCycleBeats(arrangement->length());
  c.setDuration(100);  // ten seconds: several passes of 4 beats at 120
  const TWRenderedComposition r = play(c, core.preferences(), true);
  std::vector<std::uint32_t> starts;
  for (const TWMIDIEvent& e : r.tracks[0].midi.events())
    if (e.kind() == TWMIDIEvent::kControl && e.data1 == 11 && e.data2 == 40) starts.push_back(e.time);
  ASSERT_GE(starts.size(), 3u);
  for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(starts[i], i * 4 * 480) << i;
}

}  // namespace

namespace {

// A pass after the first replays the first one's walk over the cells; it
// must make what walking the cells again makes, across changes of the
// multiplier and passes that start between ticks, with glides (a melodic
// track) and inner volume curves (a sequence played inside an arrangement).
TEST_F(BundledRender, ReplayedPassesMakeWhatWalkingEveryPassMakes) {
  std::unique_ptr<TWRhythmicCycle> tune(static_cast<TWRhythmicCycle*>(aroha->clone()));
  tune->cell(0)->setMeend(2, 60, false, 0, 0);
  auto melodic = itemComposition(tune.get(), "Harmonium", 1);
  std::unique_ptr<TWRhythmicCycle> shaped(static_cast<TWRhythmicCycle*>(teentaal->clone()));
  shaped->volumePoints().append(new TWSequencedPoint(1, 0, 40));
  shaped->volumePoints().append(new TWSequencedPoint(9, 0, 100));
  TWComposition inner(core.compositions().compositionServices());
  inner.addTrack("Tabla", 0, "Tabla", 0, 4, 80, 0);
  ASSERT_NE(inner.track(0), nullptr);
  TWRhythmicSequence* innerArrangement = inner.track(0)->arrangement();
  ASSERT_GT(innerArrangement->replaceCells(shaped.get(), 0, innerArrangement->cellCount() - 1, LMFraction(0),
                                           LMFraction(0)),
            0u);

  const std::pair<LMFraction, LMFraction> passes[] = {
      {LMFraction(0), LMFraction(1)},         {LMFraction(1), LMFraction(1)},
      {LMFraction(2), LMFraction(2)},         {LMFraction(5, 2u), LMFraction(2)},
      {LMFraction(3), LMFraction(5, 7u)},     {LMFraction(7, 2u), LMFraction(5, 7u)},
      {LMFraction(4), LMFraction(1)},         {LMFraction(5), LMFraction(1)},
  };
  // Strokes may hold keys in the bases' instruments as well as the track's.
  auto resetKeys = [this](TWInstrumentTrack& track) {
    track.instrument()->resetLastKeys();
    for (const char* base : {"Tabla", "Harmonium"}) core.bases().findBase(base)->resetLastKeys();
  };
  for (TWInstrumentTrack* track : {melodic->track(0), inner.track(0)}) {
    ASSERT_NE(track, nullptr);
    TWRhythmicSequence* arrangement = track->arrangement();
    const TWMIDIStyle style;
    TWRenderedTrack walked, replayed;
    walked.channel = replayed.channel = track->channel();
    walked.alternateChannel = replayed.alternateChannel = track->alternateChannel();
    resetKeys(*track);
    {
      TWTrackPass pass(*track, walked, style, 100, true);
      for (std::size_t i = 0; i < std::size(passes); ++i) {
        pass.setPassIndex(i);
        arrangement->renderPass(pass, passes[i].first, passes[i].second);
      }
    }
    resetKeys(*track);
    {
      TWTrackPass pass(*track, replayed, style, 100, true);
      pass.setRecording(true);
      arrangement->renderPass(pass, passes[0].first, passes[0].second);
      pass.setRecording(false);
      for (std::size_t i = 1; i < std::size(passes); ++i) {
        pass.setPassIndex(i);
        pass.replay(TWPassPlace{arrangement->length(), passes[i].first, passes[i].second});
      }
    }
    EXPECT_EQ(walked.midi.events(), replayed.midi.events()) << track->name().str();
    EXPECT_EQ(walked.alternate.events(), replayed.alternate.events()) << track->name().str();
    ASSERT_EQ(walked.notes.size(), replayed.notes.size()) << track->name().str();
    ASSERT_GT(walked.notes.size(), std::size(passes));
    for (std::size_t i = 0; i < walked.notes.size(); ++i) {
      const TWRenderedNote& a = walked.notes[i];
      const TWRenderedNote& b = replayed.notes[i];
      EXPECT_TRUE(a.tick == b.tick && a.channel == b.channel && a.key == b.key && a.cell == b.cell &&
                  a.pass == b.pass)
          << track->name().str() << " note " << i;
    }
    // What the case is there for is made: the glide's bends, the curve's ramps.
    std::size_t bends = 0, ramps = 0;
    for (const TWMIDIEvent& e : walked.midi.events()) {
      bends += e.kind() == TWMIDIEvent::kPitchBend;
      ramps += e.kind() == TWMIDIEvent::kControl && e.data1 == 11;
    }
    EXPECT_GT(track == inner.track(0) ? ramps : bends, 2 * std::size(passes)) << track->name().str();
  }
}

}  // namespace

namespace {

// A render made only to be written leaves the notes out; its events, and
// so the file, are those of a render that lists them: a practice part with
// a tempo rise and a drone, played and exported, and a main composition
// with a glide played and exported with General MIDI programs.
TEST_F(BundledRender, LeavingTheNotesOutChangesNoByteOfTheFile) {
  std::unique_ptr<TWRhythmicCycle> tune(static_cast<TWRhythmicCycle*>(aroha->clone()));
  tune->cell(0)->setMeend(2, 60, false, 0, 0);
  const TWCompositionServices& services = core.compositions().compositionServices();
  auto practice = itemComposition(teentaal, "Tabla", 1);
  practice->adoptTrack(std::make_unique<TWInstrumentTrack>("Harmonium", practice.get(), tune.get(), services));
  practice->adoptTrack(std::make_unique<TWInstrumentTrack>("Tanpura", practice.get(), drone, services));
  practice->track(1)->setChannel(1);
  practice->track(2)->setChannel(2);
  practice->assignAlternateChannels();
  practice->setPracticePart(true);
  practice->setIncreaseBy(5);
  practice->setAvartans(1);
  practice->setDuration(600);
  auto main = itemComposition(tune.get(), "Harmonium", 3);
  main->adoptTrack(std::make_unique<TWInstrumentTrack>("Tabla", main.get(), teentaal, services));
  main->track(1)->setChannel(1);

  struct Case {
    const char* name;
    const TWComposition* composition;
    bool midiExport;
    bool compositionPlay;
    std::int32_t patchType;
  };
  const Case cases[] = {
      {"practice played", practice.get(), false, false, 0},
      {"practice exported", practice.get(), true, false, 2},
      {"main played", main.get(), false, true, 0},
      {"main exported, General MIDI", main.get(), true, false, 1},
  };
  for (const Case& c : cases) {
    core.preferences().exportPatchType = c.patchType;
    TWRenderOptions options;
    options.midiExport = c.midiExport;
    options.compositionPlay = c.compositionPlay;
    options.preferences = &core.preferences();
    const TWRenderedComposition listed = TWSequencer::render(*c.composition, options);
    options.listNotes = false;
    const TWRenderedComposition unlisted = TWSequencer::render(*c.composition, options);
    ASSERT_EQ(listed.tracks.size(), unlisted.tracks.size()) << c.name;
    std::size_t notes = 0;
    for (std::size_t i = 0; i < listed.tracks.size(); ++i) {
      notes += listed.tracks[i].notes.size();
      EXPECT_TRUE(unlisted.tracks[i].notes.empty()) << c.name << " track " << i;
    }
    EXPECT_GT(notes, 20u) << c.name;
    EXPECT_EQ(TWMidiFile::bytes(listed), TWMidiFile::bytes(unlisted)) << c.name;
  }
}

}  // namespace
