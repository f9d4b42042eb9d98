// The tabla: the dayan's ringing strokes as the near-harmonic modes of its
// loaded membrane, its damped strokes as short filtered noise, the bayan's
// open strokes as a low resonance whose pitch rises as the wrist presses the
// head, and its closed slaps.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "banks.h"
#include "dsp.h"

namespace vela_banks {
namespace {

constexpr double kRate = 44100;
constexpr int kNaKey = 60, kTaKey = 61;

// One ringing mode: multiple of the drum's pitch, amplitude, decay time
// constant in seconds.
struct Mode {
  double ratio, amplitude, tau;
};

// A ringing dayan stroke: the modes at the dayan's pitch, a click of struck
// skin (band-passed noise, `clickLevel`, centred at `clickHz`), and a fade
// over the last fifth of the wave.
std::vector<double> ringingStroke(const std::vector<Mode>& modes, double seconds, double clickLevel, double clickHz,
                                  std::uint64_t seed) {
  const double f0 = keyFrequency(kDayanKey);
  std::vector<double> out(static_cast<std::size_t>(seconds * kRate));
  Noise noise(seed);
  BandPass click(clickHz, clickHz * 0.8, kRate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double x = 0;
    for (const Mode& m : modes) x += m.amplitude * std::exp(-t / m.tau) * std::sin(2 * kPi * m.ratio * f0 * t);
    x += clickLevel * std::exp(-t / 0.006) * click.process(noise.next()) * 4.0;
    out[i] = x;
  }
  fadeOut(out, seconds * 0.2, kRate);
  return out;
}

// A damped stroke: noise through a band-pass (centre, bandwidth) under a
// fast decay `tau`, with a short thump at `thumpHz`; gone by `seconds`.
std::vector<double> dampedStroke(double centre, double bandwidth, double tau, double thumpHz, double thumpLevel,
                                 double seconds, std::uint64_t seed) {
  std::vector<double> out(static_cast<std::size_t>(seconds * kRate));
  Noise noise(seed);
  BandPass band(centre, bandwidth, kRate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double attack = 1.0 - std::exp(-t / 0.0005);
    out[i] = attack * (std::exp(-t / tau) * band.process(noise.next()) * 3.0 +
                       thumpLevel * std::exp(-t / (tau * 1.5)) * std::sin(2 * kPi * thumpHz * t));
  }
  fadeOut(out, seconds * 0.4, kRate);
  return out;
}

// An open bayan stroke: three near-harmonic modes over a pitch that glides
// from `startHz` up to `endHz` with time constant `glide`, and the thud of
// the palm (low-passed noise).
std::vector<double> openBayan(double startHz, double endHz, double glide, double tau, double seconds,
                              std::uint64_t seed) {
  std::vector<double> out(static_cast<std::size_t>(seconds * kRate));
  Noise noise(seed);
  LowPass thud(400, kRate);
  const Mode modes[] = {{1.0, 1.0, tau}, {2.0, 0.30, tau * 0.5}, {3.0, 0.12, tau * 0.3}};
  double phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = endHz - (endHz - startHz) * std::exp(-t / glide);
    phase += 2 * kPi * f / kRate;
    double x = 0;
    for (const Mode& m : modes) x += m.amplitude * std::exp(-t / m.tau) * std::sin(m.ratio * phase);
    x += 0.6 * std::exp(-t / 0.015) * thud.process(noise.next()) * 6.0;
    out[i] = x * (1.0 - std::exp(-t / 0.001));
  }
  fadeOut(out, seconds * 0.25, kRate);
  return out;
}

std::vector<double> synthesize(const TablaSound& s) {
  std::uint64_t seed = 0x7AB1A000u + static_cast<std::uint64_t>(s.key);
  switch (s.key) {
    // Na: the rim (kinar) struck with the index finger and lifted, so the
    // membrane rings with its harmonic overtones strong and bright. Ta is
    // the same open stroke as players strike it, and plays this wave.
    case 60:
      return ringingStroke({{1, 1.0, 0.40}, {2, 0.75, 0.28}, {3, 0.55, 0.20}, {4, 0.40, 0.14}, {5, 0.30, 0.10},
                            {6, 0.12, 0.07}},
                           s.seconds, 0.35, 3500, seed);
    // Tin: the ring finger on the maidan; the fundamental rings long, the
    // upper modes are weaker.
    case 62:
      return ringingStroke({{1, 1.0, 0.60}, {2, 0.45, 0.32}, {3, 0.28, 0.20}, {4, 0.20, 0.14}, {5, 0.14, 0.10}},
                           s.seconds, 0.2, 2500, seed);
    // Tun: the index finger on the syahi, lifted: nearly the fundamental
    // alone, ringing longest.
    case 63:
      return ringingStroke({{1, 1.0, 0.90}, {2, 0.22, 0.35}, {3, 0.10, 0.22}, {4, 0.08, 0.18}, {5, 0.06, 0.14}},
                           s.seconds, 0.12, 1500, seed);
    // Di: Tin's spot struck with more fingers; it rings shorter.
    case 69:
      return ringingStroke({{1, 1.0, 0.30}, {2, 0.40, 0.18}, {3, 0.22, 0.12}, {4, 0.15, 0.09}, {5, 0.10, 0.07}},
                           s.seconds, 0.25, 2200, seed);
    // Damped dayan strokes: fingers stay on the syahi.
    case 64:  // Te: middle and ring fingers, dull
      return dampedStroke(1400, 1600, 0.018, keyFrequency(kDayanKey), 0.35, s.seconds, seed);
    case 65:  // Ti: brighter, the index finger
      return dampedStroke(3000, 2500, 0.012, keyFrequency(kDayanKey), 0.2, s.seconds, seed);
    case 66:  // Ra: the index finger flat
      return dampedStroke(2000, 2000, 0.015, keyFrequency(kDayanKey), 0.25, s.seconds, seed);
    case 67:  // Re: the palm's edge, duller
      return dampedStroke(1100, 1200, 0.020, keyFrequency(kDayanKey), 0.35, s.seconds, seed);
    case 68:  // Tak: a flat slap
      return dampedStroke(1800, 3500, 0.022, 600, 0.4, s.seconds, seed);
    // Bayan, open: Ge with the middle finger, Ghe with the pitch pressed up
    // further (the wrist sliding forward).
    case 36:
      return openBayan(82, 104, 0.12, 0.45, s.seconds, seed);
    case 37:
      return openBayan(78, 122, 0.30, 0.60, s.seconds, seed);
    // Bayan, closed: the flat hand slaps the head and stays on it.
    case 38:  // Ka
      return dampedStroke(350, 500, 0.022, 95, 0.8, s.seconds, seed);
    case 39:  // Ke: lighter
      return dampedStroke(600, 700, 0.016, 110, 0.5, s.seconds, seed);
    case 40:  // Kat: heavier, lower
      return dampedStroke(280, 400, 0.028, 85, 1.0, s.seconds, seed);
    default:
      std::abort();
  }
}

}  // namespace

const std::vector<TablaSound>& tablaSounds() {
  static const std::vector<TablaSound> sounds = {
      {36, "Ge", false, true, 1.5},  {37, "Ghe", false, true, 1.8}, {38, "Ka", false, false, 0.12},
      {39, "Ke", false, false, 0.11}, {40, "Kat", false, false, 0.14}, {60, "Na", true, true, 1.2},
      {61, "Ta", true, true, 1.2},   {62, "Tin", true, true, 1.6},  {63, "Tun", true, true, 2.2},
      {64, "Te", true, false, 0.12}, {65, "Ti", true, false, 0.10}, {66, "Ra", true, false, 0.11},
      {67, "Re", true, false, 0.12}, {68, "Tak", true, false, 0.13}, {69, "Di", true, true, 0.9},
  };
  return sounds;
}

const TablaSound& tablaSoundForKey(int key) {
  const TablaSound* best = nullptr;
  for (const TablaSound& s : tablaSounds()) {
    if (s.dayan != (key >= 48)) continue;
    if (!best || std::abs(s.key - key) < std::abs(best->key - key)) best = &s;
  }
  return *best;
}

DlsCollection tablaBank() {
  DlsCollection bank;
  bank.name = "Tabla";
  std::vector<std::uint32_t> waveOf(128);
  for (const TablaSound& s : tablaSounds()) {
    if (s.key == kTaKey) continue;
    waveOf[static_cast<std::size_t>(s.key)] = static_cast<std::uint32_t>(bank.waves.size());
    bank.waves.push_back(toWave(s.name, synthesize(s), s.dayan ? 0.8 : 0.9, static_cast<std::uint32_t>(kRate)));
  }
  waveOf[kTaKey] = waveOf[kNaKey];
  // Every key sounds, untransposed: its own region with itself as root.
  std::vector<DlsRegion> regions;
  for (int key = 0; key < 128; ++key) {
    DlsRegion r;
    r.lowKey = r.highKey = r.rootKey = static_cast<std::uint16_t>(key);
    r.wave = waveOf[static_cast<std::size_t>(tablaSoundForKey(key).key)];
    regions.push_back(r);
  }
  addInstrument(bank, "Tabla", 0, std::move(regions));
  return bank;
}

}  // namespace vela_banks
