// The folders of a library's tree. A library keeps its items (bols, melodic
// strokes, cycles, patterns) in named roots and nested sub-folders; folders
// and items are identified by path text:
//
//   root      "All:"  (the empty text under the single-root legacy layout)
//   folders   "All:Cycles\", and "All:Cycles\Slow\" inside it
//   items     "All:Cycles\Teental", "All:Sequence 1"
//
// In hashed sets a folder hashes by its own name only and compares by its full
// path, computed on demand from the parent chain. Renaming a folder therefore
// changes every descendant's path without moving any descendant in a set;
// only the renamed folder itself is taken out and put back (TWFactory).
//
// Ownership: the library (TWFactory) owns every folder and every item of its
// tree. A folder's subFolders and items sets only index them, so a folder
// never destroys what it lists, and a partly read tree is freed by its library
// whatever order the reader met the objects in.
//
// Parent links: a sub-folder's parent is always a live folder or null. Each
// folder knows every sub-folder that names it as parent (a damaged file can
// name a parent that does not list the folder, or a sibling read just
// before), and nulls their links when it goes; a sub-folder that goes first
// leaves its parent. So folders can be destroyed in any order, which a failed
// read does (the stream, the collection being read and the library each free
// what they hold).
#pragma once

#include <string_view>

#include <memory>
#include <unordered_set>

#include "platform/handle_registry.h"
#include "platform/rw_collectable_string.h"
#include "library/tree_sets.h"
#include "platform/rw_hashed.h"

class TWFactory;
class TWRhythmicItem;
class TWRootFolder;
class TWSubFolder;
class TWRaagProperties;

class TWFolder : public RWCollectable, public TWHostNamed {
 public:
  // A folder of no library (a lookup key, or a folder about to be read).
  TWFolder() = default;
  // A folder of `factory`'s tree; the library takes ownership of it.
  explicit TWFolder(TWFactory* factory);
  // A copy belongs to no tree: it keeps the library reference but lists no
  // sub-folders or items and is not owned by the library.
  TWFolder(const TWFolder& other);
  TWFolder& operator=(const TWFolder&) = delete;
  // Leaves the library's ownership; destroys nothing it lists.
  ~TWFolder() override;

  // Slot 12: the full path text ("All:Cycles\").
  virtual RWCString path() const = 0;
  // Slot 13: the folder's own name.
  virtual RWCString name() const = 0;
  // Slot 14: creates the disk directory mirroring this folder below
  // `baseDirectory`; does nothing here and for roots.
  virtual void createDirectory(const RWCString& baseDirectory) const;
  // Slot 15.
  virtual bool isRoot() const = 0;

  // The folder that holds this one; null for roots and keys.
  virtual TWFolder* parentFolder() const { return nullptr; }
  // The root above this folder (itself for a root); null when the chain ends
  // in no root.
  TWRootFolder* rootFolder();

  // By full path.
  int compareTo(const RWCollectable* other) const override;
  // By name only, so that renaming an ancestor never moves this folder.
  unsigned hash() const override;
  // By full path (samePath).
  bool isEqual(const RWCollectable* other) const override;
  // Whether `a` and `b` (neither null) have the same path(). Every folder
  // of a name shares one hash bucket, so this runs once for each folder of
  // that name on every lookup: it compares the chains of names up to the
  // roots and builds the path texts only when a key or a name holding a
  // separator could make two different chains spell one text. Folders no
  // library owns (keys, copies) are compared by their texts.
  static bool samePath(const TWFolder* a, const TWFolder* b);
  // Whether `folder` (not null) has the path() `text`. Looking an item up by
  // its path compares the key with every item of that name, so an owned
  // folder's chain of names is matched against the end of the text instead
  // of building its path; a folder no library owns is compared by its text.
  static bool hasPath(const TWFolder* folder, std::string_view text);
  // A name that is not empty and holds no separator ("\\" or ":"): in a
  // path text it cannot run into the names beside it.
  static bool isPlainPathName(std::string_view name) {
    for (char c : name)
      if (c == '\\' || c == ':') return false;
    return !name.empty();
  }

  // Writes subFolders. Reading needs the library being loaded as the
  // stream's TWFactory service (RWStreamError when it is missing): the folder
  // joins that library and starts with no items.
  void restoreGuts(RWvistream& in) override;
  void saveGuts(RWvostream& out) const override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  TWFactory* factory() const { return factory_; }
  const RWSet& subFolders() const { return subFolders_; }
  const RWSet& items() const { return items_; }

  // An item placing itself in this folder (a new item, or one just read):
  // enters the items set and the library's ownership. False, and nothing
  // changes, when another item of the folder has the same path or the
  // folder belongs to no library. The item's name and folder must be set
  // first, since the set hashes by name and compares by path.
  bool enterItem(TWRhythmicItem* item);
  // Takes `item` itself (by identity) out of the items set and out of the
  // library's ownership; the caller then owns it. An item that entered a
  // folder calls this from its destructor, which makes an item destroyed in
  // the middle of a read (by the stream) leave nothing dangling.
  void leaveItem(TWRhythmicItem* item);
  bool holdsItem(const TWRhythmicItem* item) const;

 protected:
  friend class TWFactory;
  friend class TWSubFolder;  // leaves its parent's set and children as it goes

  // The tree's own edits of the sets; TWFactory keeps the invariants.
  RWSet& mutableSubFolders() { return subFolders_; }
  RWSet& mutableItems() { return items_; }
  // Joins `factory`'s ownership (a folder being read).
  void joinLibrary(TWFactory* factory);

 private:
  TWFactory* factory_ = nullptr;
  // Whether the library owns this folder (copies and keys are not owned).
  bool owned_ = false;
  // Lists only sub-folders whose parent is this folder.
  TWIndexSet<TWSubFolder> subFolders_{nullptr, this};
  RWSet items_;
  // Every sub-folder whose parent is this folder, listed in subFolders or not.
  std::unordered_set<TWSubFolder*> children_;
};

class TWRootFolder : public TWFolder {
  VELA_COLLECTABLE(TWRootFolder, 110)

 public:
  TWRootFolder();
  TWRootFolder(const RWCString& name, TWFactory* factory);
  // Copies name, default item and a copy of the raga properties.
  TWRootFolder(const TWRootFolder& other);
  ~TWRootFolder() override;

  // "name:", or "" under the legacy layout.
  RWCString path() const override;
  // The name, or "" under the legacy layout.
  RWCString name() const override;
  bool isRoot() const override { return true; }

  // The stored name whatever the layout (the host lists it).
  const RWCollectableString& storedName() const { return name_; }
  void setName(const RWCString& name) { name_ = RWCollectableString(name); }

  // The item that fills new and emptied cells of sequences in this root; it
  // can never be deleted.
  TWRhythmicItem* defaultItem() const { return defaultItem_; }
  void setDefaultItem(TWRhythmicItem* item) { defaultItem_ = item; }
  TWRaagProperties* raagProperties() const { return raagProperties_.get(); }
  void setRaagProperties(std::unique_ptr<TWRaagProperties> properties);

  // name; subFolders; then, unless the library has the legacy layout: raga
  // properties (typed reference) and default item (reference).
  void restoreGuts(RWvistream& in) override;
  void saveGuts(RWvostream& out) const override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  bool legacyLayout() const;

  RWCollectableString name_{"Root"};
  TWRhythmicItem* defaultItem_ = nullptr;
  std::unique_ptr<TWRaagProperties> raagProperties_;
};

class TWSubFolder : public TWFolder {
  VELA_COLLECTABLE(TWSubFolder, 116)

 public:
  TWSubFolder();
  // The tree's constructor: takes the parent's library. It does not enter
  // the parent's subFolders (TWFactory::addSubFolder does).
  TWSubFolder(const RWCString& name, TWFolder* parent);
  TWSubFolder(const TWSubFolder& other);
  // Leaves the parent's subFolders and its children.
  ~TWSubFolder() override;

  // The parent's path, the name and "\". Computed without recursion, so that
  // a long chain of folders read from a file cannot exhaust the stack.
  RWCString path() const override;
  RWCString name() const override { return name_; }
  // The name without a copy (what name() answers).
  const RWCollectableString& storedName() const { return name_; }
  bool isRoot() const override { return false; }
  TWFolder* parentFolder() const override { return parent_; }

  void setName(const RWCString& name) { name_ = RWCollectableString(name); }

  // Creates base\Folder\, then base\Folder\Sub\ and so on down to this folder.
  void createDirectory(const RWCString& baseDirectory) const override;

  // name; parent (reference); subFolders. A parent chain that would lead back
  // to this folder, or a null parent, is refused as a corrupt stream.
  void restoreGuts(RWvistream& in) override;
  void saveGuts(RWvostream& out) const override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  friend class TWFolder;  // a dying parent clears parent_
  friend class TWFactory;  // moves a folder to another parent

  // Moves this folder's parent link (and its place among the parent's
  // children) to `parent`, which may be null.
  void setParent(TWFolder* parent);

  RWCollectableString name_{"Folder"};
  TWFolder* parent_ = nullptr;
};
