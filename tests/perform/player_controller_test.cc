/*
 * Plays small generated MIDI files through the player controller and measures the sound and the
 * reports that come back. In the offline tests the fixture's offline() writes the file and fills
 * in callbacks that collect into notes and ends; the test then builds a player, calls Play and
 * pulls blocks through renderAll, which stops a second after ends rises. Onset frames found in the
 * audio are compared with tick positions turned into frames. The real-time tests instead name an
 * audio driver in an environment variable, and their callbacks run on another thread.
 */
#include "perform/player_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "perform/player_fixture.h"
#include "platform/host_messages.h"

namespace {

// A second holds 2 × 480 = 960 ticks, so a tick is 45.9375 frames and a beat 22050. This holds
// only at the tempo and resolution that beats() writes.
constexpr double kFramesPerTick = 44100.0 / 960;  // 120 bpm, 480 ticks per beat
constexpr std::size_t kPeriod = CVelaPlayerController::kOfflineBlock;

// A rendered performance in miniature: set-up in the lead-in, then one short
// note per beat on `channel` from tick 960 on.
SmfBuilder beats(int channel, int count, std::uint32_t gap = 480) {
  // With count 6 and the default gap, notes start at ticks 960, 1440 and so on to 3360, and the
  // end falls at 3840, one gap after the last start.
  SmfBuilder file(480);
  file.tempo(0, 120).track().program(480, channel, 108, 0);
  for (int i = 0; i < count; ++i) file.note(960 + gap * i, 120, channel, 60 + (i % 5) * 2);
  return file.endAt(960 + gap * count);
}

class PlayerController : public PlayerFixture {};

TEST_F(PlayerController, EveryNoteSoundsWithinOneAudioPeriodOfItsTick) {
  CVelaPlayerController player(offline(beats(2, 6)));
  ASSERT_TRUE(player.isPlayable()) << player.failure();
  ASSERT_TRUE(player.Play());
  const auto audio = renderAll(player);
  const auto found = onsets(audio);
  ASSERT_EQ(found.size(), 6u);
  for (std::size_t i = 0; i < found.size(); ++i) {
    // The lead-in is rendered as well, so the first note is due 960 × 45.9375 = 44100 frames in,
    // and the following ones at steps of 22050.
    const double expected = (960 + 480.0 * i) * kFramesPerTick;
    EXPECT_NEAR(double(found[i]), expected, double(kPeriod)) << "note " << i;
  }
  ASSERT_EQ(notes.size(), 6u);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i], (std::pair<int, std::uint32_t>{2, std::uint32_t(i + 1)}));
  }
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(player.IsPlaying());
}

TEST_F(PlayerController, MutedChannelsAreSilentAndStillCounted) {
  SmfBuilder file = beats(2, 4);
  file.track().program(480, 5, 108, 0);
  // These notes start at ticks 1200, 1680, 2160 and 2640. They lie 11025 frames from the beats,
  // well beyond the 2000 frames within which onsets() merges, so a sounding channel 2 would add
  // onsets to the count.
  for (int i = 0; i < 4; ++i) file.note(960 + 480 * i + 240, 120, 5, 48);
  CVelaPlayerController player(offline(file));
  player.MuteAllChannels();
  player.UnmuteChannel(5);
  player.Play();
  const auto audio = renderAll(player);
  // Only channel 5 sounds: its notes fall between the beats, off-beat by 240 ticks.
  const auto found = onsets(audio);
  ASSERT_EQ(found.size(), 4u);
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_NEAR(double(found[i]), (1200 + 480.0 * i) * kFramesPerTick, double(kPeriod));
  }
  // Only what sounds is reported; channel 5's notes keep their own count.
  EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](auto n) { return n.first == 2; }), 0);
  ASSERT_EQ(notes.size(), 4u);
  for (std::size_t i = 0; i < notes.size(); ++i)
    EXPECT_EQ(notes[i], (std::pair<int, std::uint32_t>{5, std::uint32_t(i + 1)}));

  notes.clear();
  // The callbacks of both players write to the same fixture fields. With ends left at 1, renderAll
  // would count its one-second tail from the first block and stop about where the first note is
  // due, so the silence would prove nothing.
  ends = 0;
  CVelaPlayerController silent(offline(file));
  silent.SetMuteMask(0xFFFF);
  silent.Play();
  const auto none = renderAll(silent);
  EXPECT_EQ(rms(none, 0, none.size() / 2), 0.0);
  EXPECT_TRUE(notes.empty());
  // The end is reported even when no channel sounds.
  EXPECT_EQ(ends, 1);
}

// Loop over the second and third notes (beats 2..4 of the music, engine
// units 3 x 768 .. 5 x 768 with the lead-in), repeated twice.
TEST_F(PlayerController, LoopsRepeatTheRightSpan) {
  CVelaPlayerController player(offline(beats(2, 5)));
  // At 768 units a beat the span runs from tick 1440 to tick 2400, the starts of notes 2 and 4, so
  // it holds notes 2 and 3. Two repeats add 2 × 2 notes to the five of the file, which makes nine.
  player.SetLoop(3 * 768, 5 * 768, 2);
  player.Play();
  const auto audio = renderAll(player);
  const auto found = onsets(audio);
  // Notes 1, 2 3, 2 3, 2 3, 4 5: eleven onsets one beat apart.
  ASSERT_EQ(found.size(), 9u);
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_NEAR(double(found[i]), (960 + 480.0 * i) * kFramesPerTick, double(kPeriod)) << i;
  }
  EXPECT_EQ(notes.size(), 9u);
  // The position adds up what was played and does not jump back with the loop: two beats of
  // lead-in, five of notes and four of repeats.
  EXPECT_EQ(player.GetPlayPosition(), (2 + 5 + 4) * 768);
}

TEST_F(PlayerController, StartPointStartsAtTheRightBeat) {
  CVelaPlayerController player(offline(beats(2, 6)));
  // 3072 / 768 is four beats, two of them lead-in, which is tick 1920 and the third note. Notes 3
  // to 6 remain, and the first sounds at once, with no lead-in before it.
  player.SetStartPoint(3072);  // the third beat of the music
  player.Play();
  EXPECT_EQ(player.GetPlayPosition(), 3072);
  const auto audio = renderAll(player);
  const auto found = onsets(audio);
  ASSERT_EQ(found.size(), 4u);
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_NEAR(double(found[i]), 480.0 * i * kFramesPerTick, double(kPeriod)) << i;
  }
}

TEST_F(PlayerController, QualityOneIsMono) {
  auto options = offline(beats(2, 2));
  options.quality = 1;
  CVelaPlayerController player(options);
  player.Play();
  const auto audio = renderAll(player);
  double difference = 0;
  for (std::size_t i = 0; i + 1 < audio.size(); i += 2) difference += std::abs(audio[i] - audio[i + 1]);
  EXPECT_EQ(difference, 0.0);
  // Silence has equal sides too, so the level check is what gives the zero difference its meaning.
  EXPECT_GT(rms(audio, 0, audio.size() / 2), 0.001);
}

// Collects broadcast messages for as long as it lives. The installed sink points back at this
// object, so the destructor puts the previous sinks back before the members go. Declare it before
// the player, so that the player is destroyed first.
struct MessageRecorder {
  MessageRecorder() {
    HostMessageSinks sinks;
    sinks.broadcastCoreMessage = [this](const std::string& text) {
      // A message may come from a thread other than the test's, so both this sink and taken() hold
      // the lock, and taken() hands out a copy.
      std::lock_guard guard(lock);
      texts.push_back(text);
    };
    previous = installHostMessageSinks(std::move(sinks));
  }
  ~MessageRecorder() { installHostMessageSinks(std::move(previous)); }
  std::vector<std::string> taken() {
    std::lock_guard guard(lock);
    return texts;
  }
  std::mutex lock;
  std::vector<std::string> texts;
  HostMessageSinks previous;
};

TEST_F(PlayerController, AMissingBankPlaysNothingAndIsNamedOnce) {
  MessageRecorder messages;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Names in the list end with the two bytes of a UTF-8 section sign. The first bank exists in
    // the fixture's folder and the second does not: one missing bank is enough to make the whole
    // player unplayable.
    CVelaPlayerController player(offline(beats(2, 3), "Tabla.dls\xC2\xA7Harmonium-none.dls\xC2\xA7"));
    EXPECT_FALSE(player.isPlayable());
    EXPECT_FALSE(player.Play());
    EXPECT_FALSE(player.IsPlaying());
    std::vector<float> block(2 * kPeriod);
    EXPECT_EQ(player.renderOffline(block), 0u);
  }
  // Two players fail but one message arrives, so what has been reported is remembered beyond the
  // life of a single controller.
  EXPECT_EQ(messages.taken(), (std::vector<std::string>{"Sound bank missing: Harmonium-none.dls"}));
  // The host hears the end, so its play button does not wait for ever.
  EXPECT_EQ(ends, 2);
  EXPECT_TRUE(notes.empty());
}

TEST_F(PlayerController, BankNamesCannotLeaveTheBankFolder) {
  // The link puts a real bank one level above the DLS folder, and the absolute path below names
  // the bank that SetUp found. A refusal of either can therefore not be put down to a missing
  // file.
  std::filesystem::create_symlink(kGeneralMidiBank, dir_ / "Outside.dls");
  for (const char* name : {"../Outside.dls", "..\\Outside.dls", "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
    CVelaPlayerController player(offline(beats(2, 1), std::string(name) + "\xC2\xA7"));
    EXPECT_FALSE(player.isPlayable()) << name;
  }
}

TEST_F(PlayerController, AnUnreadableFileGivesNoCrash) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"empty", ""}, {"garbage", "MThd\x00\x00\x00\x06\x00\x01\xFF\xFF"}, {"text", "not midi at all"}};
  for (const auto& c : cases) {
    auto options = offline(beats(2, 1));
    // Must follow offline(), which writes a valid file to the same path. The temporary stream
    // closes at the end of this statement, so the bytes are in place before the player reads them.
    std::ofstream(midiPath(), std::ios::binary | std::ios::trunc) << c.bytes;
    CVelaPlayerController player(options);
    EXPECT_FALSE(player.isPlayable()) << c.what;
    EXPECT_FALSE(player.Play()) << c.what;
  }
  CVelaPlayerOptions missing;
  missing.midiFile = (dir_ / "none.mid").string();
  CVelaPlayerController player(missing);
  EXPECT_FALSE(player.isPlayable());
}

TEST_F(PlayerController, AnEmptyBankListStillPlays) {
  CVelaPlayerController player(offline(beats(2, 2), ""));
  ASSERT_TRUE(player.isPlayable());
  EXPECT_TRUE(player.Play());
  EXPECT_TRUE(player.Play());  // a second Play while playing changes nothing
  renderAll(player);
  EXPECT_EQ(notes.size(), 2u);
  EXPECT_EQ(ends, 1);
}

TEST_F(PlayerController, MuteChannelAnswersWhetherAllAreMuted) {
  CVelaPlayerController player(offline(beats(2, 1)));
  for (int c = 0; c < 15; ++c) EXPECT_FALSE(player.MuteChannel(c));
  // Channels 0 to 14 are muted by now, but 15 is still open. A channel out of range changes
  // nothing and gets the same answer, as does -1 in the unmute below.
  EXPECT_FALSE(player.MuteChannel(16));
  EXPECT_TRUE(player.MuteChannel(15));
  EXPECT_EQ(player.muteMask(), 0xFFFF);
  player.UnmuteChannel(-1);
  EXPECT_EQ(player.muteMask(), 0xFFFF);
  EXPECT_EQ(player.GetPlayPosition(), 0);
}

// The real-time path without an audio device: the null sink, with reports on
// the controller's reporter thread.
class RealtimePlayer : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    // The value is copied because a later setenv may invalidate the pointer. The flag tells an
    // unset variable from an empty one, so that TearDown can restore either state.
    const char* old = std::getenv("VELA_AUDIO_DRIVER");
    saved_ = old ? old : "";
    hadDriver_ = old != nullptr;
  }
  void TearDown() override {
    if (hadDriver_) {
      setenv("VELA_AUDIO_DRIVER", saved_.c_str(), 1);
    } else {
      unsetenv("VELA_AUDIO_DRIVER");
    }
    PlayerFixture::TearDown();
  }
  std::string saved_;
  bool hadDriver_ = false;
};

TEST_F(RealtimePlayer, ReportsArriveOnTheReporterThreadAndTheEndComesOnce) {
  setenv("VELA_AUDIO_DRIVER", "null", 1);
  MessageRecorder messages;
  auto options = offline(beats(2, 3, 120));
  options.sink = CVelaSinkKind::realtime;
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::thread::id> noteThreads;
  int ended = 0;
  // Replaces the fixture's callbacks, which touch notes and ends without a lock. The captured
  // locals are declared before the player and so outlive it and its threads.
  options.noteReport = [&](int, std::uint32_t) {
    std::lock_guard guard(lock);
    noteThreads.push_back(std::this_thread::get_id());
  };
  options.segmentEnded = [&] {
    std::lock_guard guard(lock);
    ++ended;
    changed.notify_all();
  };
  CVelaPlayerController player(options);
  ASSERT_TRUE(player.Play());
  EXPECT_TRUE(player.IsPlaying());
  {
    std::unique_lock guard(lock);
    // The predicate covers an end that arrives before the wait begins. All three notes must have
    // been reported by the time the end is.
    ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(20), [&] { return ended > 0; }));
    ASSERT_EQ(noteThreads.size(), 3u);
    for (auto id : noteThreads) EXPECT_NE(id, std::this_thread::get_id());
  }
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_GE(player.GetPlayPosition(), (2 + 3 / 4) * 768);
  // Leaves time for a second end report to turn up, if there were one.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(messages.taken().empty());  // a driver named "null" is asked for, not missed
}

TEST_F(RealtimePlayer, NoAudioDeviceFallsBackToTheNullSinkAndSaysSoOnce) {
  setenv("VELA_AUDIO_DRIVER", "no-such-driver", 1);
  MessageRecorder messages;
  for (int round = 0; round < 2; ++round) {
    auto options = offline(beats(2, 1, 60));
    options.sink = CVelaSinkKind::realtime;
    CVelaPlayerController player(options);
    ASSERT_TRUE(player.Play());
    EXPECT_TRUE(player.Stop());
    EXPECT_FALSE(player.IsPlaying());
  }
  EXPECT_EQ(messages.taken(), (std::vector<std::string>{"No audio device: playing without sound."}));
}

// Host-thread calls while the audio and reporter threads run (the race
// checker build runs this).
TEST_F(RealtimePlayer, HostCallsWhilePlayingAreSafe) {
  setenv("VELA_AUDIO_DRIVER", "null", 1);
  std::atomic<int> reported{0};
  SmfBuilder file(480);
  file.tempo(0, 120).track().program(0, 2, 108, 0);
  // Forty notes, 10 ticks apart, alternate between channels 9 and 2. With the end at tick 400 a
  // round lasts about 0.4 seconds, so the 20 calls at 5 ms intervals below fall largely within it.
  for (int i = 0; i < 40; ++i) file.note(10 * i, 5, i % 2 ? 2 : 9, 60);
  file.endAt(400);
  for (int round = 0; round < 4; ++round) {
    auto options = offline(file);
    options.sink = CVelaSinkKind::realtime;
    options.noteReport = [&](int, std::uint32_t) { reported.fetch_add(1); };
    options.segmentEnded = [] {};
    CVelaPlayerController player(options);
    player.SetChannelMap(9, 2);
    player.Play();
    for (int i = 0; i < 20; ++i) {
      player.MuteChannel(i % 16);
      player.UnmuteChannel((i + 3) % 16);
      player.SetChannelMap(i % 16, (i * 7) % 16);
      (void)player.GetPlayPosition();
      (void)player.IsPlaying();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Rounds 1 and 3 stop the player explicitly; rounds 0 and 2 leave that to the destructor,
    // which may run in mid-play.
    if (round % 2) player.Stop();
  }
  // The reporter delivers within a few milliseconds of the audio.
  EXPECT_GT(reported.load(), 0);
}

}  // namespace
