// The built sound banks as FluidSynth plays them: each loads and has its
// instrument at bank 108/0 and the patch table's program; every key sounds,
// starts at once and ends in its time; and the sounds have the measured
// properties of the instruments they model.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "bank_render.h"
#include "banks.h"
#include "dls_writer.h"
#include "instruments/midi_patch.h"
#include "spectrum.h"

namespace vela_test {
namespace {

using vela_banks::TablaSound;

constexpr double kSilence = 1e-4;     // RMS of a rendered stretch we call silent
constexpr double kOnsetLimit = 0.005;  // seconds from note-on to sound

// The sound bank and program of every patch of the player's table.
TEST(SoundBanks, EveryPatchFindsItsInstrumentInItsBank) {
  TWPatchTable table;
  TWPatchTable::addDefaults(table);
  ASSERT_EQ(table.entries(), 5u);
  for (const char* name : {"Tanpura (low range)", "Tanpura (mid range)", "Tanpura (high range)", "Tabla", "Harmonium"}) {
    SCOPED_TRACE(name);
    TWMIDIPatch* patch = table.findPatchByName(name);
    ASSERT_NE(patch, nullptr);
    BankRenderer renderer(patch->soundBank.data());
    ASSERT_TRUE(renderer.loaded());
    ASSERT_EQ(patch->bankMsb, 108);
    ASSERT_EQ(patch->bankLsb, 0);
    EXPECT_TRUE(renderer.select(patch->program));
    EXPECT_GT(rms(renderer.render(60, 0.2), 0, 0.2), kSilence);
  }
}

// Every key 0-127 of every bank sounds within 5 ms of its note-on.
TEST(SoundBanks, EveryKeySoundsAtOnce) {
  const struct {
    const char* file;
    int program;
  } banks[] = {{"Tabla.dls", 0}, {"Tanpura-low.dls", 21}, {"Tanpura-mid.dls", 22}, {"Tanpura-high.dls", 23},
               {"Harmonium.dls", 70}};
  for (const auto& bank : banks) {
    BankRenderer renderer(bank.file);
    ASSERT_TRUE(renderer.loaded()) << bank.file;
    ASSERT_TRUE(renderer.select(bank.program)) << bank.file;
    for (int key = 0; key < 128; ++key) {
      SCOPED_TRACE(std::string(bank.file) + " key " + std::to_string(key));
      std::vector<float> sound = renderer.render(key, 0.1);
      EXPECT_GT(rms(sound, 0, 0.1), kSilence);
      EXPECT_LE(onsetSeconds(sound), kOnsetLimit);
    }
  }
}

TEST(TablaBank, EveryKeyEndsInItsSoundsTime) {
  BankRenderer renderer("Tabla.dls");
  ASSERT_TRUE(renderer.loaded() && renderer.select(0));
  for (int key = 0; key < 128; ++key) {
    const TablaSound& sound = vela_banks::tablaSoundForKey(key);
    SCOPED_TRACE(std::string(sound.name) + " at key " + std::to_string(key));
    std::vector<float> out = renderer.render(key, sound.seconds + 0.3);
    EXPECT_LE(endSeconds(out), sound.seconds + 0.005);
    EXPECT_LT(rms(out, sound.seconds + 0.01, sound.seconds + 0.3), kSilence);
    if (sound.ringing) {
      // A ringing stroke still rings a third of a second in.
      EXPECT_GT(rms(out, 0.3, 0.4), kSilence * 10);
    } else {
      EXPECT_LE(endSeconds(out), 0.150);
    }
  }
}

// The bundled Tabla base's keys are its named sounds.
TEST(TablaBank, NamedKeysPlayTheirOwnSounds) {
  const struct {
    int key;
    const char* name;
  } keys[] = {{60, "Na"}, {61, "Ta"}, {62, "Tin"}, {63, "Tun"}, {64, "Te"}, {65, "Ti"}, {66, "Ra"},  {67, "Re"},
              {68, "Tak"}, {69, "Di"}, {36, "Ge"}, {37, "Ghe"}, {38, "Ka"}, {39, "Ke"}, {40, "Kat"}};
  for (const auto& k : keys) EXPECT_STREQ(vela_banks::tablaSoundForKey(k.key).name, k.name);
  // Keys between and beyond keep to their drum.
  EXPECT_STREQ(vela_banks::tablaSoundForKey(0).name, "Ge");
  EXPECT_STREQ(vela_banks::tablaSoundForKey(47).name, "Kat");
  EXPECT_STREQ(vela_banks::tablaSoundForKey(48).name, "Na");
  EXPECT_STREQ(vela_banks::tablaSoundForKey(127).name, "Di");
}

// The key map strikes the open ta as players do: Ta sounds as Na.
TEST(TablaBank, TaSoundsAsNa) {
  BankRenderer renderer("Tabla.dls");
  ASSERT_TRUE(renderer.loaded() && renderer.select(0));
  // The first note after the program change starts a little differently;
  // compare two later ones.
  renderer.render(60, 0.1);
  std::vector<float> na = renderer.render(60, 1.3);
  EXPECT_GT(rms(na, 0, 0.5), kSilence);
  std::vector<float> ta = renderer.render(61, 1.3);
  ASSERT_EQ(ta.size(), na.size());
  std::vector<float> difference(na.size());
  for (std::size_t i = 0; i < na.size(); ++i) difference[i] = ta[i] - na[i];
  EXPECT_LT(rms(difference, 0, 1.3), 0.01 * rms(na, 0, 1.3));
}

TEST(TablaBank, DayanRingsAtCSharpWithHarmonicOvertones) {
  BankRenderer renderer("Tabla.dls");
  ASSERT_TRUE(renderer.loaded() && renderer.select(0));
  const double cSharp = 440.0 * std::pow(2.0, (61 - 69) / 12.0);
  for (const TablaSound& sound : vela_banks::tablaSounds()) {
    if (!sound.dayan || !sound.ringing) continue;
    SCOPED_TRACE(sound.name);
    std::vector<float> out = renderer.render(sound.key, 0.6);
    Stretch ring{out, 0.01, 0.41};
    double strongest = strongestHz(ring, 100, 2000);
    EXPECT_NEAR(cents(strongest, cSharp), 0.0, 10.0) << strongest << " Hz";
    double fundamental = magnitudeAt(ring, strongest);
    for (int k = 2; k <= 5; ++k) {
      // A partial near k times the pitch: within 40 dB of the fundamental and
      // standing 10 dB over the spectrum half-way to its neighbours.
      double partial = strongestNear(ring, k * cSharp, 0.02);
      double between = std::max(magnitudeAt(ring, (k - 0.5) * cSharp), magnitudeAt(ring, (k + 0.5) * cSharp));
      EXPECT_GT(decibels(partial / fundamental), -40.0) << "partial " << k;
      EXPECT_GT(decibels(partial / between), 10.0) << "partial " << k;
    }
  }
}

// Na rings with bright overtones, Tun nearly alone, Tin between; Tun rings
// longest.
TEST(TablaBank, NaTinTunDifferInModesAndRing) {
  BankRenderer renderer("Tabla.dls");
  ASSERT_TRUE(renderer.loaded() && renderer.select(0));
  const double cSharp = 440.0 * std::pow(2.0, (61 - 69) / 12.0);
  auto overtoneShare = [&](int key) {
    std::vector<float> out = renderer.render(key, 0.5);
    Stretch s{out, 0.01, 0.41};
    double upper = 0;
    for (int k = 2; k <= 5; ++k) upper += strongestNear(s, k * cSharp, 0.02);
    return upper / magnitudeAt(s, cSharp);
  };
  EXPECT_GT(overtoneShare(60), overtoneShare(62));
  EXPECT_GT(overtoneShare(62), overtoneShare(63));
  auto ringAt = [&](int key, double t) { return rms(renderer.render(key, t + 0.1), t, t + 0.1); };
  EXPECT_GT(ringAt(63, 1.0), ringAt(62, 1.0));
  EXPECT_GT(ringAt(62, 1.0), ringAt(60, 1.0));
}

TEST(TablaBank, BayanOpenStrokesAreLowAndRiseInPitch) {
  BankRenderer renderer("Tabla.dls");
  ASSERT_TRUE(renderer.loaded() && renderer.select(0));
  for (int key : {36, 37}) {
    SCOPED_TRACE(key);
    std::vector<float> out = renderer.render(key, 0.8);
    double whole = strongestHz({out, 0.0, 0.6}, 40, 600);
    double early = strongestHz({out, 0.0, 0.15}, 40, 300);
    double late = strongestHz({out, 0.3, 0.6}, 40, 300);
    EXPECT_LT(whole, 150.0);
    EXPECT_LT(late, 150.0);
    EXPECT_GT(cents(late, early), 50.0) << early << " Hz to " << late << " Hz";
  }
}

// The tanpura's partials above the tenth harmonic (the jawari's) stand within
// 15 dB of its strongest partial, and the note lasts seconds.
TEST(TanpuraBanks, JawariKeepsStrongHighPartials) {
  for (const vela_banks::TanpuraRange& range : vela_banks::tanpuraRanges()) {
    BankRenderer renderer(range.file);
    ASSERT_TRUE(renderer.loaded() && renderer.select(range.program));
    for (int key : {range.lowRoot + 3, range.lowRoot + 10, range.highRoot - 4}) {
      SCOPED_TRACE(std::string(range.file) + " key " + std::to_string(key));
      const double f = 440.0 * std::pow(2.0, (key - 69) / 12.0);
      std::vector<float> out = renderer.render(key, 0.8);
      Stretch s{out, 0.2, 0.7};
      double strongest = 0, strongestHigh = 0;
      for (int k = 1; k * f < 8000 && k <= 40; ++k) {
        double m = strongestNear(s, k * f, 0.004);
        strongest = std::max(strongest, m);
        if (k > 10) strongestHigh = std::max(strongestHigh, m);
      }
      EXPECT_GT(decibels(strongestHigh / strongest), -15.0);
    }
  }
}

// Each key ends within the wave's five seconds, stretched by the region's
// transposition (a key below its wave's root plays it slower).
TEST(TanpuraBanks, NotesLastSecondsAndEnd) {
  for (const vela_banks::TanpuraRange& range : vela_banks::tanpuraRanges()) {
    BankRenderer renderer(range.file);
    ASSERT_TRUE(renderer.loaded() && renderer.select(range.program));
    for (int key = range.lowRoot - 3; key <= range.highRoot + 3; key += 2) {
      SCOPED_TRACE(std::string(range.file) + " key " + std::to_string(key));
      int root = std::clamp(range.lowRoot + (key - range.lowRoot + 1) / 3 * 3, range.lowRoot, range.highRoot);
      double seconds = vela_banks::kTanpuraSeconds * std::pow(2.0, (root - key) / 12.0);
      std::vector<float> out = renderer.render(key, seconds + 0.3);
      EXPECT_GT(rms(out, 2.0, 2.5), kSilence * 10);
      EXPECT_LE(endSeconds(out), seconds + 0.01);
    }
  }
}

TEST(HarmoniumBank, HoldsItsLevelWhileHeldAndStopsOnRelease) {
  BankRenderer renderer("Harmonium.dls");
  ASSERT_TRUE(renderer.loaded() && renderer.select(70));
  for (int key = vela_banks::kHarmoniumLowRoot; key <= vela_banks::kHarmoniumHighRoot; key += 5) {
    SCOPED_TRACE(key);
    std::vector<float> out = renderer.render(key, 3.3, 3.0);
    // Levels over quarter seconds: the reeds' one-per-second beat is the
    // tone's shimmer, not a change of level.
    double lowest = 1e9, highest = 0;
    for (double t = 0.25; t < 2.9; t += 0.25) {
      double level = rms(out, t, t + 0.25);
      lowest = std::min(lowest, level);
      highest = std::max(highest, level);
    }
    EXPECT_GT(lowest, kSilence * 10);
    EXPECT_LT(decibels(highest / lowest), 2.0);
    EXPECT_LT(rms(out, 3.1, 3.3), kSilence);
  }
}

// The wave's sample rate puts the looped reed on pitch.
TEST(HarmoniumBank, ReedIsOnPitch) {
  BankRenderer renderer("Harmonium.dls");
  ASSERT_TRUE(renderer.loaded() && renderer.select(70));
  for (int key : {48, 57, 60, 72, 83}) {
    SCOPED_TRACE(key);
    const double f = 440.0 * std::pow(2.0, (key - 69) / 12.0);
    std::vector<float> out = renderer.render(key, 1.5);
    EXPECT_NEAR(cents(strongestHz({out, 0.5, 1.5}, f * 0.9, f * 1.1), f), 0.0, 5.0);
  }
}

// What the build installed is what the generator writes now, and writing is
// deterministic.
TEST(SoundBanks, BuiltFilesAreTheGeneratorsBytes) {
  for (const vela_banks::BankFile& file : vela_banks::bankFiles()) {
    if (file.fileName != "Tabla.dls" && file.fileName != "Harmonium.dls") continue;
    SCOPED_TRACE(file.fileName);
    std::string first = vela_banks::writeDls(file.build());
    EXPECT_EQ(first, vela_banks::writeDls(file.build()));
    std::ifstream in(builtBank(file.fileName), std::ios::binary);
    std::string built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(built == first);
  }
}

}  // namespace
}  // namespace vela_test
