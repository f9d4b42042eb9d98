#include "model/rhythmic_item.h"

#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "library/factory.h"
#include "library/folder.h"
#include "model/item_key.h"
#include "model/rhythmic_sequence.h"
#include "platform/rw_stream.h"

namespace {

// The hash of the name every item starts with; an item read from a file
// gets its own name a moment later.
unsigned defaultNameHash() {
  static const unsigned hash = RWCString("Item").hash();
  return hash;
}

}  // namespace

TWRhythmicItem::TWRhythmicItem() : nameHash_(defaultNameHash()) {}

TWRhythmicItem::TWRhythmicItem(const RWCString& name, const RWCString& comments, TWFolder* folder)
    : name_(name), nameHash_(name_.hash()), comments_(comments), folder_(folder) {}

TWRhythmicItem::TWRhythmicItem(const TWRhythmicItem& other)
    : RWCollectable(other),
      TWHostNamed(other),
      reserved_(other.reserved_),
      name_(other.name_),
      nameHash_(other.nameHash_),
      comments_(other.comments_),
      folder_(other.folder_) {}

TWRhythmicItem::~TWRhythmicItem() {
  // Every sequence still listed here is alive (a sequence gives its entries
  // back as its cells are destroyed), so telling it is safe; afterwards no
  // cell refers to this item.
  std::vector<TWRhythmicSequence*> users;
  std::unordered_set<const RWCollectable*> seen;
  for (RWCollectable* user : users_)
    if (seen.insert(user).second) users.push_back(static_cast<TWRhythmicSequence*>(user));
  users_.clear();
  for (TWRhythmicSequence* user : users) user->forgetItem(this);
  if (folder_ != nullptr && folder_->holdsItem(this)) folder_->leaveItem(this);
  if (folder_ == nullptr && orphanedFrom_ != nullptr) orphanedFrom_->releaseItem(this);
}

int TWRhythmicItem::compareTo(const RWCollectable* other) const {
  const auto* item = dynamic_cast<const TWRhythmicItem*>(other);
  if (item == nullptr) return RWCollectable::compareTo(other);
  RWCollectableString mine = fullPath();
  RWCollectableString theirs = item->fullPath();
  return mine < theirs ? -1 : (theirs < mine ? 1 : 0);
}

// A key's name is cut from its path; a real item's hash is kept with its name.
unsigned TWRhythmicItem::hash() const { return pathKey_ ? name().hash() : nameHash_; }

bool TWRhythmicItem::isEqual(const RWCollectable* other) const {
  if (other == this) return true;
  // Items of one name are mostly of one class: the same dynamic type needs
  // no search of the class tree (a third of a load went into these casts).
  const auto* item = typeid(*other) == typeid(*this) ? static_cast<const TWRhythmicItem*>(other)
                                                     : dynamic_cast<const TWRhythmicItem*>(other);
  if (item == nullptr) return false;
  // Every item of a name shares one hash bucket, so this runs once for each
  // item of that name on every lookup. The full path is the folder's path
  // and the name: compare the two parts without building the texts, unless
  // a key stands for a path of its own or a name could run into its folder.
  if (folder_ != nullptr && item->folder_ != nullptr && !pathKey_ && !item->pathKey_) {
    if (name_ == item->name_) return TWFolder::samePath(folder_, item->folder_);
    if (TWFolder::isPlainPathName(name_.view()) && TWFolder::isPlainPathName(item->name_.view())) return false;
  }
  // A lookup by path: the key's text against this item's folder and name,
  // without building the item's path.
  const TWRhythmicItem* real = pathKey_ ? item : this;
  const TWRhythmicItem* key = pathKey_ ? this : item;
  if (key->pathKey_ && !real->pathKey_ && real->folder_ != nullptr) {
    std::string_view text = static_cast<const TWItemKey*>(key)->key().view();
    const std::string_view name = real->name_.view();
    if (text.size() < name.size() || text.substr(text.size() - name.size()) != name) return false;
    text.remove_suffix(name.size());
    return TWFolder::hasPath(real->folder_, text);
  }
  return item->fullPath() == fullPath();
}

void TWRhythmicItem::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << static_cast<const RWCollectable*>(folder_);
  out << static_cast<std::int32_t>(0);
  name_.recursiveSaveOn(out);
  comments_.recursiveSaveOn(out);
  itemVersion_.recursiveSaveOn(out);
}

void TWRhythmicItem::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  // The folder belongs to the library being loaded (it joins it as it is
  // read), never to the item.
  tryRecursiveRestore(in, folder_);
  in >> reserved_;
  name_.recursiveRestoreFrom(in);
  nameHash_ = name_.hash();
  comments_.recursiveRestoreFrom(in);
  // Entering an item its folder holds already changes nothing: one search
  // of the folder's set settles the usual case.
  if (folder_ != nullptr && !folder_->enterItem(this) && !folder_->holdsItem(this))
    throw RWCorruptStreamError("an item that cannot enter its folder (a path held twice): " + fullPath().str());
  itemVersion_.recursiveRestoreFrom(in);
  static_cast<RWCString&>(itemVersion_) = RWCString(kItemVersion);
}

bool TWRhythmicItem::uses(const TWRhythmicItem*) const { return false; }

RWCollectableString TWRhythmicItem::fullPath() const {
  if (folder_ == nullptr) return name_;
  return RWCollectableString(folder_->path() + name_.view());
}

RWCollectableString TWRhythmicItem::name() const { return name_; }
bool TWRhythmicItem::isSequence() const { return false; }
void TWRhythmicItem::unusedSlot16(RWCollectable*) {}
bool TWRhythmicItem::convertLegacy() { return true; }
void TWRhythmicItem::rebindSounds(TWInstrument*) {}
TWSpecificSequence* TWRhythmicItem::specific(std::size_t) { return nullptr; }

TWFactory* TWRhythmicItem::library() const { return folder_ != nullptr ? folder_->factory() : nullptr; }

void TWRhythmicItem::addUser(TWRhythmicSequence* sequence) { users_.append(sequence); }

void TWRhythmicItem::removeUser(const TWRhythmicSequence* sequence) { users_.removeReference(sequence); }

void TWRhythmicItem::forgetUsersOwnedBy(const TWFactory& library) {
  if (users_.isEmpty()) return;
  std::vector<RWCollectable*> kept;
  for (RWCollectable* user : users_)
    if (!library.ownsItem(static_cast<const TWRhythmicSequence*>(user))) kept.push_back(user);
  if (kept.size() == users_.entries()) return;
  users_.clear();
  for (RWCollectable* user : kept) users_.append(user);
}
