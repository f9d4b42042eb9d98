// The audio engine controller: one prepared performance of one MIDI file with
// the sound banks its tracks use, played through FluidSynth.
//
// The controller loads the file with our own reader, loads each named bank
// from the bank directory into its own synthesizer, and plays the file with
// CVelaEventDispatcher (start point, loop, mute mask, channel map, note
// ordinals). Note reports and the end reach the caller on one reporter thread
// of the controller, never on the audio thread; with the offline sink they
// arrive on the thread that calls renderOffline.
//
// A file that cannot be read or a bank that is missing makes the controller
// unplayable: it plays nothing, Play reports the end at once, and the user is
// told once (through BroadcastCoreMessage) which bank is missing.
//
// Threads: construct, play, stop, configure and destroy on one thread (the
// host's); the mute operations, the channel map and the position may be used
// while the audio runs. Never destroy a controller from inside its own
// callbacks (the reporter thread cannot join itself).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

struct TWSmfSong;

enum class CVelaSinkKind { realtime, offline };

struct CVelaPlayerOptions {
  std::string midiFile;       // model path of the rendered file ("Default.mid")
  // When set, the song played instead of reading midiFile (a rewind replays
  // exactly what was prepared, whatever has overwritten the file since).
  std::shared_ptr<const TWSmfSong> song;
  std::string soundBanks;     // bank file names, each followed by the names separator
  int userByte = 0;           // kept, 0..255
  std::string bankDirectory;  // model path of the bank folder (".\DLS\")
  // 0 stereo, 1 mono, other values stereo with reverb and chorus.
  int quality = 0;
  CVelaSinkKind sink = CVelaSinkKind::realtime;
  // A note sounded: its reported channel (0..15) and that channel's running
  // note number, from 1. On the reporter thread.
  std::function<void(int channel, std::uint32_t ordinal)> noteReport;
  // The performance reached its end. On the reporter thread, once per Play.
  std::function<void()> segmentEnded;
};

class CVelaPlayerController {
 public:
  static constexpr int kSampleRate = 44100;
  // Frames per block of offline rendering: the audio period the tests allow.
  static constexpr int kOfflineBlock = 512;

  explicit CVelaPlayerController(CVelaPlayerOptions options);
  CVelaPlayerController(const CVelaPlayerController&) = delete;
  CVelaPlayerController& operator=(const CVelaPlayerController&) = delete;
  virtual ~CVelaPlayerController();

  virtual bool IsPlaying() const;
  virtual int userByte() const;
  virtual void setUserByte(int value);
  // Stops the audio; no end is reported. True when something was playing.
  virtual bool Stop();
  // Starts from the start point; does nothing while playing. False when the
  // controller is unplayable (its end is reported all the same).
  virtual bool Play();

  bool isPlayable() const;
  // Why the controller is unplayable; empty when it is playable.
  const std::string& failure() const;

  // Loop points in engine units (768 per beat); equal or reversed points, or
  // no repeats, mean no loop. Takes effect at the next Play.
  void SetLoop(std::uint32_t start, std::uint32_t end, std::uint32_t repeats);
  // Where the next Play starts, in engine units.
  void SetStartPoint(std::uint32_t units);
  // The start point plus everything played, in engine units, monotonic across
  // loop passes; 0 before the first Play.
  std::int64_t GetPlayPosition() const;

  // Channels are 0..15; other numbers are ignored (MuteChannel then answers
  // whether all are muted). MuteChannel is true when all 16 are now muted.
  bool MuteChannel(int channel);
  void UnmuteChannel(int channel);
  void MuteAllChannels();
  void UnmuteAllChannels();
  void SetMuteMask(std::uint16_t mask);
  std::uint16_t muteMask() const;
  // Notes on `channel` count and mute as `reported`'s (an alternate channel).
  void SetChannelMap(int channel, int reported);

  // Reported channel of `channel` (0..15); -1 for other numbers.
  int channelMap(int channel) const;
  struct Loop {
    std::uint32_t start = 0, end = 0, repeats = 0;
  };
  // The loop as last set (before the no-loop cases are sorted out).
  Loop loop() const;
  // What this controller plays; null when its file could not be read.
  std::shared_ptr<const TWSmfSong> song() const;
  const CVelaPlayerOptions& options() const;

  // Offline sink only, after Play: renders the next frames into `interleaved`
  // (left, right, ...; size / 2 frames) and delivers the reports they made on
  // this thread. Returns the frames rendered (0 when not playing offline).
  std::size_t renderOffline(std::span<float> interleaved);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
