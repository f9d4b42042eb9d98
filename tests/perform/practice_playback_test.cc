// The practice settings and the plays of the host over the bundled bases: a
// practice part of Teentaal, a Yaman lehra and the tanpura read into slot 1,
// played offline.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "compose/composition.h"
#include "compose/composition_file.h"
#include "compose/instrument_track.h"
#include "instruments/midi_patch.h"
#include "library/folder.h"
#include "model/rhythmic_sequence.h"
#include "perform/bundled_render_fixture.h"
#include "perform/playback_mgr.h"
#include "platform/host_messages.h"
#include "settings/preferences.h"

// These tests play the bundled DLS banks. FluidSynth's DLS reader,
// libinstpatch, keeps GLib allocations (type and property caches) to the end
// of the process; they are not ours. Read by the leak checker when it runs.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  // LeakSanitizer looks this function up by name, so C linkage, default visibility and the used
  // attribute keep the symbol in place although nothing here calls it. An entry matches leaks
  // whose stack passes through the named library.
  return "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libinstpatch-1.0.so\n";
}

namespace {

// Gives each test a three-track practice part in slot 1: rhythm on track 0, lehra on 1, tanpura on
// 2, with channels of the same numbers. Stop requests and highlights sent to the host are
// collected in stops and shown.
class PracticePlayback : public vela_test::BundledRender {
 protected:
  void SetUp() override {
    BundledRender::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the set-up would go on with a core that may not be ready.
    if (HasFatalFailure()) return;
    dir = std::filesystem::temp_directory_path() / ("vela_practice_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    mgr().setFiles((dir / "Default.mid").string(), std::string(VELA_BINARY_DIR) + "/run/DLS");
    mgr().setSinkKind(CVelaSinkKind::offline);
    HostMessageSinks sinks;
    sinks.stopPerformance = [this] { ++stops; };
    sinks.showCurrentlyPlayingElement = [this](int layout, int element) { shown.emplace_back(layout, element); };
    previous = installHostMessageSinks(std::move(sinks));

    TWInstrument* harmonium = core.bases().findBase("Harmonium");
    ASSERT_NE(harmonium, nullptr);
    TWRhythmicSequence* lehra = nullptr;
    for (TWRhythmicItem* item : harmonium->library()->ownedItems()) {
      auto* sequence = dynamic_cast<TWRhythmicSequence*>(item);
      // rfind with position 0 tests for a prefix. The first sequence of the raga's cycles that is
      // 16 beats long is taken, to fit one cycle of Teentaal.
      if (sequence && sequence->fullPath().str().rfind("Yaman:Cycles\\", 0) == 0 &&
          sequence->length() == LMFraction(16)) {
        lehra = sequence;
        break;
      }
    }
    ASSERT_NE(lehra, nullptr);
    TWRhythmicCycle* pattern = cycle("Tanpura", "All:Drones\\Pa Sa Sa Sa\\Pa Sa Sa Sa");
    ASSERT_NE(pattern, nullptr);
    TWComposition part(core.compositions().compositionServices());
    part.setPracticePart(true);
    part.setTempoIndex(3);
    TWRhythmicSequence* items[] = {teentaal, lehra, pattern};
    const char* bases[] = {"Tabla", "Harmonium", "Tanpura"};
    for (int i = 0; i < 3; ++i) {
      auto track = std::make_unique<TWInstrumentTrack>(RWCString(bases[i]), &part, items[i],
                                                       core.compositions().compositionServices());
      // The mute masks in the tests rely on channel and track index being equal.
      track->setChannel(static_cast<std::uint16_t>(i));
      if (i == 1) track->setRagaName(RWCString("Yaman"));
      part.adoptTrack(std::move(track));
    }
    const std::string file = (dir / "Part1.vnp").string();
    // The part is written out and read back, so the tests work on the loaded copy in slot 1; the
    // local part ends with this function.
    ASSERT_TRUE(writeCompositionFile(part, file, ""));
    ASSERT_TRUE(core.compositions().loadComposition(file, 1));
  }
  void TearDown() override {
    // The manager lets go of its player first, while the sinks that point at this fixture and the
    // directory with the MIDI file still exist.
    mgr().release();
    installHostMessageSinks(std::move(previous));
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  TWPlaybackMgr& mgr() { return core.playback(); }
  TWInstrumentTrack* track(int index) { return core.compositions().track(1, index); }
  const TWMIDIPatch* patchNamed(const char* name) { return mgr().patches().findPatchByName(RWCString(name)); }

  std::filesystem::path dir;
  int stops = 0;
  std::vector<std::pair<int, int>> shown;
  HostMessageSinks previous;
};

TEST_F(PracticePlayback, TheTracksOfAPartPlayTogetherFromOneRendering) {
  ASSERT_TRUE(mgr().playPracticeTrack(1, 0));
  CVelaPlayerController* first = mgr().controller();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->isPlayable()) << first->failure();
  // A set bit is a muted channel: 0xFFFE leaves channel 0 open. With all three tracks playing it
  // is 0xFFF8, and after the rhythm stops 0xFFF9.
  EXPECT_EQ(first->muteMask(), 0xFFFF & ~1u);
  ASSERT_TRUE(mgr().playPracticeTrack(1, 1));
  ASSERT_TRUE(mgr().playPracticeTrack(1, 2));
  EXPECT_EQ(mgr().controller(), first);  // not rendered again: only unmuted
  EXPECT_EQ(first->muteMask(), 0xFFFF & ~7u);
  // Stopping the rhythm mutes only its channel; the last track ends it all.
  ASSERT_TRUE(mgr().stopPracticeTrack(1, 0));
  EXPECT_EQ(first->muteMask(), 0xFFFF & ~6u);
  ASSERT_TRUE(mgr().stopPracticeTrack(1, 1));
  EXPECT_EQ(mgr().controller(), first);
  ASSERT_TRUE(mgr().stopPracticeTrack(1, 2));
  EXPECT_EQ(mgr().controller(), nullptr);
  // The part has tracks 0 to 2, and nothing was loaded into slot 7.
  EXPECT_FALSE(mgr().playPracticeTrack(1, 3));
  EXPECT_FALSE(mgr().playPracticeTrack(7, 0));
}

TEST_F(PracticePlayback, PlayingTimesOfACompositionSlot) {
  // 16 beats at tempo 120: 8 seconds once; a repeat above 1 plays 30 passes.
  TWComposition* part = core.compositions().composition(1);
  ASSERT_TRUE(part->setTempo(LMFraction(120)));
  ASSERT_EQ(part->firstPlayableTrack()->arrangement()->length(), LMFraction(16));
  mgr().playSlot(1, 1);
  // Durations are in tenths of a second: 16 beats at 120 take 8 seconds, or 80. The 30 passes
  // below make 30 × 80 = 2400.
  EXPECT_EQ(part->duration(), 80);
  EXPECT_TRUE(mgr().compositionPlay());
  mgr().playSlot(1, 2);
  EXPECT_EQ(part->duration(), 2400);
  mgr().setCurrentPlayPosition(120);
  // The old player is dropped so that the next playSlot starts from the position just set. 3072 is
  // 4 × 768 units: two beats of lead-in and two of the music.
  mgr().release();
  mgr().playSlot(1, 1);
  ASSERT_NE(mgr().controller(), nullptr);
  EXPECT_EQ(mgr().controller()->GetPlayPosition(), 3072);  // beat 3
}

TEST_F(PracticePlayback, TanpuraSpeeds) {
  struct Case {
    int speed;
    // Speed 0 stands for tempo 80 and 100 steps either way for 50 bpm, so 51 gives 80 + 25.5 =
    // 105.5, or 211/2. Speeds beyond the range are held at its end: 500 acts as 100.
    LMFraction tempo;
    int reported;
  } cases[] = {{0, LMFraction(80), 0},   {100, LMFraction(130), 100}, {-100, LMFraction(30), -100},
               {51, LMFraction(211, 2), 51}, {500, LMFraction(130), 100}};
  for (const Case& c : cases) {
    mgr().setTanpuraSpeed(1, c.speed);
    EXPECT_EQ(track(2)->arrangement()->tempo(), c.tempo) << c.speed;
    EXPECT_EQ(mgr().tanpuraSpeed(1), c.reported) << c.speed;
  }
  // A tempo set directly can lie outside the range; 200 would work out as 240 and is reported as
  // 100.
  track(2)->arrangement()->setTempo(LMFraction(200));
  EXPECT_EQ(mgr().tanpuraSpeed(1), 100);
  EXPECT_EQ(mgr().tanpuraSpeed(2), 0);  // no drone there
}

TEST_F(PracticePlayback, SaChoosesTheTanpuraRange) {
  struct Case {
    int sa;
    // The ranges change between Sa 4 and Sa 5. The order 7, 4, 5 makes the patch switch down and
    // back up again.
    const char* patch;
  } cases[] = {{7, "Tanpura (mid range)"}, {4, "Tanpura (low range)"}, {5, "Tanpura (mid range)"}};
  for (const Case& c : cases) {
    mgr().setPracticeSa(1, c.sa);
    EXPECT_EQ(mgr().practiceSa(1), c.sa);
    const TWMIDIPatch* expected = patchNamed(c.patch);
    // Without this, an unknown patch name would compare equal to a track that has no patch.
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(track(2)->patch(), expected) << c.sa;
    EXPECT_EQ(track(1)->sa(), c.sa);
  }
  EXPECT_EQ(mgr().practiceSa(9), 0);
}

TEST_F(PracticePlayback, DronePatternsAreFoundByTheirPlace) {
  EXPECT_EQ(mgr().tanpuraSequence(1), 0);
  mgr().setTanpuraSequence(1, 1);
  EXPECT_EQ(track(2)->arrangement()->name().str(), "Ma Sa Sa Sa");
  EXPECT_EQ(track(2)->arrangementFolder()->name().str(), "Ma Sa Sa Sa");
  EXPECT_EQ(mgr().tanpuraSequence(1), 1);
  // An index outside the list leaves the pattern chosen before in place.
  for (int refused : {-1, 99}) {
    mgr().setTanpuraSequence(1, refused);
    EXPECT_EQ(mgr().tanpuraSequence(1), 1) << refused;
  }
  // The first string: Pa (position 8) in the bundled pattern, then Ma.
  mgr().setTanpuraSequence(1, 0);
  EXPECT_EQ(mgr().firstTanpuraString(1), 8);
  mgr().setFirstTanpuraString(1, 6);
  EXPECT_EQ(mgr().firstTanpuraString(1), 6);
  // A slot without a drone answers -1 here, whereas tanpuraSpeed answers 0.
  EXPECT_EQ(mgr().firstTanpuraString(2), -1);
}

TEST_F(PracticePlayback, CyclesAndTunesOfThePracticeListing) {
  EXPECT_EQ(mgr().rhythmicCycle(1), RWCString("Teentaal"));
  EXPECT_NE(mgr().rhythmicCycles(1).find("Teentaal"), std::string::npos);
  mgr().setRhythmicCycle(1, RWCString("Jhaptaal"));
  ASSERT_NE(track(0)->arrangement(), nullptr);
  EXPECT_EQ(mgr().rhythmicCycle(1), RWCString("Jhaptaal"));
  // The composition's cycle length follows the new rhythm, from 16 beats to 10.
  EXPECT_EQ(core.compositions().composition(1)->cycleBeats(), LMFraction(10));
  // Unlike a refused drone index, an unknown name clears the track's arrangement, and the cycle
  // then reads back as an empty name.
  mgr().setRhythmicCycle(1, RWCString("No Such Tala"));
  EXPECT_EQ(track(0)->arrangement(), nullptr);
  EXPECT_EQ(mgr().rhythmicCycle(1), RWCString());

  const std::string tunes = mgr().tunes(1, RWCString("Yaman"));
  // The listing puts a '[' after the first name. Without one, find gives npos and substr takes the
  // whole text.
  const std::string first = tunes.substr(0, tunes.find('['));
  ASSERT_FALSE(first.empty()) << tunes;
  mgr().setTune(1, RWCString(first));
  ASSERT_NE(track(1)->arrangement(), nullptr);
  EXPECT_EQ(mgr().tune(1), RWCString(first));
  EXPECT_EQ(mgr().tunes(1, RWCString("No Raga")), "");
}

TEST_F(PracticePlayback, VolumesAndInstrumentsOfTheTracks) {
  mgr().setPracticeVolume(1, 2, 55);
  EXPECT_EQ(mgr().practiceVolume(1, 2), 55);
  EXPECT_EQ(mgr().practiceVolume(1, 5), -1);
  EXPECT_EQ(mgr().practiceTrackName(1, 0), RWCString("Tabla"));
  mgr().setPracticeInstrument(1, 1, RWCString("Harmonium"));
  EXPECT_EQ(mgr().practiceTrackName(1, 1), RWCString("Harmonium"));
  EXPECT_EQ(mgr().practiceTrackName(4, 0), RWCString());
}

TEST(PlaybackHighlights, TheStartCellOffsetsTheNotes) {
  // Elements 0 and 1 hold 3 and 2 note rectangles: from cell 2 on, the
  // first note is the sixth rectangle.
  auto map = std::make_shared<TWHighlightMap>(2);
  (*map)[0].rectMap = {0, 0, 0, 1, 1, 2, 3, 3};
  (*map)[1].rectMap = {0};
  struct Case {
    std::uint32_t start, offset;
  } cases[] = {{0, 0}, {1, 3}, {2, 5}, {3, 6}, {9, 8}};
  for (const Case& c : cases) {
    TWHighlightMapPtr from = startingAtCell(map, c.start);
    EXPECT_EQ(from->front().samOffset, c.offset) << c.start;
    // The offset goes to the first layout; the second stays at 0.
    EXPECT_EQ((*from)[1].samOffset, 0u);
  }
  // Rectangles are numbered from 1, so with offset 5 the first note reads rectMap[5], which is
  // element 2.
  EXPECT_EQ(startingAtCell(map, 2)->front().elementForRect(1), 2u);
  EXPECT_EQ(map->front().samOffset, 0u);  // the view's own copy is left alone
  EXPECT_EQ(startingAtCell(nullptr, 2), nullptr);
  // Elements that span cells count by their cell.
  (*map)[0].elementCells = {0, 0, 1, 2};
  // Elements 0 and 1 both lie in cell 0, so starting at cell 1 skips their 3 + 2 rectangles.
  EXPECT_EQ(startingAtCell(map, 1)->front().samOffset, 5u);
}

TEST_F(PracticePlayback, TheCurrentItemHighlightsFromItsStartCell) {
  auto map = std::make_shared<TWHighlightMap>(1);
  (*map)[0].channel = 0;
  (*map)[0].rectMap = {0, 0, 0, 1, 1, 2, 3, 4, 5, 6};
  mgr().setHighlightSource([&](int view) { return view == 1 ? map : nullptr; });
  core.compositions().setCurrentItem(teentaal);
  ASSERT_TRUE(mgr().playCurrentItem(1, 2));
  // The start cell applies to that one play and is not left set on the item.
  EXPECT_EQ(teentaal->startCell(), -1);
  CVelaPlayerController* c = mgr().controller();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->isPlayable()) << c->failure();
  std::vector<float> block(2 * CVelaPlayerController::kOfflineBlock);
  // Renders until the first highlight arrives. The limit of 2000 blocks and the check for a zero
  // return keep the loop finite if none comes.
  for (int i = 0; i < 2000 && shown.empty() && c->renderOffline(block) > 0; ++i) {
  }
  ASSERT_FALSE(shown.empty());
  // Layout 0, element 2: five rectangles precede cell 2, so the first note to sound is the sixth.
  EXPECT_EQ(shown.front(), std::make_pair(0, 2));
  mgr().release();
  // The source holds the local map by reference, so it must be removed before this function
  // returns.
  mgr().setHighlightSource(nullptr);
}

}  // namespace
