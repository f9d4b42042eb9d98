// The base of everything a library holds and a cell plays: joined strokes
// (bols), melodic strokes and sequences (cycles and patterns).
//
// An item lives in one folder of one library and is known by its full path
// (the folder's path followed by its name); items compare by that path and
// hash by name alone, so that renaming a folder moves all its items without
// disturbing their places in hashed sets.
//
// Each item keeps the list of sequences whose cells play it, one entry per
// such cell, so that a library can tell whether an item may be deleted. The
// list is kept exact by the cells (a cell adds its entry when it is made and
// takes it out when it is destroyed), which is what makes teardown in any
// order safe: an item that
// is destroyed while cells still play it detaches those cells (they then
// play nothing) instead of leaving them pointing at freed memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/handle_registry.h"
#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"
#include "platform/rw_ordered.h"

class LMFraction;
class TWFolder;
class TWFactory;
class TWInstrument;
class TWMultiStroke;
class TWRhythmicSequence;
class TWSpecificSequence;

class TWRhythmicItem : public RWCollectable, public TWHostNamed {
 public:
  // The item version string every item carries after it was read.
  static constexpr const char* kItemVersion = "VN3000";
  // What the legacy-value slots answer where no legacy record applies.
  static constexpr int kNoLegacyValueA = 0;
  static constexpr int kNoLegacyValueB = 16777215;

  // Name "Item", no folder.
  TWRhythmicItem();
  // An item for `folder` (may be null); it does not enter the folder (the
  // library does). The name is taken as given: the library refuses names it
  // could not find again by path (TWFactory::isValidName).
  TWRhythmicItem(const RWCString& name, const RWCString& comments, TWFolder* folder);
  // Copies reserved, name, comments and folder; the copy has no item version
  // and no users (no cell plays it yet).
  TWRhythmicItem(const TWRhythmicItem& other);
  TWRhythmicItem& operator=(const TWRhythmicItem&) = delete;
  // Detaches every cell that still plays this item (see the file comment).
  ~TWRhythmicItem() override;

  // Items order and test equal by full path and hash by name. Objects that
  // are not items compare as the base class does.
  int compareTo(const RWCollectable* other) const override;
  unsigned hash() const override;
  bool isEqual(const RWCollectable* other) const override;
  // Folder (reference), reserved (written as 0), name, comments, item
  // version. Reading enters the item into its folder's items and sets the
  // item version to kItemVersion.
  void restoreGuts(RWvistream& in) override;
  void saveGuts(RWvostream& out) const override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  // ---- Slots 12 to 30, in order.
  // Whether a cell of this item plays `item` directly (sequences only).
  virtual bool uses(const TWRhythmicItem* item) const;
  // The folder's path followed by the name; the name alone without a folder.
  virtual RWCollectableString fullPath() const;
  virtual RWCollectableString name() const;
  virtual bool isSequence() const;
  // A slot with one argument that no item gives a meaning.
  virtual void unusedSlot16(RWCollectable* argument);
  // What cell `index` finally plays: a stroke item answers itself, a
  // sequence follows the cell into the item it plays; null when nothing.
  virtual TWRhythmicItem* resolve(std::size_t index) = 0;
  virtual RWCollectableString alias(std::size_t index) const = 0;
  // The kind digit the host shows: 2 joined stroke or key, 3/6 pattern,
  // 4/7 cycle, 8 melodic stroke.
  virtual int kind() const = 0;
  // A new item of the same class built by the copy constructor (caller owns).
  virtual TWRhythmicItem* clone() const = 0;
  virtual bool hasSameShape(const TWRhythmicItem* other) const = 0;
  // Re-attaches what the item refers to to the library it now lives in.
  virtual void rebind() = 0;
  virtual int legacyValueA(std::size_t index) const = 0;
  virtual int legacyValueB(std::size_t index) const = 0;
  // The stroke set cell `index` strikes (not owned by the caller); null when
  // it strikes nothing.
  virtual TWMultiStroke* strokes(std::size_t index) = 0;
  // The notation sign codes of cell `index`, each followed by the names
  // separator.
  virtual RWCString strokeSign(std::size_t index) = 0;
  // Turns data of the previous product generation into the current model;
  // false stops the conversion of the library.
  virtual bool convertLegacy();
  virtual RWCollectableString vernacularAlias(std::size_t index) const = 0;
  virtual void rebindSounds(TWInstrument* instrument);
  // The per-cell record that applies to cell `index` (not owned by the
  // caller), or null.
  virtual TWSpecificSequence* specific(std::size_t index);

  // ---- Fields.
  std::int32_t reserved() const { return reserved_; }
  void setReserved(std::int32_t value) { reserved_ = value; }
  const RWCollectableString& itemName() const { return name_; }
  // Whether this is a lookup key (fullPath is a text of its own).
  bool isPathKey() const { return pathKey_; }
  // Sets the name. The caller (the library) takes the item out of hashed
  // sets first, since the hash is the name.
  void setName(const RWCString& name) {
    name_ = RWCollectableString(name);
    nameHash_ = name_.hash();
  }
  const RWCollectableString& comments() const { return comments_; }
  void setComments(const RWCString& comments) { comments_ = RWCollectableString(comments); }
  const RWCollectableString& itemVersion() const { return itemVersion_; }
  TWFolder* folder() const { return folder_; }
  void setFolder(TWFolder* folder) {
    folder_ = folder;
    orphanedFrom_ = nullptr;
  }
  // Its folder goes first while the item stays in the library the folder
  // entered it into (a failed read can destroy a folder before its items):
  // the item no longer has a folder to leave by, so it leaves that library
  // itself as it goes.
  void orphan(TWFactory* library) {
    folder_ = nullptr;
    orphanedFrom_ = library;
  }
  // The library of the item's folder, or null.
  TWFactory* library() const;

  // ---- Users: the sequences whose cells play this item, one entry per cell.
  const RWOrdered& users() const { return users_; }
  bool hasUsers() const { return !users_.isEmpty(); }
  void addUser(TWRhythmicSequence* sequence);
  // Removes one entry of this very sequence (by identity: an undo copy has the
  // same path as its original and must not take its entry).
  void removeUser(const TWRhythmicSequence* sequence);
  // Drops, without telling them, the entries of the sequences `library`
  // owns (the library destroying all it owns, after their cells let go).
  void forgetUsersOwnedBy(const TWFactory& library);

 protected:
  // For a lookup key, whose fullPath is a text of its own rather than its
  // folder's path and its name.
  void markAsPathKey() { pathKey_ = true; }

 private:
  bool pathKey_ = false;
  std::int32_t reserved_ = 0;
  RWCollectableString name_ = "Item";
  // name_.hash(), kept with every change of the name: the hashed sets an
  // item enters ask for it several times each (a load enters each item into
  // its folder and the library's indexes).
  unsigned nameHash_ = 0;
  RWCollectableString comments_;
  RWCollectableString itemVersion_;
  TWFolder* folder_ = nullptr;
  TWFactory* orphanedFrom_ = nullptr;  // see orphan
  RWOrdered users_;
};
