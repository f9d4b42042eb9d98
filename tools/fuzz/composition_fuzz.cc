// Feeds arbitrary bytes to the composition file reader, with a small patch
// table and the managers its readers need: no input may crash it, trip a
// sanitizer, or hand back a composition that cannot be written again.
//
//   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELA_FUZZ=ON -DVELA_JAVA_TESTS=OFF
//   cmake --build build-fuzz --target composition_fuzz
//   build-fuzz/tools/fuzz/composition_fuzz corpus/
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "compose/composition_file.h"
#include "host/class_registry.h"
#include "settings/preferences.h"
#include "library/swar_manager.h"
#include "model/strokes_manager.h"
#include "instruments/midi_patch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (registerPersistentClasses(), true);
  (void)registered;
  static TWPatchTable* patches = [] {
    auto* table = new TWPatchTable;
    TWPatchTable::addDefaults(*table);
    return table;
  }();
  // Fresh managers per input: a read that fails may leave strays in them.
  TWPreferences preferences;
  TWSwarManager notes;
  TWStrokesManager strokes(&notes);
  TWCompositionServices services;
  services.preferences = &preferences;
  services.patches = patches;
  services.notes = &notes;
  services.strokes = &strokes;
  std::istringstream bytes(std::string(reinterpret_cast<const char*>(data), size));
  TWCompositionReadResult result = readComposition(bytes, services);
  if (result.composition != nullptr) {
    result.composition->equaliseTrackLengths();
    result.composition->assignAlternateChannels();
    compositionBytes(*result.composition);
  }
  return 0;
}
