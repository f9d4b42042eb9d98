/*
 * Builds the bytes of a wave file in a string: a header computed from the frame count, then
 * samples appended one by one. Both go through the same helpers, which put the low byte first
 * whatever the machine's byte order.
 */
#include "wave_writer.h"

#include <cmath>

namespace {

void put16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void put32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace

std::string waveHeader(std::uint32_t frames) {
  constexpr std::uint32_t blockAlign = kWaveChannels * kWaveBitsPerSample / 8;
  const std::uint64_t dataBytes = std::uint64_t(frames) * blockAlign;
  std::string out;
  out.reserve(kWaveHeaderBytes);
  out += "RIFF";
  // Counts what follows this field: 44 - 8 = 36 header bytes plus the data. One frame is 4 bytes,
  // giving 40.
  put32(out, static_cast<std::uint32_t>(36 + dataBytes));
  out += "WAVE";
  out += "fmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, kWaveChannels);
  put32(out, kWaveSampleRate);
  put32(out, kWaveSampleRate * blockAlign);
  put16(out, blockAlign);
  put16(out, kWaveBitsPerSample);
  out += "data";
  put32(out, static_cast<std::uint32_t>(dataBytes));
  return out;
}

std::int16_t waveSample(float value) {
  if (!(value == value)) return 0;  // NaN
  const float scaled = std::nearbyint(value * 32767.0f);
  // Clipped before the cast, since converting an out-of-range float to an integer is undefined.
  // The lowest result is -32767, never -32768.
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32767.0f) return -32767;
  return static_cast<std::int16_t>(scaled);
}

void appendWaveSamples(std::string& bytes, std::span<const float> interleaved) {
  for (float value : interleaved) put16(bytes, static_cast<std::uint16_t>(waveSample(value)));
}
