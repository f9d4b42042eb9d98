/*
 * Turns keys into frequencies and supplies the noise source, filters, fade and 16-bit conversion
 * for the sound models. The generator and filters carry state from call to call, so their output
 * depends on call order.
 */
#include "dsp.h"

#include <algorithm>
#include <cmath>

namespace vela_banks {

double keyFrequency(double key) { return 440.0 * std::pow(2.0, (key - 69.0) / 12.0); }

double Noise::next() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  std::uint64_t value = state_ * 0x2545F4914F6CDD1Dull;
  // The top 53 bits over 2^52 lie in [0, 2), so the result lies in [-1, 1).
  return static_cast<double>(value >> 11) / 4503599627370496.0 - 1.0;  // 2^52
}

BandPass::BandPass(double centre, double bandwidth, double rate) {
  double r = std::exp(-kPi * bandwidth / rate);
  a1_ = -2.0 * r * std::cos(2.0 * kPi * centre / rate);
  a2_ = r * r;
  b0_ = (1.0 - r * r) / 2.0;
}

double BandPass::process(double x) {
  double y = b0_ * (x - x2_) - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

LowPass::LowPass(double cutoff, double rate) : k_(1.0 - std::exp(-2.0 * kPi * cutoff / rate)) {}

void fadeOut(std::vector<double>& signal, double fadeSeconds, double rate) {
  std::size_t fade = std::min(signal.size(), static_cast<std::size_t>(fadeSeconds * rate));
  std::size_t start = signal.size() - fade;
  // Counting from i + 1 makes the last factor 0: a fade of 4 samples scales by about 0.85, 0.5,
  // 0.15 and 0.
  for (std::size_t i = 0; i < fade; ++i)
    signal[start + i] *= 0.5 * (1.0 + std::cos(kPi * static_cast<double>(i + 1) / static_cast<double>(fade)));
}

DlsWave toWave(const std::string& name, const std::vector<double>& signal, double peak, std::uint32_t rate) {
  double highest = 0;
  for (double x : signal) highest = std::max(highest, std::fabs(x));
  // An empty or all-zero signal gets scale 0 instead of a division by zero.
  double scale = highest > 0 ? peak * 32767.0 / highest : 0.0;
  DlsWave wave;
  wave.name = name;
  wave.sampleRate = rate;
  wave.samples.reserve(signal.size());
  for (double x : signal)
    wave.samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(x * scale, -32767.0, 32767.0))));
  return wave;
}

}  // namespace vela_banks
