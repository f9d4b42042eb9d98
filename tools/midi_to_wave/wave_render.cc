/*
 * Renders a MIDI file through an offline player into a wave built wholly in memory. The song is
 * read first and handed to the player, blocks are pulled until the player reports the end, then
 * come the ringing tail and any padding. Each block passes through one helper that converts its
 * samples and counts its frames. The output is written only at the end, so an earlier failure
 * leaves it untouched.
 */
#include "wave_render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "library/names_list.h"
#include "perform/player_controller.h"
#include "perform/smf_reader.h"
#include "platform/safe_file.h"
#include "wave_writer.h"

namespace {

constexpr std::size_t kBlockFrames = 4096;

// Below half a step of 16 bits: written as 0.
constexpr float kSilent = 0.5f / 32767.0f;

bool silent(std::span<const float> samples) {
  return std::all_of(samples.begin(), samples.end(), [](float v) { return std::fabs(v) < kSilent; });
}

}  // namespace

bool renderMidiToWave(const TWConverterCommand& command, std::string& error) {
  // Read here, not by the player, so the name is taken exactly as given.
  auto song = std::make_shared<TWSmfSong>();
  if (!readSmfFile(command.input, *song, error)) {
    error = command.input + ": " + error;
    return false;
  }
  CVelaPlayerOptions options;
  options.midiFile = command.input;
  options.song = song;
  for (const std::string& bank : command.banks) options.soundBanks += bank + std::string(kNamesSeparator);
  options.bankDirectory = command.bankDirectory;
  options.sink = CVelaSinkKind::offline;
  bool ended = false;
  // Captures a local by reference, so the flag is declared before the player and outlives it.
  options.segmentEnded = [&ended] { ended = true; };
  CVelaPlayerController player(std::move(options));
  if (!player.isPlayable()) {
    error = player.failure();
    return false;
  }
  player.Play();

  std::vector<float> block(2 * kBlockFrames);
  std::string bytes = waveHeader(0);
  std::int64_t frames = 0;
  // `count` must not exceed kBlockFrames, the size of the shared buffer. The returned view is
  // overwritten by the next call.
  auto take = [&](std::size_t count) {
    const std::span<float> part(block.data(), 2 * count);
    player.renderOffline(part);
    appendWaveSamples(bytes, part);
    frames += static_cast<std::int64_t>(count);
    return part;
  };
  auto tooLong = [&] {
    if (frames <= kMaxWaveFrames) return false;
    error = "the wave would be longer than an hour";
    return true;
  };

  while (!ended) {
    take(kBlockFrames);
    if (tooLong()) return false;
  }
  // The release of the last sounds, to silence.
  const auto maxTail = static_cast<std::int64_t>(kMaxTailSeconds * kWaveSampleRate);
  // 0.05 s is 2205 frames, so the tail stops after nine silent blocks of 256 in a row (2304
  // frames); one louder sample restarts the count.
  const auto quiet = static_cast<std::int64_t>(kSilenceSeconds * kWaveSampleRate);
  std::int64_t silentFor = 0;
  constexpr std::size_t kTailBlock = 256;
  for (std::int64_t tail = 0; tail < maxTail && silentFor < quiet; tail += kTailBlock) {
    silentFor = silent(take(kTailBlock)) ? silentFor + kTailBlock : 0;
  }
  // Then silence, when the caller asked for more.
  while (frames < command.frames) {
    take(static_cast<std::size_t>(std::min<std::int64_t>(kBlockFrames, command.frames - frames)));
  }
  if (tooLong()) return false;
  // The placeholder header has the same 44 bytes, so the samples stay where they are.
  bytes.replace(0, kWaveHeaderBytes, waveHeader(static_cast<std::uint32_t>(frames)));
  return replaceFileWithBytes(command.output, bytes, &error);
}
