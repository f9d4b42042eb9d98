// The persistent part of a library: its name, its roots, an index of every
// folder and every item, and the default item of the single-root legacy
// layout. It is written in place by the instrument that owns the library.
//
// The container indexes; it owns nothing of the tree (the library, TWFactory,
// owns folders and items). It does own the objects of its orderedList, which
// no operation uses but files carry.
#pragma once

#include <algorithm>
#include <vector>

#include "library/tree_sets.h"
#include "platform/rw_collectable_string.h"
#include "platform/rw_hashed.h"
#include "platform/rw_ordered.h"

class TWFactory;
class TWFolder;
class TWRootFolder;
class TWRhythmicItem;

// The container's orderedList: stored as an RWOrdered, owning the members
// that were new when it was read (a member referring back to an object read
// before belongs to that object's owner).
class TWStoredList : public RWOrdered {
 public:
  TWStoredList() = default;
  TWStoredList(const TWStoredList&) = delete;
  TWStoredList& operator=(const TWStoredList&) = delete;
  ~TWStoredList() override { destroyOwned(); }

  void restoreGuts(RWvistream& in) override;
  using RWOrdered::restoreGuts;
  // Gives up the members `keep` says someone else owns now.
  template <class Keep>
  void disown(Keep&& keep) {
    std::erase_if(owned_, keep);
  }
  // Destroys the owned members and empties the list.
  void destroyOwned();

 private:
  std::vector<RWCollectable*> owned_;
};

class TWContainer : public RWCollectable {
  VELA_COLLECTABLE(TWContainer, 150)

 public:
  TWContainer() = default;
  // Copies the name and the layout flag; a copy indexes nothing.
  TWContainer(const TWContainer& other);
  TWContainer& operator=(const TWContainer&) = delete;
  ~TWContainer() override;

  const RWCollectableString& name() const { return name_; }
  void setName(const RWCString& name) { name_ = RWCollectableString(name); }
  // Set for a library whose roots are unnamed (imported single-root files).
  bool legacyLayout() const { return legacyLayout_; }
  // Roots have no name under the legacy layout, so they hash differently:
  // the indexes are rebuilt (in their order) when the flag changes.
  void setLegacyLayout(bool legacy);
  TWFactory* factory() const { return factory_; }
  void setFactory(TWFactory* factory);
  TWRhythmicItem* defaultItem() const { return defaultItem_; }
  void setDefaultItem(TWRhythmicItem* item) { defaultItem_ = item; }

  const RWSet& roots() const { return roots_; }
  const RWSet& folders() const { return folders_; }
  const RWSet& items() const { return items_; }
  const RWOrdered& orderedList() const { return orderedList_; }

  // legacyLayout; name; roots; folders; items; defaultItem; orderedList.
  // Reading needs the library being loaded as the stream's TWFactory service
  // and takes the older layout when that library's version tag sorts at or
  // below "3.0". Every member must be of its set's class; anything else
  // fails as a corrupt stream.
  void restoreGuts(RWvistream& in) override;
  void saveGuts(RWvostream& out) const override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  friend class TWFactory;

  void restoreLegacy(RWvistream& in);
  // A default item reference just read: it must be an item of the library.
  TWRhythmicItem* restoreDefaultItem(RWvistream& in);
  // Checks the tree just read against the indexes; adds objects the library
  // owns but the indexes miss, and fails as corrupt where the links of the
  // tree disagree.
  void checkRead();
  // Empties the indexes and forgets the default item.
  void clearIndexes();

  RWCollectableString name_;
  bool legacyLayout_ = true;
  TWFactory* factory_ = nullptr;
  TWRhythmicItem* defaultItem_ = nullptr;
  TWStoredList orderedList_;
  TWIndexSet<TWRootFolder> roots_;
  TWIndexSet<TWFolder> folders_;
  TWIndexSet<TWRhythmicItem> items_;
};
