#include "perform/playback_mgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "compose/composition.h"
#include "perform/player_fixture.h"
#include "platform/host_messages.h"
#include "settings/preferences.h"

namespace {

TEST(PlaybackPositions, NumbersOfTheHostPositions) {
  // A loop from beat 5 to beat 9 played twice more: 4608..7680, and engine
  // time 8000 lies one loop length beyond.
  EXPECT_EQ(TWPlaybackMgr::hostPosition(8000, 4608, 7680, 2), 265);
  EXPECT_EQ(TWPlaybackMgr::hostPosition(8000, 4608, 7680, 0), int((8000 - 1536) / 768.0 * 60));
  // Never folded more often than the loop repeats.
  EXPECT_EQ(TWPlaybackMgr::hostPosition(7680 + 4 * 3072, 4608, 7680, 2), int((7680 + 2 * 3072 - 1536) / 768.0 * 60));
  // Equal or reversed points are no loop (and no division by zero).
  EXPECT_EQ(TWPlaybackMgr::hostPosition(8000, 4608, 4608, 2), TWPlaybackMgr::hostPosition(8000, 0, 0, 0));
  EXPECT_EQ(TWPlaybackMgr::hostPosition(8000, 7680, 4608, 2), TWPlaybackMgr::hostPosition(8000, 0, 0, 0));
  EXPECT_EQ(TWPlaybackMgr::hostPosition(1536, 0, 0, 0), 0);
  // Position 120 (two beats in) starts at beat 3.
  EXPECT_EQ(TWPlaybackMgr::startPointOf(120), 3072u);
  EXPECT_EQ(TWPlaybackMgr::startPointOf(0), 1536u);
  EXPECT_EQ(TWPlaybackMgr::startPointOf(-10000), 0u);
}

// The manager over an empty composition whose file a fake writer makes.
class PlaybackMgrTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    if (IsSkipped()) return;
    mgr.setFiles(midiPath(), bankDir());
    mgr.setSinkKind(CVelaSinkKind::offline);
    mgr.setMidiWriter([this](TWComposition&, const std::string& path) {
      ++renders;
      SmfBuilder file(480);
      file.tempo(0, 120).track().note(960, 100, 2, 60).note(1440, 100, 2, 62).endAt(1920);
      file.writeTo(path);
      return true;
    });
    HostMessageSinks sinks;
    sinks.stopPerformance = [this] { ++stops; };
    sinks.showCurrentlyPlayingElement = [this](int layout, int element) { shown.emplace_back(layout, element); };
    previous = installHostMessageSinks(std::move(sinks));
  }
  void TearDown() override {
    installHostMessageSinks(std::move(previous));
    PlayerFixture::TearDown();
  }

  TWPreferences preferences;
  TWPlaybackMgr mgr{preferences};
  TWComposition one, two;
  int renders = 0;
  std::atomic<int> stops{0};
  std::vector<std::pair<int, int>> shown;
  HostMessageSinks previous;
};

TEST_F(PlaybackMgrTest, PlayingThePreparedCompositionAgainOnlyUnmutes) {
  one.setPracticePart(true);
  mgr.play(&one, nullptr, 2, 0);
  ASSERT_NE(mgr.controller(), nullptr);
  EXPECT_EQ(mgr.controller()->muteMask(), 0xFFFF & ~(1u << 2));
  mgr.play(&one, nullptr, 5, 0);
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(mgr.controller()->muteMask(), 0xFFFF & ~(1u << 2) & ~(1u << 5));
  // Stopping both tracks mutes all and releases.
  mgr.stopChannel(&one, 2);
  EXPECT_NE(mgr.controller(), nullptr);
  for (int c = 0; c < 16; ++c) mgr.stopChannel(&one, c);
  EXPECT_EQ(mgr.controller(), nullptr);
}

TEST_F(PlaybackMgrTest, AnOldEndNeverReleasesANewerPerformance) {
  mgr.play(&one, nullptr, -1, 0);
  const std::uint64_t first = mgr.generation();
  mgr.play(&two, nullptr, -1, 0);
  ASSERT_NE(mgr.generation(), first);
  mgr.segmentEnded(first);
  EXPECT_NE(mgr.controller(), nullptr);
  EXPECT_EQ(stops.load(), 0);
  mgr.segmentEnded(mgr.generation());
  EXPECT_EQ(mgr.controller(), nullptr);
  EXPECT_FALSE(mgr.isPlaying());
  EXPECT_EQ(stops.load(), 1);
}

TEST_F(PlaybackMgrTest, NotesHighlightFromTheCopyTakenAtPrepare) {
  auto layouts = std::make_shared<TWHighlightMap>(2);
  (*layouts)[0].channel = 2;
  (*layouts)[0].patchFlag = true;  // shows a patch: never highlighted
  (*layouts)[1].channel = 2;
  (*layouts)[1].samOffset = 5;
  (*layouts)[1].rectMap = {0, 0, 0, 1, 1, 2, 3};
  mgr.play(&one, layouts, -1, 0);
  layouts.reset();  // the host refreshed its layouts
  std::vector<float> audio(2 * 44100 * 3);
  mgr.controller()->renderOffline(audio);
  // Notes 1 and 2 after five rectangles before the start cell: rectangles 6 and 7.
  EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}}));
  EXPECT_EQ(stops.load(), 1);
  EXPECT_EQ(mgr.controller(), nullptr);
}

TEST_F(PlaybackMgrTest, MutedChannelsOutsideOneToSixteenAreRefused) {
  for (int c : {0, 17, -1}) {
    EXPECT_FALSE(mgr.setMutedChannel(c, true)) << c;
    EXPECT_FALSE(mgr.mutedChannel(c)) << c;
  }
  EXPECT_EQ(mgr.mutedChannels(), 0);
  EXPECT_TRUE(mgr.setMutedChannel(3, true));
  EXPECT_EQ(mgr.mutedChannels(), 1u << 2);
  mgr.playWithMutes(&one, nullptr, 0);
  EXPECT_EQ(mgr.controller()->muteMask(), 1u << 2);
  EXPECT_TRUE(mgr.setMutedChannel(3, false));
  EXPECT_EQ(mgr.controller()->muteMask(), 0);
}

TEST_F(PlaybackMgrTest, LoopStateIsResetOnEveryPrepare) {
  one.setLoop(2, LMFraction(5), LMFraction(9));
  mgr.setCompositionPlay(true);
  mgr.play(&one, nullptr, -1, 0);
  EXPECT_EQ(mgr.loopStart(), 4608u);
  EXPECT_EQ(mgr.loopEnd(), 7680u);
  EXPECT_EQ(mgr.loopRepeats(), 2u);
  mgr.setCompositionPlay(false);
  mgr.play(&two, nullptr, -1, 0);
  EXPECT_EQ(mgr.loopRepeats(), 0u);
  EXPECT_EQ(mgr.loopEnd(), 0u);
}

TEST_F(PlaybackMgrTest, RewindKeepsTheRenderedSongMasksMapAndLoop) {
  one.setPracticePart(true);
  mgr.play(&one, nullptr, 2, 0);
  CVelaPlayerController* old = mgr.controller();
  old->SetChannelMap(9, 2);
  old->SetLoop(1536, 2304, 1);
  const auto song = old->song();
  std::filesystem::remove(midiPath());  // an export could have overwritten it
  mgr.setCurrentPlayPosition(300);
  mgr.rewindPlayback();
  CVelaPlayerController* now = mgr.controller();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(now->song(), song);
  EXPECT_TRUE(now->isPlayable());
  EXPECT_EQ(now->muteMask(), 0xFFFF & ~(1u << 2));
  EXPECT_EQ(now->channelMap(9), 2);
  EXPECT_EQ(now->loop().end, 2304u);
  EXPECT_TRUE(now->IsPlaying());
  EXPECT_EQ(mgr.currentPlayPosition(), TWPlaybackMgr::hostPosition(now->GetPlayPosition(), 0, 0, 0));
  mgr.stopPlayback();
  EXPECT_EQ(mgr.currentPlayPosition(), 0);
}

// The race checker runs this: the host thread plays, mutes, rewinds and
// stops while performances end on their reporter threads.
TEST_F(PlaybackMgrTest, HostCallsRacingTheEnds) {
  const char* old = std::getenv("VELA_AUDIO_DRIVER");
  const std::string saved = old ? old : "";
  setenv("VELA_AUDIO_DRIVER", "null", 1);
  mgr.setSinkKind(CVelaSinkKind::realtime);
  mgr.setMidiWriter([](TWComposition&, const std::string& path) {
    SmfBuilder file(480);
    file.tempo(0, 960).track().note(0, 10, 2, 60).note(20, 10, 2, 62).endAt(40);
    file.writeTo(path);
    return true;
  });
  // Reports come back into the manager, as the host's callbacks would.
  HostMessageSinks sinks;
  sinks.stopPerformance = [this] {
    ++stops;
    mgr.isPlaying();  // a host call from the reporter thread destroys nothing
  };
  std::atomic<int> elements{0};
  sinks.showCurrentlyPlayingElement = [&](int, int) { ++elements; };
  installHostMessageSinks(std::move(sinks));
  // The notes highlight from a copy the reporter shares while the host
  // thread replaces performances.
  auto layouts = std::make_shared<TWHighlightMap>(1);
  (*layouts)[0].channel = 2;
  (*layouts)[0].rectMap = {0, 1};
  for (int round = 0; round < 12; ++round) {
    TWComposition& c = round % 2 ? one : two;
    mgr.play(&c, round % 3 ? layouts : nullptr, -1, 0);
    mgr.setMutedChannel(1 + round % 16, round % 3 == 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
    (void)mgr.currentPlayPosition();
    if (round % 4 == 1) mgr.rewindPlayback();
    if (round % 4 == 3) mgr.stopPlayback();
  }
  for (int i = 0; i < 200 && mgr.isPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  mgr.release();
  EXPECT_GT(stops.load(), 0);
  if (old) {
    setenv("VELA_AUDIO_DRIVER", saved.c_str(), 1);
  } else {
    unsetenv("VELA_AUDIO_DRIVER");
  }
}

}  // namespace
