// The wave file exports of the host: a composition (the main one or practice
// part 1) or the current item rendered to "Default.mid" in the working
// directory and handed to the converter program MIDIToWave, which plays it
// through the same sound banks and the same player as playback and writes a
// 16-bit 44.1 kHz stereo wave file (docs/wave_export.md).
//
// The converter is started with an argument vector, never through a shell,
// and its options are read by position. An export succeeds only when the
// converter ran, exited 0 within the time limit and the wave file exists; a
// converter that hangs is killed. The converter writes beside the target and
// renames, so a failed export leaves nothing half-written under the target's
// name (an older file of that name stays as it was).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class LMFraction;
class RWCString;
class TWComposition;
class TWCompositionsMgr;
class TWPlaybackMgr;
class TWPreferences;

class TWWaveExporter {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kBytesPerFrame = 4;  // 16-bit stereo
  // The converter's file name, installed beside the core.
  static constexpr const char* kConverterName = "MIDIToWave";

  TWWaveExporter(TWCompositionsMgr& compositions, TWPreferences& preferences, TWPlaybackMgr& playback);
  TWWaveExporter(const TWWaveExporter&) = delete;
  TWWaveExporter& operator=(const TWWaveExporter&) = delete;

  // Flag 0 the main composition, any other the first practice part; its
  // playing time becomes one pass of its first playable track's arrangement.
  // False without such a composition or arrangement, when "Default.mid"
  // cannot be written, or when the converter fails (see runConverter).
  bool saveAsWave(std::int32_t flag, const std::string& path);
  // The current item (a sequence) played once. False without a current
  // sequence, or as saveAsWave.
  bool saveItemAsWave(const std::string& path);

  // Sample frames of one pass of the first playable track's arrangement of
  // the composition in `slot` at its tempo, without lead-in or tempo
  // increase; 0 without such a composition or arrangement.
  std::int64_t waveFrames(std::int64_t slot) const;
  // The same for the current sequence at its own tempo; 0 without one.
  std::int64_t itemWaveFrames() const;
  // Size estimates in kilobytes for the host: frames × 4 ÷ 1024.
  std::int32_t waveFileSize(std::int64_t slot) const { return kilobytes(waveFrames(slot)); }
  std::int32_t itemWaveFileSize() const { return kilobytes(itemWaveFrames()); }

  struct WaveLength {
    std::int64_t milliseconds = 0;
    std::int64_t frames = 0;
  };
  // `beats` at `tempo` beats per minute: whole milliseconds, then whole
  // frames of those milliseconds. Zero for no beats or a tempo of 0 or less.
  static WaveLength waveLength(const LMFraction& beats, const LMFraction& tempo);
  // frames × 4 ÷ 1024, at most the largest int32.
  static std::int32_t kilobytes(std::int64_t frames);

  // `path` with ".wav" appended unless its name already ends in ".wav" (in
  // any case).
  static std::string waveFileName(const std::string& path);
  // The bank names of a sound bank list (each name followed by the names
  // separator), empty names dropped, each name once, in order.
  static std::vector<std::string> bankList(const RWCString& soundBanks);
  // The converter's arguments: "/i" input "/o" output "/n" frames "/f"
  // bankDirectory "/d" and then one argument per bank. Each path is one
  // argument as it stands: no quotes, no splitting at blanks.
  static std::vector<std::string> converterArguments(const std::string& input, const std::string& output,
                                                     const std::string& bankDirectory,
                                                     const std::vector<std::string>& banks, std::int64_t frames);

  // Runs the converter on `input` (a MIDI file) for `output` (".wav"
  // appended as waveFileName does) with the banks of `bankDirectory`, in the
  // working directory. True only when the converter was found and started,
  // exited 0 within timeLimit(frames), and the wave file then exists.
  bool runConverter(const std::string& input, const std::string& output, const std::string& bankDirectory,
                    const std::vector<std::string>& banks, std::int64_t frames);

  // The converter run: "" finds MIDIToWave beside the core's own file, then in
  // the working directory.
  void setConverter(std::string path) { converter_ = std::move(path); }
  // The path runConverter would start; "" when there is none.
  std::string converter() const;
  // The fixed part of the time limit; the whole limit adds twice the music's
  // own duration, so only a converter far slower than real time is ended.
  void setTimeLimit(std::chrono::milliseconds fixed) { fixedLimit_ = fixed; }
  std::chrono::milliseconds timeLimit(std::int64_t frames) const;

  // The working directory every path of an export is relative to (a native
  // path): the preferences' one, or the process's current directory.
  std::string workingDirectory() const;

 private:
  bool exportComposition(const std::string& path, TWComposition& composition, std::int64_t frames);

  TWCompositionsMgr& compositions_;
  TWPreferences& preferences_;
  TWPlaybackMgr& playback_;
  std::string converter_;
  std::chrono::milliseconds fixedLimit_ = std::chrono::minutes(2);
};
