// One library (the in-memory form of one component file): its version tag, the
// instrument that owns it, its shared attribute strings, its component file,
// and its tree of folders and items with the operations that look up, add,
// rename, delete and list them.
//
// The library owns every folder and item of its tree. Destroying it destroys
// the items first (an item that goes detaches the cells still playing it, so
// their order does not matter), then the folders, which items refer to.
//
// Names: a folder or item name holding "\" or ":" could never be found again
// by its path (and could take the path of another object), so every operation
// that names a folder or an item refuses such a name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/container.h"
#include "library/folder.h"
#include "library/names_list.h"
#include "library/owned_registry.h"
#include "model/fraction.h"
#include "model/version_tags.h"
#include "platform/rw_collectable_string.h"

class TWInstrument;
class TWComponentsFile;
class TWSymbolManager;
class TWRhythmicItem;
class TWRhythmicCycle;
class TWRhythmicPattern;
class TWJoinedStroke;
class TWMelodicStroke;
class TWStroke;
class RWvistream;
class RWvostream;

// What listFolders needs besides the folder for the practice listing.
struct TWFolderFilter {
  // 0/1 lists every sub-folder; any other value lists only the folders that
  // hold a practice cycle for `practiceTempo`.
  LMFraction duration;
  // The tempo level (0 to 6) of the practice parts.
  std::int32_t practiceTempo = 0;
};

class TWFactory {
 public:
  // An empty library (no roots) of `owner`, which may be null until the
  // instrument adopts it. Its container starts with the legacy-layout flag
  // set, as the stored default is; a new current library clears it before
  // adding roots.
  explicit TWFactory(TWInstrument* owner = nullptr);
  TWFactory(const TWFactory&) = delete;
  TWFactory& operator=(const TWFactory&) = delete;
  ~TWFactory();

  // The version tag of the file this library was read from; "VN309" for a
  // new library.
  const RWCollectableString& version() const { return version_; }
  void setVersion(const RWCString& tag) { version_ = RWCollectableString(tag); }
  TWInstrument* owner() const { return owner_; }
  void setOwner(TWInstrument* owner) { owner_ = owner; }
  TWSymbolManager& symbols() { return *symbols_; }
  const TWSymbolManager& symbols() const { return *symbols_; }
  TWComponentsFile* file() const { return file_; }
  void setFile(TWComponentsFile* file) { file_ = file; }
  TWContainer& container() { return container_; }
  const TWContainer& container() const { return container_; }
  bool legacyLayout() const { return container_.legacyLayout(); }

  // ---- persistence

  // Reads the container in place as the library being loaded (the stream's
  // TWFactory service while it reads). On any failure the library is left
  // empty (everything read so far destroyed) and an RWStreamError passes on
  // (other errors of the values read are passed on as RWCorruptStreamError).
  void readContainer(RWvistream& in);
  // While readContainer runs, a number no other read of any library shares
  // (0 otherwise): what the objects read prove about themselves during one
  // read, they mark with it (see TWRhythmicSequence::adoptReadCells).
  std::uint64_t readSerial() const { return readSerial_; }
  // Writes the container in place.
  void writeContainer(RWvostream& out) const;

  // ---- names

  // False for the empty name and a name holding "\" or ":" (the rule of
  // TWRhythmicItem::isValidName, for folders too).
  static bool isValidName(const RWCString& name);

  // ---- lookup

  // The first root in the roots set's order, or null.
  TWRootFolder* firstRootFolder() const;
  TWFolder* findFolder(const RWCString& path) const;
  TWRhythmicItem* findItem(const RWCString& fullPath) const;
  bool isFreeItemPath(const RWCString& fullPath) const;
  // Whether this library owns `folder` / `item` (a handle from the host may
  // name an object of another library).
  bool ownsFolder(const TWFolder* folder) const;
  bool ownsItem(const TWRhythmicItem* item) const;
  // The folder or item of this library named by a host handle; null for a
  // handle naming nothing live, an object of another class or of another
  // library.
  TWFolder* folderForHandle(const char* handle) const;
  TWRhythmicItem* itemForHandle(const char* handle) const;

  // ---- folders

  // A new root; null when the name is refused or a root of that path exists.
  TWRootFolder* addRootFolder(const RWCString& name);
  // A new sub-folder of `parent` (a folder of this library), entered into
  // folders and the parent's subFolders. Null when the name is refused or
  // the path exists already (no two folders share a path).
  TWSubFolder* addSubFolder(const RWCString& name, TWFolder* parent);
  // The first free "SubFolder1", "SubFolder2", ... below `parent`.
  RWCString freeSubFolderName(const TWFolder* parent) const;
  // Takes the folder out of the tree and destroys it. Callers check
  // canDeleteFolder first; a folder that still lists sub-folders or items, or
  // one of another library, is refused (false) rather than leave them
  // unreachable.
  bool removeFolder(TWFolder* folder);
  // True only for a sub-folder with no sub-folders and no items.
  bool canDeleteFolder(const TWFolder* folder) const;
  // Destroys every item and sub-folder below `folder` and takes the folder
  // out of folders (and roots); the folder object itself stays (its parent
  // still lists it; the library still owns it). Cells outside the tree that
  // played a destroyed item are detached from it. False for a folder of
  // another library.
  bool deleteTree(TWFolder* folder);
  // False when the name is refused or the folder's new path exists.
  bool renameFolder(TWFolder* folder, const RWCString& newName);
  // Finds or creates, level by level below the first root, the folders named
  // by the part of `path` after its last ":". Null when a level's name is
  // refused or the library has no root.
  TWFolder* addFolderPath(const RWCString& path);
  // Makes every directory mirroring `folder`, below `baseDirectory`.
  void createDirectories(const TWFolder* folder, const RWCString& baseDirectory) const;

  // ---- items

  // Enters a new item into the container's items and `folder`'s items and
  // takes ownership of it. Refused (false, the caller keeps the item) when
  // the folder is not of this library, the name is refused or the path is
  // taken. The item's folder must already be `folder`.
  bool enterItem(TWRhythmicItem* item, TWFolder* folder);
  // False when the name is refused or the new path is taken.
  bool renameItem(TWRhythmicItem* item, const RWCString& newName);
  // The container's default item under the legacy layout, else the default
  // item of the folder's root.
  TWRhythmicItem* defaultItemFor(const TWFolder* folder) const;
  // False for the default item of its folder and for an item in use.
  bool canDeleteItem(const TWRhythmicItem* item) const;
  // Takes the item out of the tree and destroys it (callers check
  // canDeleteItem; cells still playing it are detached). A root or the
  // container that named it as default item then has none. False for an
  // item of another library.
  bool removeItem(TWRhythmicItem* item);
  // "" when the item was deleted; "Default" for the default item; otherwise
  // the paths of its users ("a; b; c ...") and nothing is deleted.
  RWCString deleteItem(TWRhythmicItem* item);
  // The first free name among `name`, "Copy of name", "Copy(1) of name", ...
  // in `target` (free of items and sub-folders alike).
  RWCString uniqueCopyName(const RWCString& name, const TWFolder* target) const;
  // The item of this library at folder path + name, else a clone of `item`
  // entered into `folder` under a free name and rebound to this library.
  TWRhythmicItem* pasteItem(const TWRhythmicItem* item, TWFolder* folder, const RWCString& name);

  // ---- moving and copying (factory_paste.cc), for the clipboard

  // Moves an item of this library into `target` under `name`; false (nothing
  // changed) when the name is refused or that path is taken.
  bool moveItem(TWRhythmicItem* item, TWFolder* target, const RWCString& name);
  // Whether `folder` is `ancestor` or lies below it.
  static bool isWithin(const TWFolder* folder, const TWFolder* ancestor);
  // Moves a sub-folder of this library, with everything below it, under
  // `target` and renames it `name`; false (nothing changed) for a root, a
  // target within the folder, a refused name or a path already taken.
  bool moveFolder(TWFolder* folder, TWFolder* target, const RWCString& name);
  // A new sub-folder `name` of `target` (a folder of this library) holding
  // copies of every item and folder below `source` (of any library); the
  // copies are rebound to this library. Null (nothing made) when `target`
  // lies within `source` or the folder cannot be made.
  TWFolder* copyTree(const TWFolder* source, TWFolder* target, const RWCString& name);

  // New items entered into `folder`; null when enterItem refuses them or the
  // item cannot be made (sizes of 0 or less).
  TWRhythmicCycle* newRhythmicCycle(const RWCString& name, const RWCString& comments, TWFolder* folder,
                                    const LMFraction& sam, const LMFraction& length, const LMFraction& beats,
                                    const LMFraction& wrapAt);
  TWRhythmicPattern* newRhythmicPattern(const RWCString& name, const RWCString& comments, TWFolder* folder,
                                        const LMFraction& length, const LMFraction& beats,
                                        const LMFraction& wrapAt);
  // `silence` is the strokes manager's silence stroke.
  TWJoinedStroke* newJoinedStroke(const RWCString& name, const RWCString& comments, TWFolder* folder,
                                  TWStroke* silence);
  TWMelodicStroke* newMelodicStroke(const RWCString& name, const RWCString& comments, TWFolder* folder);

  // ---- lists for the host

  // With no folder, one entry per root (named "Root" under the legacy
  // layout); with a folder, its sub-folders (see TWFolderFilter).
  std::string listFolders(const TWFolder* folder, const TWFolderFilter& filter = {}) const;
  // One entry per item of the folder; application mode 1 leaves out items
  // that are not sequences.
  std::string listItems(const TWFolder* folder, int applicationMode = 0) const;

  // ---- ownership (folders and items call these)

  void adoptFolder(TWFolder* folder) { folders_.insert(folder); }
  void releaseFolder(TWFolder* folder) { folders_.erase(folder); }
  void adoptItem(TWRhythmicItem* item);
  // For a folder about to adopt `item` after entering it into its own set:
  // the registry's slot for it is fetched meanwhile, and while the items
  // index is read, the slot of the item's path there.
  void prefetchAdoption(const TWRhythmicItem* item) const;
  void releaseItem(TWRhythmicItem* item);
  // Makes room for `count` more items (the items index being read tells how
  // many it lists; its caller caps that stored count).
  void expectItems(std::size_t count) { items_.reserve(count); }
  // In the order the library came to own them.
  TWOwnedRegistry<TWFolder>::Members ownedFolders() const { return folders_.members(); }
  TWOwnedRegistry<TWRhythmicItem>::Members ownedItems() const { return items_.members(); }

 private:
  // Destroys every item, then every folder, and empties the container.
  void destroyAll();
  // Whether the folder directly holds a sequence meant for practice at
  // `practiceTempo`.
  static bool holdsPracticeCycle(const TWFolder* folder, std::int32_t practiceTempo);

  RWCollectableString version_{kCurrentVersionTag};
  TWInstrument* owner_ = nullptr;
  std::unique_ptr<TWSymbolManager> symbols_;
  TWComponentsFile* file_ = nullptr;
  TWContainer container_;
  std::uint64_t readSerial_ = 0;
  // What this library owns; the container and the folders only index it.
  TWOwnedRegistry<TWFolder> folders_;
  TWOwnedRegistry<TWRhythmicItem> items_;
};
