#include "library/container.h"

#include <cstdint>
#include <string>
#include <unordered_set>

#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_item.h"
#include "platform/rw_stream.h"
#include "library/display_records.h"

// ---------------------------------------------------------------- TWStoredList

void TWStoredList::restoreGuts(RWvistream& in) {
  std::size_t before = entries();
  std::vector<RWCollectable*> created = restoreMembers(in);
  // A value some reader threw away dies with the stream; the list outlives
  // it and keeps no reference to it.
  for (std::size_t i = before; i < entries(); ++i)
    if (in.isDiscarded((*this)[i])) (*this)[i] = nullptr;
  // Plain collections own nothing: what they were read with is the list's.
  std::vector<RWCollectable*> owned = in.createdWith(created);
  owned_.insert(owned_.end(), owned.begin(), owned.end());
}

void TWStoredList::destroyOwned() {
  clear();
  std::vector<RWCollectable*> owned;
  owned.swap(owned_);
  destroyDistinct(owned);
}

// ---------------------------------------------------------------- TWContainer

namespace {

TWFactory* libraryOf(RWvistream& in, const TWContainer* container) {
  TWFactory* library = in.services().get<TWFactory>();
  if (library == nullptr || &library->container() != container)
    throw RWStreamError("a library container can only be read into its library");
  return library;
}

// Fields of the old layout that nothing uses any more.
void skipInts(RWvistream& in, int count) {
  for (int i = 0; i < count; ++i) {
    std::int32_t ignored;
    in >> ignored;
  }
}

void skipCollectableInts(RWvistream& in, int count) {
  for (int i = 0; i < count; ++i) in.restoreDiscarded<RWCollectableInt>();
}

}  // namespace

TWContainer::TWContainer(const TWContainer& other)
    : RWCollectable(other), name_(other.name_), legacyLayout_(other.legacyLayout_) {}

TWContainer::~TWContainer() = default;

void TWContainer::setFactory(TWFactory* factory) {
  factory_ = factory;
  roots_.setLibrary(factory);
  folders_.setLibrary(factory);
  items_.setLibrary(factory);
}

void TWContainer::setLegacyLayout(bool legacy) {
  if (legacy == legacyLayout_) return;
  std::vector<RWCollectable*> roots(roots_.begin(), roots_.end());
  std::vector<RWCollectable*> folders(folders_.begin(), folders_.end());
  roots_.clear();
  folders_.clear();
  legacyLayout_ = legacy;
  for (RWCollectable* root : roots) roots_.insert(root);
  for (RWCollectable* folder : folders) folders_.insert(folder);
}

void TWContainer::clearIndexes() {
  roots_.clear();
  folders_.clear();
  items_.clear();
  defaultItem_ = nullptr;
}

void TWContainer::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << static_cast<std::int32_t>(legacyLayout_ ? 1 : 0);
  name_.recursiveSaveOn(out);
  out << roots_;
  out << folders_;
  out << items_;
  out << static_cast<const RWCollectable*>(defaultItem_);
  out << static_cast<const RWCollectable&>(orderedList_);
}

TWRhythmicItem* TWContainer::restoreDefaultItem(RWvistream& in) {
  bool created = false;
  TWRhythmicItem* item = in.restoreTyped<TWRhythmicItem>(created);
  if (item != nullptr && !factory_->ownsItem(item)) {
    if (created) delete item;
    throw RWCorruptStreamError("a default item that is in no folder of the library");
  }
  return item;
}

void TWContainer::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  setFactory(libraryOf(in, this));
  clearIndexes();
  orderedList_.destroyOwned();
  // Files of the previous product generation carry the tag "3.0" or older.
  if (!(RWCString("3.0") < RWCString(factory_->version()))) {
    restoreLegacy(in);
  } else {
    std::int32_t legacy;
    in >> legacy;
    legacyLayout_ = legacy != 0;
    in.restoreInPlace(name_);
    in.restoreInPlace(roots_);
    in.restoreInPlace(folders_);
    in.restoreInPlace(items_);
    defaultItem_ = restoreDefaultItem(in);
    in.restoreInPlace(orderedList_);
    // What the library owns it destroys itself.
    orderedList_.disown([this](RWCollectable* member) {
      auto* folder = dynamic_cast<TWFolder*>(member);
      auto* item = dynamic_cast<TWRhythmicItem*>(member);
      return (folder != nullptr && factory_->ownsFolder(folder)) || (item != nullptr && factory_->ownsItem(item));
    });
  }
  checkRead();
}

void TWContainer::restoreLegacy(RWvistream& in) {
  // The layout flag stays as the importer set it.
  skipCollectableInts(in, 1);
  skipInts(in, 2);
  in.restoreInPlace(name_);
  skipInts(in, 1);
  for (int i = 0; i < 4; ++i) in.restoreDiscarded<TWFont>();
  in.restoreDiscarded<RWCollectableString>();
  in.restoreInPlace(roots_);
  in.restoreInPlace(folders_);
  in.restoreInPlace(items_);
  defaultItem_ = restoreDefaultItem(in);
  skipCollectableInts(in, 2);
  skipInts(in, 2);
  {
    bool created = false;
    RWCollectable* discarded = in.restorePointer(created);
    auto* folder = dynamic_cast<TWFolder*>(discarded);
    auto* item = dynamic_cast<TWRhythmicItem*>(discarded);
    bool library = (folder != nullptr && factory_->ownsFolder(folder)) || (item != nullptr && factory_->ownsItem(item));
    if (created && !library) {
      in.forget(discarded);  // a later reference to it reads as null
      delete discarded;
    }
  }
  skipCollectableInts(in, 2);
  skipInts(in, 1 + 3);
}

void TWContainer::checkRead() {
  auto corrupt = [](const char* what) { throw RWCorruptStreamError(std::string("library tree: ") + what); };
  // The members of an index are distinct folders or items the library owns
  // (its sets refuse anything else), so an index as large as what the
  // library owns lists all of it and needs no search for each.
  const bool allFolders = folders_.entries() == factory_->ownedFolders().size();
  // In the order the library came to own them, so repaired indexes list
  // the same way on every run.
  for (TWFolder* folder : factory_->ownedFolders()) {
    if (!allFolders && folders_.find(folder) != folder && folders_.insert(folder) != folder)
      corrupt("two folders with one path");
    if (folder->isRoot()) {
      auto* root = static_cast<TWRootFolder*>(folder);
      if (roots_.find(root) != root && roots_.insert(root) != root) corrupt("two roots with one path");
      if (root->defaultItem() != nullptr && !factory_->ownsItem(root->defaultItem()))
        corrupt("a default item outside the library");
    } else {
      TWFolder* parent = folder->parentFolder();
      if (parent == nullptr || !factory_->ownsFolder(parent)) corrupt("a folder whose parent is not in the library");
      if (parent->subFolders().find(folder) != folder) corrupt("a folder its parent does not list");
    }
    for (RWCollectable* member : folder->subFolders())
      if (static_cast<TWFolder*>(member)->parentFolder() != folder) corrupt("a folder listed by another parent");
    for (RWCollectable* member : folder->items())
      if (static_cast<TWRhythmicItem*>(member)->folder() != folder) corrupt("an item listed by another folder");
  }
  // Items of one name share a hash bucket, and a base may hold hundreds of
  // them; a lookup of each item would compare it with all of them. Only
  // the owned items the index lacks are looked up, as they enter it.
  if (items_.entries() != factory_->ownedItems().size()) {
    std::unordered_set<const RWCollectable*> indexed(items_.begin(), items_.end());
    for (TWRhythmicItem* item : factory_->ownedItems())
      if (indexed.count(item) == 0 && items_.insert(item) != item) corrupt("two items with one path");
  }
  // No two members of an index are equal (of one hash and one path, which
  // would hide one from a lookup by path): both were read into empty sets,
  // whose reader checks items as they enter and folders all at once when
  // the set is read, and what entered them
  // since went through insert, which refuses a member equal to one held.
  // Paths are final by then: a folder joins the library only once its name
  // and parent are read, an item once its folder and name are.
}
