// The wave files of the converter: RIFF WAVE, PCM, 16-bit little-endian
// signed samples, 44100 frames a second, two channels interleaved (left
// first). A canonical 44-byte header: "RIFF", "WAVE", a 16-byte "fmt " chunk
// and one "data" chunk.
#pragma once

#include <cstdint>
#include <span>
#include <string>

inline constexpr int kWaveSampleRate = 44100;
inline constexpr int kWaveChannels = 2;
inline constexpr int kWaveBitsPerSample = 16;
inline constexpr std::size_t kWaveHeaderBytes = 44;

// The header of a file of `frames` frames (at most 2^32 bytes of data - 1).
std::string waveHeader(std::uint32_t frames);

// One sample in [-1, 1] as a 16-bit value: scaled by 32767, rounded to the
// nearest, values beyond full scale clipped.
std::int16_t waveSample(float value);

// Appends the samples of `interleaved` (left, right, ...) to `bytes`.
void appendWaveSamples(std::string& bytes, std::span<const float> interleaved);
