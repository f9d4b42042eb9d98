// The compositions manager: the state of the running program that host
// operations share. For now it holds the selection of the user interface
// (the current base, item, folder and track) and the version tag of the last
// file whose header was read, and the operations that open bases and edit
// the library tree, which change that selection. Compositions, layouts, the
// clipboard and undo join it as they are written.
//
// The selection refers to objects it does not own: the current base is an
// alias of the bases manager (aliases live as long as it does), the current
// item and folder live in a loaded base. Whoever destroys bases or tree
// objects first clears what the selection names (forgetLibrarySelection).
//
// The implementation is split by area: compositions_mgr.cc (construction)
// and compositions_mgr_selection.cc (selection, opening and saving bases,
// the library tree operations that change the selection).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rw_collectable_string.h"

class TWComponentsMgr;
class TWFactory;
class TWFolder;
class TWInstrument;
class TWInstrumentAlias;
class TWRhythmicItem;
class TWRhythmicSequence;

// How openBase reads the file.
enum class TWBaseFormat {
  componentFile,  // a ".vnb" component file
  legacyLibrary,  // a library file of the previous product generation
};

class TWCompositionsMgr {
 public:
  explicit TWCompositionsMgr(TWComponentsMgr& bases);
  TWCompositionsMgr(const TWCompositionsMgr&) = delete;
  TWCompositionsMgr& operator=(const TWCompositionsMgr&) = delete;
  ~TWCompositionsMgr();

  TWComponentsMgr& bases() const { return bases_; }

  // ---- selection

  TWRhythmicItem* currentItem() const { return currentItem_; }
  // The item (may be null) becomes current.
  void setCurrentItem(TWRhythmicItem* item);
  // The current item when it is a sequence, else null.
  TWRhythmicSequence* currentSequence() const;
  TWFolder* currentFolder() const { return currentFolder_; }
  void setCurrentFolder(TWFolder* folder) { currentFolder_ = folder; }
  TWInstrumentAlias* currentBase() const { return currentBase_; }
  void setCurrentBase(TWInstrumentAlias* alias) { currentBase_ = alias; }
  // The current alias's name, "" without one.
  RWCString currentBaseName() const;
  // When the alias `name` finds a base, that alias becomes the current base;
  // otherwise nothing changes.
  void selectBase(const RWCString& name);
  // The base the current alias finds, or null.
  TWInstrument* currentInstrument() const;
  // Its base index, -1 without one.
  std::int32_t currentInstrumentIndex() const;
  // The tradition of the current item's instrument, else of the current
  // base's; 1 without either.
  std::int32_t currentBaseTradition() const;
  // The dirty flag of the component file holding the current item's
  // library; false (and setting does nothing) without an item or a file.
  bool currentBaseDirtyFlag() const;
  void setCurrentBaseDirtyFlag(bool dirty);
  std::int32_t currentTrack() const { return currentTrack_; }
  void setCurrentTrack(std::int32_t track) { currentTrack_ = track; }
  // The current item's full path, "" without one.
  RWCString selectedItemPath() const;
  // Clears the current item and folder; done before their bases go.
  void forgetLibrarySelection();

  // The tag of the last component or composition file whose header was
  // read; "" once that load is over.
  const RWCollectableString& readVersion() const { return readVersion_; }
  void setReadVersion(const RWCString& tag) { readVersion_ = RWCollectableString(tag); }

  // ---- bases

  // Opens a base: clears the current item and folder, loads the file, and
  // makes the base's alias current (the alias of the instrument's name, else
  // pickAlias). False, with no current base, when nothing was loaded or no
  // alias fits.
  bool openBase(const std::string& path, TWBaseFormat format);
  // Writes the file of every library of the current base; false without a
  // current base, when it finds no base, or when a file could not be written.
  bool saveCurrentBase();

  // ---- the library tree

  // A new sub-folder "SubFolder<n>" (the first free n) of `parent`; its
  // one-entry folder list, "" when `parent` is null or of no library.
  std::string addSubFolder(TWFolder* parent);
  // False unless the folder may be deleted; then the current item is
  // cleared, the current folder becomes the parent (none for a root), and
  // the folder is deleted.
  bool deleteFolder(TWFolder* folder);
  // The current folder becomes the item's; "" when it was deleted (the
  // current item is cleared then), "Default" for a default item, otherwise
  // the paths of the items that use it. "" for a null item.
  std::string deleteItem(TWRhythmicItem* item);
  // The item cell `index` of the current sequence finally plays; null
  // without a current sequence or past its cells.
  TWRhythmicItem* ancestor(std::size_t index) const;
  // The full path of that item without its root ("" without one).
  RWCString ancestorPath(std::size_t index) const;

 private:
  TWComponentsMgr& bases_;
  TWRhythmicItem* currentItem_ = nullptr;
  TWInstrumentAlias* currentBase_ = nullptr;
  std::int32_t currentTrack_ = -1;
  RWCollectableString readVersion_;
  TWFolder* currentFolder_ = nullptr;
};
