// libFuzzer harness for the practice parts: any bytes in "Part1.vnp" go
// through the compositions manager's practice-part load. A part that loads
// must be saved back (when its three tracks are arranged) and load again;
// one that does not gets the bundled part in its place, or a stand-in that
// is never saved over the file.
// Nothing may crash, trip a sanitizer or leak.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "host/class_registry.h"
#include "settings/preferences.h"
#include "library/components_mgr.h"
#include "library/swar_manager.h"
#include "model/strokes_manager.h"
#include "instruments/midi_patch.h"
#include "platform/native_path.h"

namespace {

const bool kRegistered = (registerPersistentClasses(), true);

const std::string& workDirectory() {
  static const std::string directory = [] {
    std::filesystem::path made = std::filesystem::temp_directory_path() / ("vela-fuzz-practice-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    return made.string();
  }();
  return directory;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kRegistered;
  static TWPatchTable* patches = [] {
    auto* table = new TWPatchTable;
    TWPatchTable::addDefaults(*table);
    return table;
  }();
  const std::string& directory = workDirectory();
  const std::string path = joinPath(directory, TWCompositionsMgr::practicePartFile(1));
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << input;
  }
  TWPreferences settings;
  settings.setDirectories(directory);
  TWSwarManager notes;
  TWStrokesManager strokes(&notes);
  TWComponentsMgr bases(settings, notes, strokes);
  TWCompositionServices services;
  services.preferences = &settings;
  services.bases = &bases;
  services.patches = patches;
  services.notes = &notes;
  services.strokes = &strokes;
  auto compositions = std::make_unique<TWCompositionsMgr>(bases, services);
  using Load = TWCompositionsMgr::TWPracticePartLoad;
  const Load load = compositions->loadPracticePart(1, directory);
  const TWComposition* part = compositions->composition(1);
  if (part == nullptr || !part->practicePart()) __builtin_trap();
  if (load == Load::standIn) {
    // The stand-in must not replace the file it stands in for.
    if (!part->path().empty() || !compositions->savePracticeParts() || slurp(path) != input) __builtin_trap();
    return 0;
  }
  // The bundled part took the damaged file's path on purpose: shut-down
  // writes it there, so there is nothing of the input left to keep.
  if (load == Load::bundled) return 0;
  if (compositions->savePracticeParts()) {
    if (compositions->loadPracticePart(1, directory) != Load::read) __builtin_trap();
  } else if (slurp(path) != input) {
    __builtin_trap();  // a part that cannot be saved leaves the file as it was
  }
  return 0;
}
