// The five sound banks of the player's patch table, synthesized: the tabla,
// the tanpura in three ranges and the harmonium. docs/sound_banks.md
// describes each model and its parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dls_writer.h"

namespace vela_banks {

// Where each bank sits: every bank's instrument is written at MIDI bank
// 108/0 twice, once at the locale the format defines and once where
// FluidSynth finds it (see fluidSynthUlBank).
constexpr std::uint8_t kBankMsb = 108;
constexpr std::uint8_t kBankLsb = 0;

// The dayan's pitch: C sharp (the Tabla patch's saKey, 1) above middle C.
constexpr int kDayanKey = 61;

// One sound of the tabla: the key that plays it, its name, whether it rings,
// and how long its wave lasts in seconds (it is silent after that).
struct TablaSound {
  int key;
  const char* name;
  bool dayan;
  bool ringing;
  double seconds;
};
const std::vector<TablaSound>& tablaSounds();
// The named sound key `key` plays: itself when named, else the nearest named
// sound of the same drum (keys below 48 are the bayan's).
const TablaSound& tablaSoundForKey(int key);

// The tanpura ranges: the lowest and highest root key of the bank's waves.
struct TanpuraRange {
  const char* file;
  const char* name;
  std::uint8_t program;
  int lowRoot, highRoot;
  double decay;  // 1/s, of the fundamental
};
const std::vector<TanpuraRange>& tanpuraRanges();
constexpr double kTanpuraSeconds = 5.0;

// The harmonium's waves: roots from kHarmoniumLowRoot to kHarmoniumHighRoot.
constexpr int kHarmoniumLowRoot = 36;
constexpr int kHarmoniumHighRoot = 96;
constexpr std::uint8_t kHarmoniumProgram = 70;

DlsCollection tablaBank();
DlsCollection tanpuraBank(const TanpuraRange& range);
DlsCollection harmoniumBank();

// Every bank file of the patch table, by file name.
struct BankFile {
  std::string fileName;
  std::function<DlsCollection()> build;
};
std::vector<BankFile> bankFiles();

// The instrument at both locales (see kBankMsb).
void addInstrument(DlsCollection& collection, const std::string& name, std::uint8_t program,
                   std::vector<DlsRegion> regions);

}  // namespace vela_banks
