/*
 * Plays small songs built in memory through the dispatcher and checks what reaches the
 * synthesizer, at which frame, and what is reported back. A test sets mutes, loop, start point or
 * channel map on a Player, calls begin(), and lets run() render block by block while it drains the
 * report queue. The recording port serves as the clock, since its frame count moves on only when
 * audio is rendered. Three units meet here: files count 480 ticks to a beat, loops and positions
 * 768 units to a beat, and sound 44100 frames to a second.
 */
#include "perform/event_dispatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "perform/smf_builder.h"

namespace {

constexpr int kRate = 44100;

// Records what reaches the synthesizer with the frame it arrives at.
class RecordingPort : public CVelaSynthPort {
 public:
  struct Sent {
    std::uint64_t frame;
    TWSmfEvent event;
  };
  // The stamp is the number of frames rendered so far, so it is exact only if the dispatcher
  // splits its block at each event instead of sending everything at the block's start.
  void send(const TWSmfEvent& e) noexcept override { sent.push_back({frame, e}); }
  void allNotesOff(int channel) noexcept override { releases.push_back({frame, channel}); }
  void render(float*, float*, int frames) noexcept override { frame += static_cast<std::uint64_t>(frames); }

  std::vector<TWSmfEvent> noteOns() const {
    std::vector<TWSmfEvent> out;
    for (const auto& s : sent) {
      if (s.event.isNoteOn()) out.push_back(s.event);
    }
    return out;
  }
  std::vector<Sent> sent;
  std::vector<std::pair<std::uint64_t, int>> releases;
  std::uint64_t frame = 0;
};

struct Player {
  // The dispatcher is built on `song` while that is still empty; the file is read in this body, so
  // begin() has to come later. EXPECT is used because ASSERT returns a value-less `return`, which
  // a constructor does not allow.
  explicit Player(const SmfBuilder& file) {
    std::string error;
    EXPECT_TRUE(readSmf(file.bytes(), song, error)) << error;
  }
  // Renders in blocks of `block` frames until the end is reported (or a limit).
  void run(int block = 512, int maxBlocks = 100000) {
    std::vector<float> l(block), r(block);
    // `ended` is kept between calls, so a run cut short by maxBlocks can be continued by another.
    // The queue is emptied after each block, and a second end report in the same drain would still
    // raise `ends`.
    for (int b = 0; b < maxBlocks && !ended; ++b) {
      dispatcher.render(l.data(), r.data(), block);
      CVelaReport report;
      while (fifo.pop(report)) {
        if (report.kind == CVelaReport::Kind::end) {
          ended = true;
          ++ends;
        } else {
          notes.push_back(report);
        }
      }
    }
  }
  TWSmfSong song;
  RecordingPort port;
  CVelaSpscFifo<CVelaReport> fifo{4096};
  CVelaEventDispatcher dispatcher{song, port, fifo, kRate};
  std::vector<CVelaReport> notes;
  bool ended = false;
  int ends = 0;
};

// At 120 bpm and 480 ticks per beat a tick lasts 44100 / 960 frames.
double frameOfTick(double tick) { return tick * kRate / 960.0; }

// Four beats of quarter notes on channel 3, at 120 bpm.
SmfBuilder fourBeats() {
  SmfBuilder file(480);
  file.tempo(0, 120).track().program(0, 3, 108, 0);
  for (int beat = 0; beat < 4; ++beat) file.note(480u * beat, 240, 3, 60 + beat);
  return file.endAt(1920);
}

TEST(EventDispatcher, EachEventArrivesAtItsOwnFrameWhateverTheBlockSize) {
  // Beat 1 falls on frame 22050, inside a block for each size: 34 frames into one of 64, 50 into
  // one of 500, 1570 into one of 4096. The 1e-6 below keeps a rounding error from pushing ceil()
  // one frame too far.
  for (int block : {64, 500, 4096}) {
    Player p(fourBeats());
    p.dispatcher.begin();
    p.run(block);
    ASSERT_EQ(p.port.noteOns().size(), 4u);
    int beat = 0;
    for (const auto& s : p.port.sent) {
      if (!s.event.isNoteOn()) continue;
      // The first frame at or after the note's exact time.
      EXPECT_EQ(s.frame, static_cast<std::uint64_t>(std::ceil(frameOfTick(480.0 * beat) - 1e-6))) << block;
      ++beat;
    }
    EXPECT_EQ(p.ends, 1);
    // 1920 ticks are four beats, or 3072 position units.
    EXPECT_EQ(p.dispatcher.position(), 4 * 768);
  }
}

TEST(EventDispatcher, TempoChangesMoveLaterEvents) {
  SmfBuilder file(480);
  file.tempo(0, 120).tempo(480, 60).track().note(0, 10, 0, 60).note(960, 10, 0, 61).endAt(960);
  Player p(file);
  p.dispatcher.begin();
  p.run(128);
  // One beat at 120 (22050 frames), one at 60 (44100).
  ASSERT_EQ(p.port.noteOns().size(), 2u);
  std::uint64_t second = 0;
  for (const auto& s : p.port.sent) {
    if (s.event.isNoteOn() && s.event.data1 == 61) second = s.frame;
  }
  EXPECT_NEAR(double(second), 22050 + 44100, 1.0);
}

TEST(EventDispatcher, MutedNotesAreCountedButNotPlayed) {
  SmfBuilder file = fourBeats();
  file.track();
  for (int beat = 0; beat < 4; ++beat) file.note(480u * beat, 100, 5, 40);
  Player p(file);
  // Mask bits count channels from 0, so bit 3 silences the fourBeats() channel while the notes
  // added on channel 5 at the same ticks must still sound.
  p.dispatcher.setMuteMask(1u << 3);
  p.dispatcher.begin();
  p.run();
  for (const auto& e : p.port.noteOns()) EXPECT_EQ(e.channel(), 5);
  EXPECT_EQ(p.port.noteOns().size(), 4u);
  // Only the notes that sound are reported, each with its running ordinal.
  std::vector<std::uint32_t> ordinals3, ordinals5;
  for (const auto& n : p.notes) (n.channel == 3 ? ordinals3 : ordinals5).push_back(n.ordinal);
  EXPECT_EQ(ordinals3, (std::vector<std::uint32_t>{}));
  EXPECT_EQ(ordinals5, (std::vector<std::uint32_t>{1, 2, 3, 4}));
  // No note-off is sent for a note that was never played.
  for (const auto& s : p.port.sent) EXPECT_FALSE(s.event.isNoteOff() && s.event.channel() == 3);
}

TEST(EventDispatcher, AnUnmutedChannelReportsTheOrdinalsCountedWhileItWasMuted) {
  Player p(fourBeats());
  p.dispatcher.setMuteMask(1u << 3);
  p.dispatcher.begin();
  p.run(30000, 1);  // notes 1 and 2 (frames 0 and 22050) pass muted
  EXPECT_TRUE(p.notes.empty());
  p.dispatcher.setMuteMask(0);
  // Continues the same performance, now in blocks of 512; the third note, at frame 44100, is the
  // first one after the mute was lifted.
  p.run();
  ASSERT_EQ(p.notes.size(), 2u);
  EXPECT_EQ(p.notes[0].ordinal, 3u);
  EXPECT_EQ(p.notes[1].ordinal, 4u);
  EXPECT_EQ(p.port.noteOns().size(), 2u);
}

TEST(EventDispatcher, MutingWhilePlayingReleasesTheChannelAtOnce) {
  Player p(fourBeats());
  p.dispatcher.begin();
  std::vector<float> l(256), r(256);
  p.dispatcher.render(l.data(), r.data(), 256);  // the first note sounds
  p.dispatcher.setMuteMask(1u << 3);
  // The mask changed between two blocks takes effect before any frame of the next one is rendered,
  // so the release is stamped 256 rather than 512.
  p.dispatcher.render(l.data(), r.data(), 256);
  ASSERT_EQ(p.port.releases.size(), 1u);
  EXPECT_EQ(p.port.releases[0], (std::pair<std::uint64_t, int>{256, 3}));
  p.run();
  EXPECT_EQ(p.port.noteOns().size(), 1u);
}

TEST(EventDispatcher, ChannelMapReportsAndMutesTheAlternateChannelAsItsTrack) {
  SmfBuilder file(480);
  file.tempo(0, 120).track().note(0, 10, 2, 60).note(480, 10, 9, 61).note(960, 10, 2, 62).endAt(1440);
  Player p(file);
  p.dispatcher.setChannelMap(9, 2);
  p.dispatcher.setChannelMap(16, 2);  // out of range: ignored
  p.dispatcher.begin();
  p.run();
  // The note sent on channel 9 is reported as channel 2 and takes ordinal 2 there, so both
  // channels share one count. In the second half a mute of channel 2 silences it as well.
  ASSERT_EQ(p.notes.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(p.notes[i].channel, 2);
    EXPECT_EQ(p.notes[i].ordinal, i + 1);
  }
  EXPECT_EQ(p.port.noteOns().size(), 3u);

  Player muted(file);
  muted.dispatcher.setChannelMap(9, 2);
  muted.dispatcher.setMuteMask(1u << 2);
  muted.dispatcher.begin();
  muted.run();
  EXPECT_TRUE(muted.notes.empty());
  EXPECT_TRUE(muted.port.noteOns().empty());
}

// Beats 2 and 3 (ticks 480..1440) repeated twice more: notes 1 2 3 2 3 2 3 4.
TEST(EventDispatcher, LoopRepeatsTheRightSpanAndThePositionKeepsRising) {
  Player p(fourBeats());
  // The repeat count is the number of extra passes: 2 means the span is heard three times, giving
  // 1 + 3 × 2 + 1 = 8 beats.
  p.dispatcher.setLoop(768, 3 * 768, 2);
  p.dispatcher.begin();
  p.run(300);
  std::vector<int> keys;
  std::vector<std::uint64_t> frames;
  for (const auto& s : p.port.sent) {
    if (s.event.isNoteOn()) {
      keys.push_back(s.event.data1 - 60);
      frames.push_back(s.frame);
    }
  }
  EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 1, 2, 1, 2, 3}));
  ASSERT_EQ(frames.size(), 8u);
  // A pass of the loop lasts two beats: 44100 frames.
  EXPECT_NEAR(double(frames[3] - frames[1]), 44100, 1.0);
  // The fourth beat comes after one beat and three passes of two: beat 7.
  EXPECT_NEAR(double(frames[7]), 7 * 22050, 2.0);
  // Eight beats played in all; the ordinals count every pass.
  EXPECT_EQ(p.dispatcher.position(), 8 * 768);
  EXPECT_EQ(p.notes.back().ordinal, 8u);
  EXPECT_EQ(p.ends, 1);
}

TEST(EventDispatcher, EqualReversedOrEmptyLoopsMeanNoLoop) {
  // In order: equal points, reversed points, a proper span with no repeats, and a span that starts
  // past the song's end at 3072.
  const struct {
    std::uint32_t start, end, repeats;
  } cases[] = {{768, 768, 3}, {2304, 768, 3}, {768, 2304, 0}, {5000, 9000, 2}};
  for (const auto& c : cases) {
    Player p(fourBeats());
    p.dispatcher.setLoop(c.start, c.end, c.repeats);
    p.dispatcher.begin();
    p.run();
    EXPECT_EQ(p.port.noteOns().size(), 4u) << c.start << ".." << c.end << " x" << c.repeats;
    EXPECT_EQ(p.dispatcher.position(), 4 * 768);
  }
}

TEST(EventDispatcher, StartPointSkipsEarlierNotesButKeepsTheSetUp) {
  Player p(fourBeats());
  p.dispatcher.setStartPoint(2 * 768);
  p.dispatcher.begin();
  // The position starts at the start point, not at 0.
  EXPECT_EQ(p.dispatcher.position(), 2 * 768);
  p.run();
  std::vector<int> keys;
  for (const auto& e : p.port.noteOns()) keys.push_back(e.data1 - 60);
  EXPECT_EQ(keys, (std::vector<int>{2, 3}));
  // The bank select and program change of tick 0 still reach the synthesizer, first.
  ASSERT_GE(p.port.sent.size(), 3u);
  EXPECT_EQ(p.port.sent[2].event.status, 0xC3);
  EXPECT_EQ(p.port.sent[2].frame, 0u);
  // The third beat sounds at once.
  for (const auto& s : p.port.sent) {
    if (s.event.isNoteOn()) {
      EXPECT_EQ(s.frame, 0u);
      break;
    }
  }
  // Notes skipped by the start point are not counted, unlike muted ones, so the third beat's note
  // has ordinal 1.
  EXPECT_EQ(p.notes.front().ordinal, 1u);
}

TEST(EventDispatcher, ANoteHeldOverTheLoopEndIsReleasedAtTheJump) {
  SmfBuilder file(480);
  file.tempo(0, 120).track().note(0, 1400, 1, 50).endAt(1920);
  Player p(file);
  // The loop ends at tick 480 but the note's own note-off lies at tick 1400, beyond the jump.
  // Without a release at frame 22050 the note would sound on into the repeat.
  p.dispatcher.setLoop(0, 768, 1);
  p.dispatcher.begin();
  p.run();
  ASSERT_FALSE(p.port.releases.empty());
  EXPECT_EQ(p.port.releases[0].second, 1);
  EXPECT_NEAR(double(p.port.releases[0].first), 22050, 1.0);
}

TEST(EventDispatcher, AFullQueueDropsNotesButNeverTheEnd) {
  SmfBuilder file(480);
  file.tempo(0, 120).track();
  for (int i = 0; i < 40; ++i) file.note(0, 10, 0, 30 + i);
  file.endAt(20);
  TWSmfSong song;
  std::string error;
  ASSERT_TRUE(readSmf(file.bytes(), song, error));
  RecordingPort port;
  // Room for 8 of the 40 simultaneous notes, so 32 are dropped. The end at tick 20 (about frame
  // 919) falls in the same block, when the queue is already full.
  CVelaSpscFifo<CVelaReport> fifo(8);
  CVelaEventDispatcher dispatcher(song, port, fifo, kRate);
  dispatcher.begin();
  std::vector<float> l(2048), r(2048);
  dispatcher.render(l.data(), r.data(), 2048);
  EXPECT_TRUE(dispatcher.ended());
  EXPECT_EQ(dispatcher.droppedReports(), 32u);
  CVelaReport report;
  int notes = 0;
  bool end = false;
  // ended() is already true, yet the end report may still be waiting for room: draining frees the
  // queue and the short render gives the dispatcher a chance to deliver it.
  for (int round = 0; round < 3 && !end; ++round) {
    while (fifo.pop(report)) (report.kind == CVelaReport::Kind::end ? end = true : ++notes);
    dispatcher.render(l.data(), r.data(), 64);
  }
  EXPECT_EQ(notes, 8);
  EXPECT_TRUE(end);
}

}  // namespace
