// Writes the seed corpora of composition_fuzz, stream_fuzz, preferences_fuzz
// and legacy_base_fuzz: compositions whose tracks play copies of the bundled
// bases (with items pasted from the base, a cycle nesting another, a
// practice part), small object streams of the library collections (members,
// back references, dictionaries), preferences files of every tag the reader
// branches on, and the libraries of the bundled bases as files of the
// previous generation. Seeds that reach deep into the readers let the
// fuzzers mutate real structure instead of discovering it byte by byte.
//
//   write_fuzz_seeds <composition-dir> <stream-dir> <preferences-dir> <legacy-dir> <base.vnb>...
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "compose/composition.h"
#include "compose/composition_file.h"
#include "compose/instrument_track.h"
#include "host/class_registry.h"
#include "settings/preferences.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/swar_manager.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_sequence.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"
#include "instruments/midi_patch.h"
#include "platform/rw_collectable_string.h"
#include "platform/rw_collections.h"
#include "platform/rw_stream.h"

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// A track per base, the first items of each base pasted into the track's own
// library and played by a cycle that nests a second one.
std::unique_ptr<TWComposition> fullComposition(TWComponentsMgr& bases, const TWCompositionServices& services) {
  auto composition = std::make_unique<TWComposition>(services);
  composition->setName("Seed");
  composition->setTempo(LMFraction(96));
  composition->setLoop(2, LMFraction(1), LMFraction(5));
  for (std::size_t i = 0; i < bases.baseCount(); ++i) {
    TWInstrument* base = bases.baseAt(i);
    composition->addTrack(base->name(), static_cast<std::uint16_t>(i), "", 0, 1, 90, 0);
    TWInstrumentTrack* track = composition->track(static_cast<std::int64_t>(composition->trackCount()) - 1);
    if (track == nullptr || track->instrument() == nullptr || track->arrangement() == nullptr) continue;
    TWFactory* own = track->instrument()->library();
    TWFactory* from = base->library();
    if (own == nullptr || from == nullptr || own->firstRootFolder() == nullptr) continue;
    TWRhythmicItem* pasted[2] = {nullptr, nullptr};
    std::size_t count = 0;
    for (TWRhythmicItem* item : from->ownedItems()) {
      if (count == 2) break;
      if (item->isSequence()) continue;
      pasted[count] = own->pasteItem(item, own->firstRootFolder(), item->itemName());
      if (pasted[count] != nullptr) ++count;
    }
    if (count == 0) continue;
    TWFolder* folder = own->addSubFolder("Seed", own->firstRootFolder());
    if (folder == nullptr) continue;
    TWRhythmicCycle* inner = own->newRhythmicCycle("Inner", "", folder, LMFraction(1), LMFraction(4), LMFraction(4),
                                                   LMFraction(4));
    TWRhythmicCycle* outer = own->newRhythmicCycle("Outer", "", folder, LMFraction(1), LMFraction(8), LMFraction(8),
                                                   LMFraction(8));
    if (inner == nullptr || outer == nullptr) continue;
    for (std::size_t cell = 0; cell < 4; ++cell)
      inner->replaceCells(pasted[cell % count], cell, cell, LMFraction(), LMFraction());
    outer->replaceCells(inner, 0, 3, LMFraction(), LMFraction());
    outer->replaceCells(pasted[0], 4, 7, LMFraction(), LMFraction());
    track->arrangement()->replaceCells(outer, 0, 0, LMFraction(), LMFraction());
  }
  return composition;
}

std::string streamOf(const RWCollectable& object) {
  std::ostringstream bytes;
  RWpostream out(bytes);
  out << &object;
  return bytes.str();
}

// The preferences file as saved, with its tag replaced: the same bytes read
// with every branch of the reader.
bool writePreferencesSeeds(const std::string& directory) {
  TWPreferences defaults;
  TWPreferences changed;
  changed.baseVelocity = 77;
  changed.audioDevice = RWCollectableString("Device");
  changed.autoLoadBases = RWCollectableString("Tabla.vnb;;Tanpura.vnb");
  bool ok = true;
  int n = 0;
  for (const TWPreferences* preferences : {&changed, &defaults}) {
    std::ostringstream bytes;
    RWpostream out(bytes);
    preferences->saveValues(out);
    const std::string saved = bytes.str();
    const std::string tag = TWPreferences::kVersionTag;
    for (const char* older : {"VN309", "VN308", "VN307", "VN306", "VN305", "VN310"}) {
      std::string seed = saved;
      std::size_t at = seed.find(tag);
      if (at != std::string::npos) seed.replace(at, tag.size(), older);
      ok &= writeFile(directory + "/" + older + "-" + std::to_string(n) + ".dat", seed);
    }
    ++n;
  }
  return ok;
}

// Each library of the bundled bases as a file of the previous generation:
// the tag, then the container in place. The first byte is the harness's
// choice of extension: 0 for ".TWB" (the rhythmic layout), 3 for ".lib".
bool writeLegacySeeds(const std::string& directory, TWComponentsMgr& bases) {
  bool ok = true;
  for (std::size_t i = 0; i < bases.baseCount(); ++i) {
    TWInstrument* base = bases.baseAt(i);
    for (std::size_t k = 0; k < base->libraryCount(); ++k) {
      TWFactory* library = base->libraryAt(k);
      for (const char* tag : {"VN309", "VN299"}) {
        std::ostringstream bytes;
        RWpostream out(bytes);
        RWCollectableString(tag).recursiveSaveOn(out);
        library->writeContainer(out);
        const char extension = base->isRhythmic() ? 0 : 3;
        ok &= writeFile(directory + "/" + base->name().str() + "-" + std::to_string(k) + "-" + tag + ".old",
                        std::string(1, extension) + bytes.str());
      }
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <composition-dir> <stream-dir> <preferences-dir> <legacy-dir> <base.vnb>...\n",
                 argv[0]);
    return 2;
  }
  registerPersistentClasses();
  const std::string compositions = argv[1];
  const std::string streams = argv[2];
  const std::string preferencesSeeds = argv[3];
  const std::string legacySeeds = argv[4];
  TWPreferences preferences;
  TWSwarManager notes;
  TWStrokesManager strokes(&notes);
  TWComponentsMgr bases(preferences, notes, strokes);
  for (int i = 5; i < argc; ++i)
    if (bases.loadBase(argv[i]) == nullptr) std::fprintf(stderr, "%s: not loaded\n", argv[i]);
  TWPatchTable patches;
  TWPatchTable::addDefaults(patches);
  TWCompositionServices services;
  services.preferences = &preferences;
  services.bases = &bases;
  services.patches = &patches;
  services.notes = &notes;
  services.strokes = &strokes;

  bool ok = true;
  std::unique_ptr<TWComposition> full = fullComposition(bases, services);
  const std::string fullBytes = compositionBytes(*full);
  ok &= writeFile(compositions + "/full.vnc", fullBytes);
  TWComposition empty(services);
  ok &= writeFile(compositions + "/empty.vnc", compositionBytes(empty));
  full->setPracticePart(true);
  full->setTempoIndex(3);
  ok &= writeFile(compositions + "/practice.vnp", compositionBytes(*full));

  // The streams: the composition, then the collections with shared members.
  ok &= writeFile(streams + "/composition.bin", fullBytes);
  RWCollectableString shared("shared");
  RWCollectableInt number(7);
  RWOrdered ordered;
  ordered.append(&shared);
  ordered.append(&number);
  ordered.append(&shared);
  ordered.append(nullptr);
  ok &= writeFile(streams + "/ordered.bin", streamOf(ordered));
  RWSet set;
  set.insert(&shared);
  set.insert(&number);
  RWOrdered nested;
  nested.append(&set);
  nested.append(&ordered);
  ok &= writeFile(streams + "/nested.bin", streamOf(nested));
  RWHashDictionary dictionary;
  dictionary.insertKeyAndValue(&shared, &number);
  ok &= writeFile(streams + "/dictionary.bin", streamOf(dictionary));
  ok &= writePreferencesSeeds(preferencesSeeds);
  ok &= writeLegacySeeds(legacySeeds, bases);
  if (!ok) std::fprintf(stderr, "could not write every seed\n");
  return ok ? 0 : 1;
}
