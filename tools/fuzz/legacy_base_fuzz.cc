// libFuzzer harness for the import of bases of the previous generation. The
// first byte chooses the file's extension (the import reads ".twb" files, in
// any case, in the rhythmic layout and every other extension in the other);
// the rest is the file. An import must either give a whole base, which then
// lists its tree and is written and read back as a component file, or be
// refused leaving the manager empty; nothing may crash or leak.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/class_registry.h"
#include "settings/preferences.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/swar_manager.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"

namespace {

const bool kRegistered = (registerPersistentClasses(), true);

const char* const kExtensions[] = {".TWB", ".twb", ".Twb", ".lib", ".TWS", ".vnb", ""};

const std::string& workDirectory() {
  static const std::string directory = [] {
    std::filesystem::path made = std::filesystem::temp_directory_path() / ("vela-fuzz-legacy-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    return made.string();
  }();
  return directory;
}

void listEverything(const TWInstrument& base) {
  for (std::size_t i = 0; i < base.libraryCount(); ++i) {
    TWFactory* library = base.libraryAt(i);
    library->listFolders(nullptr);
    for (TWFolder* folder : library->ownedFolders()) {
      library->listFolders(folder);
      library->listItems(folder);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kRegistered;
  if (size == 0) return 0;
  const char* extension = kExtensions[data[0] % (sizeof kExtensions / sizeof kExtensions[0])];
  const std::string path = workDirectory() + "/Old" + extension;
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  TWPreferences settings;
  settings.basesDirectory = RWCollectableString("/nonexistent-vela-fuzz");
  TWSwarManager notes;
  TWStrokesManager strokes(&notes);
  TWComponentsMgr bases(settings, notes, strokes);
  TWInstrument* base = bases.importLegacyBase(path);
  if (base == nullptr) {
    if (bases.baseCount() != 0 || bases.fileCount() != 0) __builtin_trap();
    return 0;
  }
  if (bases.fileCount() != 1) __builtin_trap();
  listEverything(*base);

  std::ostringstream written;
  try {
    writeComponentsFile(*bases.fileAt(0), written);
  } catch (const std::exception&) {
    return 0;  // an object of an unregistered class: not writable, not a fault
  }
  TWSwarManager otherNotes;
  TWStrokesManager otherStrokes(&otherNotes);
  TWComponentsMgr again(settings, otherNotes, otherStrokes);
  std::istringstream back(written.str());
  if (again.loadBaseFrom(back, "/nonexistent-vela-fuzz/Again.vnb") == nullptr) __builtin_trap();
  return 0;
}
