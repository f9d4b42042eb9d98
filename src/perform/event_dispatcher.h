// The player's sequencer: walks a parsed MIDI song in step with the audio it
// renders and hands each event to the synthesizer at its own frame inside the
// block, so timing does not depend on block size or on wall-clock time.
//
// It plays a start point, a loop repeated a number of times, per-channel
// muting through a mask, and a channel map that lets notes of one channel be
// counted and muted as another's (a track's alternate channel). Every note-on
// advances the running note ordinal of its reported channel, muted or not, so
// ordinals stay aligned with the rendered notes when a channel is unmuted;
// only notes that sound are reported, so nothing silent is highlighted.
//
// Threads: configure (setLoop, setStartPoint, begin) while nothing renders;
// render runs on the audio thread and never blocks or allocates; the mask, the
// channel map and the position are atomics that any thread may touch.
// Reports (notes, the end) go into a lock-free queue that one other thread
// drains.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "perform/smf_reader.h"
#include "perform/spsc_fifo.h"

// What the dispatcher asks of a synthesizer; implemented over FluidSynth and,
// in tests, by a recorder.
class CVelaSynthPort {
 public:
  virtual ~CVelaSynthPort() = default;
  // A channel message (note, controller, program, bend, pressure).
  virtual void send(const TWSmfEvent& event) noexcept = 0;
  // Releases every note sounding on `channel` (0..15).
  virtual void allNotesOff(int channel) noexcept = 0;
  // Writes `frames` frames of audio into the two buffers (overwriting them).
  virtual void render(float* left, float* right, int frames) noexcept = 0;
};

struct CVelaReport {
  enum class Kind : std::uint8_t { note, end };
  Kind kind = Kind::note;
  std::uint8_t channel = 0;   // the reported channel, 0..15
  std::uint32_t ordinal = 0;  // running note number of the channel, from 1
  std::uint64_t frame = 0;    // frames rendered since begin() when it sounded
};

class CVelaEventDispatcher {
 public:
  // Engine time units per beat (quarter note), the unit of loop points, the
  // start point and the play position.
  static constexpr std::uint32_t kUnitsPerBeat = 768;

  // `song` and `port` must outlive the dispatcher; `reports` receives what
  // render learns.
  CVelaEventDispatcher(const TWSmfSong& song, CVelaSynthPort& port, CVelaSpscFifo<CVelaReport>& reports,
                       int sampleRate);

  // Loop from `start` to `end` (engine units), played `repeats` more times.
  // An empty or reversed span, or no repeats, means no loop.
  void setLoop(std::uint32_t start, std::uint32_t end, std::uint32_t repeats);
  // Where the next begin() starts, in engine units.
  void setStartPoint(std::uint32_t units);
  // Rewinds to the start point: counters, loop passes and the position restart.
  void begin();

  // Renders `frames` frames into the buffers, dispatching the events that fall
  // inside them. After the end only the synthesizer's tails are rendered.
  void render(float* left, float* right, int frames) noexcept;

  // Bit c set: notes of reported channel c (0..15) are counted but not played.
  void setMuteMask(std::uint16_t mask) { muteMask_.store(mask, std::memory_order_relaxed); }
  std::uint16_t muteMask() const { return muteMask_.load(std::memory_order_relaxed); }
  // Notes on `channel` are reported, counted and muted as `reported`'s.
  // Both 0..15; other values are ignored.
  void setChannelMap(int channel, int reported);
  int channelMap(int channel) const {
    return channel >= 0 && channel < 16 ? channelMap_[channel].load(std::memory_order_relaxed) : -1;
  }

  bool ended() const { return ended_.load(std::memory_order_acquire); }
  // Monotonic: the start point plus every unit played, loop passes included.
  std::int64_t position() const { return position_.load(std::memory_order_relaxed); }
  // Reports lost because the queue was full (the consumer stalled).
  std::uint64_t droppedReports() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  void dispatch(const TWSmfEvent& event, std::uint64_t frame) noexcept;
  void releaseSounding() noexcept;
  void applyMuteChanges() noexcept;
  void report(const CVelaReport& report) noexcept;
  double framesPerTick(std::size_t tempo) const;
  std::size_t firstEventAt(double tick) const;
  std::size_t tempoAt(double tick) const;
  bool looping() const { return loopEndTick_ > loopStartTick_ && loopsDone_ < loopRepeats_; }

  const TWSmfSong& song_;
  CVelaSynthPort& port_;
  CVelaSpscFifo<CVelaReport>& reports_;
  const double sampleRate_;

  // Configuration, in file ticks.
  double startTick_ = 0;
  double loopStartTick_ = 0;
  double loopEndTick_ = 0;
  std::uint32_t startUnits_ = 0;
  std::uint32_t loopRepeats_ = 0;

  // Audio-thread state.
  double tick_ = 0;
  std::size_t next_ = 0;
  std::size_t tempo_ = 0;
  std::uint32_t loopsDone_ = 0;
  std::uint64_t frame_ = 0;
  double units_ = 0;
  bool chasePending_ = false;
  bool endPending_ = false;
  std::uint16_t appliedMask_ = 0;
  std::array<std::uint32_t, 16> ordinals_{};
  std::array<std::array<std::uint8_t, 128>, 16> sounding_{};

  std::atomic<std::uint16_t> muteMask_{0};
  std::array<std::atomic<std::uint8_t>, 16> channelMap_;
  std::atomic<bool> ended_{false};
  std::atomic<std::int64_t> position_{0};
  std::atomic<std::uint64_t> dropped_{0};
};
