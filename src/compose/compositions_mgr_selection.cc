// The selection of the user interface, opening and saving bases, and the
// operations on the library tree that change the selection.
#include <memory>
#include <string>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/names_list.h"
#include "model/rhythmic_sequence.h"
#include "settings/preferences.h"
#include "instruments/instrument.h"
#include "instruments/instrument_alias.h"

// ---------------------------------------------------------------- selection

namespace {

// Whether every user entry of `item` is `user`.
bool onlyUsedBy(const TWRhythmicItem& item, const TWRhythmicItem* user) {
  for (RWCollectable* member : item.users())
    if (member != user) return false;
  return true;
}

}  // namespace

// The performance stops first: it may highlight the item being left. An
// item of a track makes the base of that track's name current, so that the
// host edits it with its own instrument's strokes.
void TWCompositionsMgr::setCurrentItem(TWRhythmicItem* item) {
  // The undo copy is never an item; selecting it would keep a freed object.
  if (item != nullptr && item == undoCopy_.get()) return;
  if (performance_ != nullptr) performance_->stopPerformance();
  if (item != nullptr) clearUndo();
  currentItem_ = item;
  if (TWInstrumentTrack* track = trackOfItem(item)) selectBase(track->name());
}

TWRhythmicSequence* TWCompositionsMgr::currentSequence() const {
  return dynamic_cast<TWRhythmicSequence*>(currentItem_);
}

RWCString TWCompositionsMgr::currentBaseName() const {
  return currentBase_ != nullptr ? RWCString(currentBase_->aliasName()) : RWCString();
}

void TWCompositionsMgr::selectBase(const RWCString& name) {
  if (bases_.findBase(name) != nullptr) currentBase_ = bases_.findAlias(name);
}

void TWCompositionsMgr::chooseBase(const RWCString& name) {
  clearUndo();
  selectBase(name);
}

TWInstrument* TWCompositionsMgr::currentInstrument() const {
  return currentBase_ != nullptr ? bases_.findBase(currentBase_->aliasName()) : nullptr;
}

std::int32_t TWCompositionsMgr::currentInstrumentIndex() const {
  TWInstrument* instrument = currentInstrument();
  return instrument != nullptr ? instrument->baseIndex() : -1;
}

std::int32_t TWCompositionsMgr::currentBaseTradition() const {
  if (currentItem_ != nullptr) {
    TWFactory* library = currentItem_->library();
    if (library != nullptr && library->owner() != nullptr) return library->owner()->tradition();
  }
  if (TWInstrument* instrument = currentInstrument()) return instrument->tradition();
  return 1;
}

bool TWCompositionsMgr::currentBaseDirtyFlag() const {
  TWFactory* library = currentItem_ != nullptr ? currentItem_->library() : nullptr;
  return library != nullptr && library->file() != nullptr && library->file()->dirty();
}

void TWCompositionsMgr::setCurrentBaseDirtyFlag(bool dirty) {
  TWFactory* library = currentItem_ != nullptr ? currentItem_->library() : nullptr;
  if (library != nullptr && library->file() != nullptr) library->file()->setDirty(dirty);
}

// A track item has no place in the bases' trees; the host names it by the
// current track.
RWCString TWCompositionsMgr::selectedItemPath() const {
  if (currentItem_ == nullptr) return RWCString();
  if (trackOfItem(currentItem_) != nullptr)
    return RWCString("Track #" + std::to_string(currentTrack_ + 1) + " : " + currentItem_->itemName().str());
  return RWCString(currentItem_->fullPath());
}

void TWCompositionsMgr::forgetLibrarySelection() {
  // The undo copy refers to the folder and items of its original. The
  // clipboard may stay: what it names reads as absent once it is gone.
  clearUndo();
  currentItem_ = nullptr;
  currentFolder_ = nullptr;
}

// ---------------------------------------------------------------- bases

bool TWCompositionsMgr::openBase(const std::string& path, TWBaseFormat format) {
  forgetLibrarySelection();
  TWInstrument* instrument =
      format == TWBaseFormat::legacyLibrary ? bases_.importLegacyBase(path) : bases_.loadBase(path);
  setReadVersion("");
  if (instrument == nullptr) {
    currentBase_ = nullptr;
    return false;
  }
  if (TWInstrumentAlias* own = bases_.findAlias(instrument->name())) {
    currentBase_ = own;
    return true;
  }
  currentBase_ = bases_.pickAlias(currentBaseName(), instrument);
  return currentBase_ != nullptr;
}

bool TWCompositionsMgr::saveCurrentBase() {
  TWInstrument* instrument = currentInstrument();
  if (instrument == nullptr) return false;
  bool all = true;
  for (std::size_t i = 0; i < instrument->libraryCount(); ++i)
    if (TWComponentsFile* file = instrument->libraryAt(i)->file()) all = bases_.saveFile(*file) && all;
  return all;
}

// ---------------------------------------------------------------- the library tree

std::string TWCompositionsMgr::listRootFolders(const TWInstrument* base) const {
  std::string list;
  if (base == nullptr) return list;
  for (std::size_t i = 0; i < base->libraryCount(); ++i) list += base->libraryAt(i)->listFolders(nullptr);
  return list;
}

std::string TWCompositionsMgr::listSubFolders(const TWInstrument* base, const TWFolder* folder) const {
  if (folder == nullptr || folder->factory() == nullptr) return listRootFolders(base);
  return folder->factory()->listFolders(folder);
}

std::string TWCompositionsMgr::listItems(const TWInstrument* base, const TWFolder* shown) const {
  std::string list;
  if (base == nullptr || shown == nullptr || shown->factory() == nullptr) return list;
  const int mode = services_.preferences != nullptr ? services_.preferences->applicationMode : 0;
  bool listed = false;
  for (std::size_t i = 0; i < base->libraryCount(); ++i) {
    TWFactory* library = base->libraryAt(i);
    TWFolder* here = library == shown->factory() ? const_cast<TWFolder*>(shown) : library->findFolder(shown->path());
    if (here == nullptr) continue;
    list += library->listItems(here, mode);
    listed = listed || here == shown;
  }
  if (!listed) list += shown->factory()->listItems(shown, mode);
  return list;
}

std::string TWCompositionsMgr::addSubFolder(TWFolder* parent) {
  TWFactory* library = parent != nullptr ? parent->factory() : nullptr;
  if (library == nullptr) return "";
  clearUndo();
  TWSubFolder* folder = library->addSubFolder(library->freeSubFolderName(parent), parent);
  if (folder == nullptr) return "";
  std::string entry;
  appendListEntry(entry, folder->name().view(), TWListKind::kFolder, folder);
  return entry;
}

bool TWCompositionsMgr::renameFolder(TWFolder* folder, const RWCString& name) {
  TWFactory* library = folder != nullptr ? folder->factory() : nullptr;
  if (library == nullptr) return false;
  clearUndo();
  return library->renameFolder(folder, name);
}

bool TWCompositionsMgr::renameItem(TWRhythmicItem* item, const RWCString& name) {
  TWFactory* library = item != nullptr ? item->library() : nullptr;
  if (library == nullptr || item->folder() == nullptr) return false;
  if (!library->isFreeItemPath(item->folder()->path() + name.str())) return false;
  clearUndo();
  return library->renameItem(item, name);
}

bool TWCompositionsMgr::deleteFolder(TWFolder* folder) {
  TWFactory* library = folder != nullptr ? folder->factory() : nullptr;
  if (library == nullptr || !library->canDeleteFolder(folder)) return false;
  clearUndo();
  setCurrentItem(nullptr);
  currentFolder_ = folder->parentFolder();
  return library->removeFolder(folder);
}

std::string TWCompositionsMgr::deleteItem(TWRhythmicItem* item) {
  TWFactory* library = item != nullptr ? item->library() : nullptr;
  if (library == nullptr) return "";
  if (isCompositionItem(item)) return kTrackItemRefusal;
  currentFolder_ = item->folder();
  // The cells of the undo copy are users of what they play; a snapshot must
  // not keep an item from being deleted.
  if (undoCopy_ != nullptr && item->hasUsers() && onlyUsedBy(*item, undoCopy_.get())) clearUndo();
  // Only a deletion is snapshotted (the item comes back whole; its cells
  // are not put into another item); a refusal changes nothing.
  if (!library->canDeleteItem(item)) return library->deleteItem(item).str();
  setUndo(item, false, true);
  const bool clipped = clipboard_.item.get() == item;
  RWCString refusal = library->deleteItem(item);
  if (refusal.isNull()) {
    setCurrentItem(nullptr);
    if (clipped) cancelCopy();
  }
  return refusal.str();
}

TWRhythmicItem* TWCompositionsMgr::ancestor(std::size_t index) const {
  TWRhythmicSequence* sequence = currentSequence();
  return sequence != nullptr ? sequence->resolve(index) : nullptr;
}

RWCString TWCompositionsMgr::ancestorPath(std::size_t index) const {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || index >= sequence->cellCount()) return RWCString();
  TWSequencedItem* cell = sequence->cell(index);
  TWRhythmicItem* item = cell->item();
  if (item == nullptr) return RWCString();
  RWCString path = item->fullPath();
  std::size_t colon = path.str().rfind(':');
  return colon == std::string::npos ? path : RWCString(path.str().substr(colon + 1));
}
