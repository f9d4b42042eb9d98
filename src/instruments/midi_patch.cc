/*
 * Keeps a table of patches keyed by name and answers lookups by name or by bank and program.
 * registerPatch copies a plain entry into a heap object that serves the dictionary as both key and
 * value, so a patch's name must not change while it is in the table. Lookups that cannot use the
 * key walk the pairs and take the first match.
 */
#include "instruments/midi_patch.h"

#include <memory>

int TWMIDIPatch::compareTo(const RWCollectable* other) const {
  const auto* patch = dynamic_cast<const TWMIDIPatch*>(other);
  if (patch == nullptr) return RWCollectable::compareTo(other);
  return name.compareTo(&patch->name);
}

bool TWMIDIPatch::isEqual(const RWCollectable* other) const {
  const auto* patch = dynamic_cast<const TWMIDIPatch*>(other);
  return patch != nullptr && patch->name == name;
}

// registerPatch releases its patches into the dictionary, so they have to be destroyed here.
TWPatchTable::~TWPatchTable() { patches_.clearAndDestroy(); }

void TWPatchTable::addDefaults(TWPatchTable& table) {
  // Columns follow TWPatchEntry: the mid tanpura has bank 108/0, program 22, General MIDI program
  // 41, three false flags, saKey 6 and mainOctave 0.
  static const TWPatchEntry kDefaults[] = {
      {"Tanpura (low range)", 108, 0, 21, 40, false, false, false, 1, 0, "Tanpura-low.dls"},
      {"Tanpura (mid range)", 108, 0, 22, 41, false, false, false, 6, 0, "Tanpura-mid.dls"},
      {"Tanpura (high range)", 108, 0, 23, 42, false, false, false, 1, 0, "Tanpura-high.dls"},
      {"Tabla", 108, 0, 0, 36, true, false, false, 1, 0, "Tabla.dls"},
      {"Harmonium", 108, 0, 70, 17, false, false, false, 0, 0, "Harmonium.dls"},
  };
  // The result is ignored: a name already in the table keeps its present entry.
  for (const TWPatchEntry& entry : kDefaults) table.registerPatch(entry);
}

TWMIDIPatch* TWPatchTable::registerPatch(const TWPatchEntry& entry) {
  auto patch = std::make_unique<TWMIDIPatch>();
  patch->name = RWCollectableString(entry.name ? entry.name : "");
  patch->bankMsb = entry.bankMsb;
  patch->bankLsb = entry.bankLsb;
  patch->program = entry.program;
  patch->gmProgram = entry.gmProgram;
  patch->rhythmic = entry.rhythmic;
  patch->unavailable = entry.unavailable;
  patch->reservedFlag = entry.reservedFlag;
  patch->saKey = entry.saKey;
  patch->mainOctave = entry.mainOctave;
  patch->soundBank = RWCollectableString(entry.soundBank ? entry.soundBank : "");
  // The patch is its own key: it hashes and compares by name.
  if (patches_.insertKeyAndValue(patch.get(), patch.get()) == nullptr) return nullptr;
  // Ownership passes to the table only after the insertion succeeded; a refused duplicate is freed
  // by the unique_ptr.
  return patch.release();
}

TWMIDIPatch* TWPatchTable::findPatchByName(const RWCString& name) const {
  // A throwaway key needs only its name set, because hash and equality read nothing else.
  TWMIDIPatch key;
  key.name = RWCollectableString(name);
  if (auto* exact = static_cast<TWMIDIPatch*>(patches_.findValue(&key))) return exact;
  // Every name contains the empty string, so the search below would return the first entry.
  if (name.isNull()) return nullptr;
  for (const auto& [member, value] : patches_.pairs()) {
    auto* patch = static_cast<TWMIDIPatch*>(value);
    // With the default table "Tanpura" has no exact match and gives "Tanpura (low range)", the
    // first registered.
    if (patch->name.contains(name.view())) return patch;
  }
  return nullptr;
}

TWMIDIPatch* TWPatchTable::findPatch(std::uint16_t bankMsb, std::uint16_t bankLsb, std::uint16_t program) const {
  for (const auto& [member, value] : patches_.pairs()) {
    auto* patch = static_cast<TWMIDIPatch*>(value);
    // registerPatch does not keep these numbers unique, so an earlier entry hides a later one with
    // the same three.
    if (patch->bankMsb == bankMsb && patch->bankLsb == bankLsb && patch->program == program) return patch;
  }
  return nullptr;
}

std::string TWPatchTable::names(const std::string& separator) const {
  std::string text;
  for (const auto& [member, value] : patches_.pairs()) {
    text += static_cast<TWMIDIPatch*>(value)->name.str();
    text += separator;
  }
  return text;
}
