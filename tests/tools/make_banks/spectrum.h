// A plain DFT for the sound tests: the Hann-windowed magnitude of a stretch
// of signal at any frequency, and the strongest frequency in a band, found
// on a 2 Hz grid (finer than a 0.3 s stretch resolves) and refined to a hundredth of a hertz.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

#include "bank_render.h"

namespace vela_test {

struct Stretch {
  const std::vector<float>& signal;
  double from, to;  // seconds
};

inline double magnitudeAt(const Stretch& s, double hz) {
  std::size_t a = static_cast<std::size_t>(s.from * kRenderRate);
  std::size_t b = std::min(s.signal.size(), static_cast<std::size_t>(s.to * kRenderRate));
  const double n = static_cast<double>(b - a);
  // Both the window and the probe advance by rotation: no trigonometry per
  // sample.
  const std::complex<double> windowStep = std::polar(1.0, 2 * M_PI / n);
  const std::complex<double> probeStep = std::polar(1.0, -2 * M_PI * hz / kRenderRate);
  std::complex<double> window = 1.0, probe = 1.0, sum = 0.0;
  for (std::size_t i = a; i < b; ++i) {
    sum += (0.5 - 0.5 * window.real()) * double{s.signal[i]} * probe;
    window *= windowStep;
    probe *= probeStep;
  }
  return std::abs(sum) / n;
}

inline double strongestHz(const Stretch& s, double low, double high) {
  double best = low, bestMagnitude = -1;
  for (double hz = low; hz <= high; hz += 2.0) {
    double m = magnitudeAt(s, hz);
    if (m > bestMagnitude) bestMagnitude = m, best = hz;
  }
  // Golden-section refinement inside the winning grid cell's neighbours.
  double a = best - 2.0, b = best + 2.0;
  const double g = (std::sqrt(5.0) - 1) / 2;
  while (b - a > 0.01) {
    double c = b - g * (b - a), d = a + g * (b - a);
    if (magnitudeAt(s, c) > magnitudeAt(s, d)) b = d;
    else a = c;
  }
  return (a + b) / 2;
}

// The strongest magnitude within `share` (relative) of `hz`, probed at
// eleven points.
inline double strongestNear(const Stretch& s, double hz, double share) {
  double best = 0;
  for (int i = -5; i <= 5; ++i) best = std::max(best, magnitudeAt(s, hz * (1 + share * i / 5.0)));
  return best;
}

inline double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }
inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace vela_test
