// Small, deterministic signal-processing pieces the sound models are built
// from. Everything runs in double precision with a seeded generator, so the
// same build gives the same waves byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dls_writer.h"

namespace vela_banks {

constexpr double kPi = 3.14159265358979323846;

// Frequency in Hz of MIDI key `key` (69 = A 440 Hz).
double keyFrequency(double key);

// xorshift64*: white noise in [-1, 1) from a fixed seed.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  double next();

 private:
  std::uint64_t state_;
};

// A two-pole resonant band-pass (constant peak gain), centre and bandwidth
// in Hz.
class BandPass {
 public:
  BandPass(double centre, double bandwidth, double rate);
  double process(double x);

 private:
  double a1_, a2_, b0_, y1_ = 0, y2_ = 0, x1_ = 0, x2_ = 0;
};

// One-pole low-pass, cutoff in Hz.
class LowPass {
 public:
  LowPass(double cutoff, double rate);
  double process(double x) { return y_ += k_ * (x - y_); }

 private:
  double k_, y_ = 0;
};

// Fades the last `fadeSeconds` of `signal` to zero with a half cosine, so a
// wave ends in silence where its sample ends.
void fadeOut(std::vector<double>& signal, double fadeSeconds, double rate);

// The wave `name`: `signal` scaled so that its peak is `peak` of full scale
// (0 to 1), as 16-bit PCM at `rate`.
DlsWave toWave(const std::string& name, const std::vector<double>& signal, double peak, std::uint32_t rate);

}  // namespace vela_banks
