// The tanpura: a plucked string over a flat bridge whose thread (jawari)
// makes the string graze the bridge, so energy flows into high partials and
// a bright band of overtones sweeps down the spectrum as the note dies away.
// The string is modelled by its partials: each decays at its own rate, and a
// moving formant (the jawari band) lifts the partials it passes.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "banks.h"
#include "dsp.h"

namespace vela_banks {
namespace {

constexpr double kRate = 32000;
constexpr std::size_t kBlock = 32;  // samples between amplitude updates

// Jawari: the band starts near this harmonic, settles near kBandEnd with time
// constant kBandGlide seconds, lifting partials by up to kBandGain (in
// amplitude) within kBandWidth octaves.
constexpr double kBandStart = 32, kBandEnd = 9, kBandGlide = 1.4, kBandGain = 3.0, kBandWidth = 0.55;
// Plucked with the finger pad about a seventh of the way along the string.
constexpr double kPluck = 0.135;

std::vector<double> pluck(double key, double decay, std::uint64_t seed) {
  const double f0 = keyFrequency(key);
  const std::size_t length = static_cast<std::size_t>(kTanpuraSeconds * kRate);
  const int partials = std::min(90, static_cast<int>(0.42 * kRate / f0));
  Noise noise(seed);
  struct Partial {
    std::complex<double> phasor, step;
    double base, decay, wobbleRate, wobblePhase;
  };
  std::vector<Partial> ps;
  for (int n = 1; n <= partials; ++n) {
    Partial p;
    double w = 2 * kPi * n * f0 / kRate;
    p.step = std::polar(1.0, w);
    p.phasor = std::polar(1.0, kPi * (noise.next() + 1.0));
    p.base = (std::fabs(std::sin(kPi * n * kPluck)) + 0.08) / std::pow(n, 0.75);
    p.decay = decay * (1.0 + 0.045 * n);
    // Slow beating of each partial: the string's two polarisations.
    p.wobbleRate = 0.25 + 0.35 * (noise.next() + 1.0);
    p.wobblePhase = kPi * noise.next();
    ps.push_back(p);
  }
  std::vector<double> out(length, 0.0);
  for (std::size_t start = 0; start < length; start += kBlock) {
    double t = static_cast<double>(start) / kRate;
    double band = kBandEnd + (kBandStart - kBandEnd) * std::exp(-t / kBandGlide);
    std::size_t end = std::min(length, start + kBlock);
    for (Partial& p : ps) {
      double n = std::arg(p.step) * kRate / (2 * kPi * f0);
      double distance = std::log2(n / band) / kBandWidth;
      double lift = 1.0 + kBandGain * std::exp(-distance * distance) * (1.0 - std::exp(-t / 0.05));
      double wobble = 1.0 + 0.2 * std::sin(2 * kPi * p.wobbleRate * t + p.wobblePhase);
      double amplitude = p.base * std::exp(-p.decay * t) * lift * wobble;
      for (std::size_t i = start; i < end; ++i) {
        out[i] += amplitude * p.phasor.imag();
        p.phasor *= p.step;
      }
      // Keep the phasor on the unit circle.
      p.phasor /= std::abs(p.phasor);
    }
  }
  // The finger's pluck: a little noise at the start.
  LowPass soft(3000, kRate);
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.01 * kRate); ++i)
    out[i] += 0.3 * std::exp(-static_cast<double>(i) / (0.002 * kRate)) * soft.process(noise.next());
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.002 * kRate); ++i)
    out[i] *= static_cast<double>(i) / (0.002 * kRate);
  fadeOut(out, 1.0, kRate);
  return out;
}

}  // namespace

const std::vector<TanpuraRange>& tanpuraRanges() {
  // Roots every three semitones; the drone's keys lie between them (low:
  // Sa from C to E, keys 48 to 64; mid: Sa from F to B, keys 53 to 71; high:
  // an octave above low).
  static const std::vector<TanpuraRange> ranges = {
      {"Tanpura-low.dls", "Tanpura (low range)", 21, 45, 69, 0.45},
      {"Tanpura-mid.dls", "Tanpura (mid range)", 22, 51, 75, 0.55},
      {"Tanpura-high.dls", "Tanpura (high range)", 23, 57, 81, 0.65},
  };
  return ranges;
}

DlsCollection tanpuraBank(const TanpuraRange& range) {
  DlsCollection bank;
  bank.name = range.name;
  std::vector<DlsRegion> regions;
  for (int root = range.lowRoot; root <= range.highRoot; root += 3) {
    DlsRegion r;
    r.lowKey = static_cast<std::uint16_t>(root == range.lowRoot ? 0 : root - 1);
    r.highKey = static_cast<std::uint16_t>(root + 3 > range.highRoot ? 127 : root + 1);
    r.rootKey = static_cast<std::uint16_t>(root);
    r.wave = static_cast<std::uint32_t>(bank.waves.size());
    regions.push_back(r);
    bank.waves.push_back(toWave("Tanpura " + std::to_string(root), pluck(root, range.decay, 0x7A4E0000u + root), 0.8,
                                static_cast<std::uint32_t>(kRate)));
  }
  addInstrument(bank, range.name, range.program, std::move(regions));
  return bank;
}

}  // namespace vela_banks
