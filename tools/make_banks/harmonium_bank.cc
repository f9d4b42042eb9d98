// The harmonium: brass free reeds blown by a hand bellows. Each wave is an
// attack (the bellows' pressure building, the reed speaking, a puff of air)
// followed by one second of steady tone that the region loops for as long as
// the key is held. Two reed sets sound together, the second an octave up and
// tuned one cycle per second sharp, so they beat gently as real reed banks do.
#include <algorithm>
#include <cmath>
#include <vector>

#include "banks.h"
#include "dsp.h"

namespace vela_banks {
namespace {

// The loop holds exactly kLoopSamples samples; every partial completes a
// whole number of cycles in it, so the loop joins seamlessly. The wave's
// sample rate is chosen (near 32 kHz) to put the reed exactly on pitch.
constexpr std::uint32_t kLoopSamples = 32000;
constexpr double kNominalRate = 32000;
constexpr double kAttack = 0.12;      // seconds before the loop
constexpr double kOctaveReed = 0.12;  // level of the octave reed set
constexpr double kFormantHz = 1300;   // the reed chamber's resonance

struct HarmoniumWave {
  DlsWave wave;
  DlsLoop loop;
};

double reedAmplitude(int n, double f) {
  double distance = std::log2(n * f / kFormantHz);
  return (1.0 + 1.8 * std::exp(-distance * distance / 0.4)) / std::pow(n, 1.15);
}

HarmoniumWave reed(int key) {
  const double f = keyFrequency(key);
  const int cycles = std::max(1, static_cast<int>(std::lround(f * kLoopSamples / kNominalRate)));
  const std::uint32_t rate = static_cast<std::uint32_t>(std::lround(f * kLoopSamples / cycles));
  const std::uint32_t attack = static_cast<std::uint32_t>(kAttack * rate);
  const std::size_t length = attack + kLoopSamples + 64;  // guard samples past the loop for interpolation

  std::vector<double> table(kLoopSamples);
  for (std::uint32_t i = 0; i < kLoopSamples; ++i) table[i] = std::sin(2 * kPi * i / kLoopSamples);

  // Partials as whole cycle counts per loop: the main reed's harmonics at
  // h * cycles, the octave reed's at h * (2 * cycles + 1).
  struct Partial {
    std::uint64_t cyclesPerLoop;
    double amplitude;
    std::uint64_t offset;  // starting phase, in table steps
    int harmonic;
  };
  // Unrelated starting phases, so the reed pairs' beats do not line up into
  // one swell a second.
  Noise phases(0x4A4D5000u + static_cast<std::uint64_t>(key));
  auto randomOffset = [&] { return static_cast<std::uint64_t>((phases.next() + 1.0) * 0.5 * (kLoopSamples - 1)); };
  std::vector<Partial> partials;
  const double nyquistShare = 0.42 * rate;
  for (int h = 1; h * f < nyquistShare && h <= 60; ++h)
    partials.push_back({static_cast<std::uint64_t>(h) * cycles, reedAmplitude(h, f),
                        randomOffset(), h});
  for (int h = 1; h * 2 * f < nyquistShare && h <= 30; ++h)
    partials.push_back({static_cast<std::uint64_t>(h) * (2 * cycles + 1), kOctaveReed * reedAmplitude(h, 2 * f),
                        randomOffset(), h});

  std::vector<double> out(length, 0.0);
  for (const Partial& p : partials) {
    // Higher harmonics speak a little later as the reed's swing grows.
    double rise = 0.035 * (1.0 + 0.025 * p.harmonic);
    for (std::size_t i = 0; i < length; ++i) {
      double t = static_cast<double>(i) / rate;
      double envelope = i >= attack ? 1.0 : std::min(1.0, 0.5 - 0.5 * std::cos(kPi * std::min(1.0, t / rise)));
      out[i] += envelope * p.amplitude * table[(p.offset + p.cyclesPerLoop * i) % kLoopSamples];
    }
  }
  // The puff of air as the bellows open the pallet; gone before the loop.
  Noise noise(0x4A4D0000u + static_cast<std::uint64_t>(key));
  BandPass air(2500, 3000, rate);
  double level = 0;
  for (double x : out) level = std::max(level, std::fabs(x));
  for (std::uint32_t i = 0; i < attack; ++i) {
    double t = static_cast<double>(i) / rate;
    // At once as the pallet opens, dying away before the loop.
    double shape = (1.0 - std::exp(-t / 0.0005)) * std::exp(-t / 0.03) * 0.5 * (1.0 + std::cos(kPi * t / kAttack));
    out[i] += 0.15 * level * shape * air.process(noise.next()) * 3.0;
  }
  HarmoniumWave result;
  result.wave = toWave("Harmonium " + std::to_string(key), out, 0.7, rate);
  result.loop = {attack, kLoopSamples};
  return result;
}

}  // namespace

DlsCollection harmoniumBank() {
  DlsCollection bank;
  bank.name = "Harmonium";
  std::vector<DlsRegion> regions;
  for (int root = kHarmoniumLowRoot; root <= kHarmoniumHighRoot; root += 3) {
    HarmoniumWave w = reed(root);
    DlsRegion r;
    r.lowKey = static_cast<std::uint16_t>(root == kHarmoniumLowRoot ? 0 : root - 1);
    r.highKey = static_cast<std::uint16_t>(root + 3 > kHarmoniumHighRoot ? 127 : root + 1);
    r.rootKey = static_cast<std::uint16_t>(root);
    r.wave = static_cast<std::uint32_t>(bank.waves.size());
    r.looped = true;
    r.loop = w.loop;
    regions.push_back(r);
    bank.waves.push_back(std::move(w.wave));
  }
  addInstrument(bank, "Harmonium", kHarmoniumProgram, std::move(regions));
  return bank;
}

}  // namespace vela_banks
