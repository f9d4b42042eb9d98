// Reads the wave files the converter writes, for tests: the canonical
// 44-byte header of 16-bit PCM stereo at 44.1 kHz and the samples, with
// measures of the audio.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Parses a wave file into its header fields and samples and measures how loud a stretch of it is.
// readTestWave checks the header step by step and returns at the first failed check, with `ok`
// false and the reason in `problem`. The samples are filled only after the last check, so a test
// asserts `ok` before it relies on frames or rms.
struct TestWave {
  bool ok = false;
  std::string problem;
  std::uint16_t format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::vector<std::int16_t> samples;  // interleaved
  std::size_t frames() const { return samples.size() / 2; }

  // Root mean square of frames [from, to), full scale 1.
  double rms(std::size_t from, std::size_t to) const {
    to = std::min(to, frames());
    if (to <= from) return 0;
    double sum = 0;
    for (std::size_t i = 2 * from; i < 2 * to; ++i) sum += double(samples[i]) * samples[i];
    // Each frame adds two squares, hence the division by twice the frame count: a constant 16384
    // on both channels gives 16384 / 32768 = 0.5.
    return std::sqrt(sum / double(2 * (to - from))) / 32768.0;
  }
};

inline TestWave readTestWave(const std::string& path) {
  TestWave wave;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](std::size_t at) { return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8); };
  // Little endian: the bytes 44 AC 00 00 give 0xAC44, which is 44100.
  auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
  // Must stay the first check, since u16 and u32 index the bytes unchecked. A file that cannot be
  // opened reads as no bytes and ends here too.
  if (bytes.size() < 44) return wave.problem = "shorter than a header", wave;
  if (bytes.compare(0, 4, "RIFF") || bytes.compare(8, 8, "WAVEfmt ") || bytes.compare(36, 4, "data"))
    return wave.problem = "not a canonical RIFF WAVE header", wave;
  if (u32(4) != bytes.size() - 8) return wave.problem = "RIFF size is not the file size", wave;
  if (u32(16) != 16) return wave.problem = "fmt chunk is not 16 bytes", wave;
  wave.format = u16(20);
  wave.channels = u16(22);
  wave.rate = u32(24);
  wave.bits = u16(34);
  if (u32(28) != wave.rate * 4 || u16(32) != 4) return wave.problem = "byte rate or block align wrong", wave;
  if (u32(40) != bytes.size() - 44) return wave.problem = "data size is not the rest of the file", wave;
  wave.samples.resize((bytes.size() - 44) / 2);
  for (std::size_t i = 0; i < wave.samples.size(); ++i) wave.samples[i] = std::int16_t(u16(44 + 2 * i));
  wave.ok = true;
  return wave;
}
