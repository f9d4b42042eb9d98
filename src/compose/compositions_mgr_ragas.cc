// Ragas: new ragas with their own library and component file, changes to a
// raga's description, and removal.
//
// Every check runs before anything is made or changed, so a refused raga
// leaves no library, no file record and no file behind, and a refused
// update leaves the raga and its root's name as they were.
#include "compose/compositions_mgr.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/raga_library.h"
#include "library/swar_manager.h"
#include "platform/file_system.h"
#include "instruments/instrument.h"

TWRagaRefusal TWCompositionsMgr::checkNewRaga(const RWCString& baseName, const TWRagaValues& values) const {
  TWInstrument* instrument = bases_.findBase(baseName);
  if (instrument == nullptr) return TWRagaRefusal::noBase;
  if (instrument->isRhythmic() || instrument->isDrone()) return TWRagaRefusal::notMelodic;
  if (TWRagaRefusal refusal = checkRagaValues(values); refusal != TWRagaRefusal::none) return refusal;
  if (hasRagaNamed(*instrument, values.name)) return TWRagaRefusal::nameTaken;
  const std::string file = bases_.makeBaseFileName(*instrument, values.name);
  if (file.empty()) return TWRagaRefusal::badName;
  // A file of that name that is not loaded would be overwritten by the next
  // save of every base.
  if (bases_.findFile(file) != nullptr || fileExists(file)) return TWRagaRefusal::nameTaken;
  return TWRagaRefusal::none;
}

bool TWCompositionsMgr::addNewRaga(const RWCString& baseName, const TWRagaValues& values) {
  if (services_.notes == nullptr || checkNewRaga(baseName, values) != TWRagaRefusal::none) return false;
  TWInstrument* instrument = bases_.findBase(baseName);
  TWFactory* library = bases_.addLibraryFile(*instrument, values.name);
  if (library == nullptr) return false;
  clearUndo();
  if (createRagaLibrary(*library, newRagaProperties(values, *services_.notes), *services_.notes) == nullptr)
    return false;
  // A new raga is unsaved work until the next save writes its file.
  if (library->file() != nullptr) library->file()->setDirty(true);
  return true;
}

bool TWCompositionsMgr::updateRaga(TWFolder* folder, const TWRagaValues& values) {
  clearUndo();
  TWRootFolder* root = folder != nullptr ? folder->rootFolder() : nullptr;
  TWRaagProperties* record = root != nullptr ? root->raagProperties() : nullptr;
  TWFactory* library = root != nullptr ? root->factory() : nullptr;
  if (record == nullptr || library == nullptr || services_.notes == nullptr) return false;
  if (!isRagaName(values.name.view()) || values.vadi > 12 || values.samvadi > 12) return false;
  if (values.name != root->storedName()) {
    const TWInstrument* instrument = library->owner();
    if (instrument != nullptr ? hasRagaNamed(*instrument, values.name)
                              : library->findFolder(RWCString(values.name.str() + ":")) != nullptr)
      return false;
    if (!library->renameFolder(root, values.name)) return false;
  }
  TWRaagProperties::Moods moods{};
  for (std::size_t i = 0; i < moods.size() && i < values.moods.size(); ++i) moods[i] = values.moods[i] != 0;
  const TWSwarManager& notes = *services_.notes;
  record->setName(values.name);
  record->setValues(values.thaat, values.jati, values.vadi > 0 ? notes.note(values.vadi, 0) : nullptr,
                    values.samvadi > 0 ? notes.note(values.samvadi, 0) : nullptr, values.time, moods);
  if (library->file() != nullptr) library->file()->setDirty(true);
  return true;
}

bool TWCompositionsMgr::removeRaga(TWFolder* folder) {
  TWRootFolder* root = folder != nullptr ? folder->rootFolder() : nullptr;
  TWFactory* library = root != nullptr ? root->factory() : nullptr;
  if (library == nullptr || root->raagProperties() == nullptr) return false;
  clearUndo();
  setCurrentItem(nullptr);
  currentFolder_ = nullptr;
  if (!library->deleteTree(root)) return false;
  if (library->file() != nullptr) library->file()->setDirty(true);
  return true;
}
