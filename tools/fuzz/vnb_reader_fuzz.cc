// libFuzzer harness for the component file reader: any bytes given to the
// bases manager as a ".vnb" must either load a whole base or be refused,
// without a crash, a leak or anything left behind. A base that loads must
// also list its tree, merge a second copy of itself, and be written and read
// back.
#include <cstddef>
#include <cstdint>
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

// Every folder list and item list of every library of the base.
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
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TWPreferences settings;
  settings.basesDirectory = RWCollectableString("/nonexistent-vela-fuzz");
  TWSwarManager notes;
  TWStrokesManager strokes(&notes);
  TWComponentsMgr bases(settings, notes, strokes);

  std::istringstream first(bytes);
  TWInstrument* base = bases.loadBaseFrom(first, "/nonexistent-vela-fuzz/First.vnb");
  if (base == nullptr) {
    if (bases.baseCount() != 0 || bases.fileCount() != 0) __builtin_trap();
    return 0;
  }
  listEverything(*base);
  std::istringstream second(bytes);
  if (bases.loadBaseFrom(second, "/nonexistent-vela-fuzz/Second.vnb") != base) __builtin_trap();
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
