#include "library/factory.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_set>

#include "library/folder_key.h"
#include "library/symbol_manager.h"
#include "model/item_key.h"
#include "model/joined_stroke.h"
#include "model/melodic_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_pattern.h"
#include "platform/rw_stream.h"

// Both facts are worked out before either is reported, so an object of the wrong class is named as
// such even when it is also unowned. A null member fails the cast and counts as the wrong class.
// Pass a parent only together with the kind subFolder: the last test casts to TWSubFolder without
// checking.
void tree_detail::checkMember(const TWFactory* library, const RWCollectable* member, MemberKind kind,
                              const TWFolder* parent) {
  bool ofKind = false;
  bool owned = false;
  if (kind == MemberKind::item) {
    const auto* item = dynamic_cast<const TWRhythmicItem*>(member);
    ofKind = item != nullptr;
    owned = library != nullptr && library->ownsItem(item);
  } else {
    const auto* folder = dynamic_cast<const TWFolder*>(member);
    ofKind = (kind == MemberKind::folder && folder != nullptr) ||
             (kind == MemberKind::root && dynamic_cast<const TWRootFolder*>(member) != nullptr) ||
             (kind == MemberKind::subFolder && dynamic_cast<const TWSubFolder*>(member) != nullptr);
    owned = library != nullptr && library->ownsFolder(folder);
  }
  if (!ofKind) throw RWCorruptStreamError("an object of the wrong class in a library index");
  if (!owned) throw RWCorruptStreamError("an object of no library in a library index");
  // A folder listed by a folder that is not its parent would stay in that
  // list after it is gone (it leaves its parent's list only).
  if (parent != nullptr && static_cast<const TWSubFolder*>(member)->parentFolder() != parent)
    throw RWCorruptStreamError("a folder listed by another parent");
}

bool tree_detail::distinctMembers(const std::vector<RWCollectable*>& members, MemberKind kind) {
  if (kind == MemberKind::item) {
    ItemPaths paths(members.size());
    for (const RWCollectable* member : members)
      if (!paths.add(*static_cast<const TWRhythmicItem*>(member))) return false;
    return true;
  }
  std::unordered_set<std::string> keys;
  keys.reserve(members.size());
  for (const RWCollectable* member : members) {
    const unsigned hash = member->hash();
    std::string key(reinterpret_cast<const char*>(&hash), sizeof hash);
    key += static_cast<const TWFolder*>(member)->path().view();
    if (!keys.insert(std::move(key)).second) return false;
  }
  return true;
}

tree_detail::ItemPaths::ItemPaths(std::size_t expected) {
  // At most three quarters full once every expected key is in.
  std::size_t slots = 16;
  while (slots * 3 < expected * 4) slots *= 2;
  growKeys(slots);
}

void tree_detail::ItemPaths::growKeys(std::size_t slots) {
  std::vector<Key> old;
  old.swap(keys_);
  keys_.assign(slots, Key{});
  shift_ = 64;
  for (std::size_t n = slots; n > 1; n /= 2) --shift_;
  const std::size_t mask = slots - 1;
  for (const Key& key : old) {
    if (key.prefix == kNoPrefix) continue;
    std::size_t at = slotOf(key);
    while (keys_[at].prefix != kNoPrefix) at = (at + 1) & mask;
    keys_[at] = key;
  }
}

tree_detail::ItemPaths::Entry tree_detail::ItemPaths::insertKey(const Key& key) {
  if ((keyCount_ + 1) * 4 > keys_.size() * 3) growKeys(keys_.size() * 2);
  const std::size_t mask = keys_.size() - 1;
  std::size_t at = slotOf(key);
  for (; keys_[at].prefix != kNoPrefix; at = (at + 1) & mask)
    if (keys_[at].samePath(key)) return keys_[at].item == key.item ? Entry::held : Entry::taken;
  keys_[at] = key;
  ++keyCount_;
  return Entry::added;
}

std::uint32_t tree_detail::ItemPaths::prefixId(std::string_view prefix) {
  return prefixes_.try_emplace(std::string(prefix), static_cast<std::uint32_t>(prefixes_.size())).first->second;
}

tree_detail::ItemPaths::Entry tree_detail::enterMember(ItemPaths& paths, const RWCollectable* member, unsigned hash) {
  return paths.enter(*static_cast<const TWRhythmicItem*>(member), hash);
}

const void* tree_detail::ItemPaths::probeStart(const TWRhythmicItem& item, unsigned hash) const {
  // The folder's prefix is taken only as a real entry found it: a folder
  // met here first may still be on its way to its final path.
  if (item.folder() != lastFolder_ || lastFolder_ == nullptr || lastPrefix_ == kNoPrefix || item.isPathKey() ||
      !TWFolder::isPlainPathName(item.itemName().view()))
    return nullptr;
  return &keys_[slotOf(Key{hash, lastPrefix_, {}, nullptr})];
}

void tree_detail::prefetchMember(const ItemPaths& paths, const RWCollectable* member) {
  const auto& item = *static_cast<const TWRhythmicItem*>(member);
  // (A function whose only effect is a prefetch counts as having none, and
  // its calls may be dropped: the address is asked for and fetched here.)
  if (const void* slot = paths.probeStart(item, item.hash())) __builtin_prefetch(slot);
}

void tree_detail::expectItems(TWFactory* library, std::size_t count) {
  if (library != nullptr) library->expectItems(count);
}

bool tree_detail::ItemPaths::add(const TWRhythmicItem& item) { return enter(item, item.hash()) == Entry::added; }

tree_detail::ItemPaths::Entry tree_detail::ItemPaths::enter(const TWRhythmicItem& item, unsigned hash) {
  const TWFolder* folder = item.folder();
  const std::string_view name = item.itemName().view();
  if (!item.isPathKey() && folder != nullptr && TWFolder::isPlainPathName(name)) {
    // Items mostly come folder by folder.
    if (folder != lastFolder_) {
      auto [known, fresh] = folders_.try_emplace(folder, kNoPrefix);
      if (fresh) {
        const RWCString path = folder->path();
        const std::string_view text = path.view();
        if (text.empty() || text.back() == '\\' || text.back() == ':') known->second = prefixId(text);
      }
      lastFolder_ = folder;
      lastPrefix_ = known->second;
    }
    if (lastPrefix_ != kNoPrefix) return insertKey(Key{hash, lastPrefix_, name, &item});
  }
  const RWCollectableString path = item.fullPath();
  const std::string_view text = path.view();
  const std::size_t cut = text.find_last_of("\\:");
  const std::size_t leafStart = cut == std::string_view::npos ? 0 : cut + 1;
  const std::uint32_t prefix = prefixId(text.substr(0, leafStart));
  const std::string& leaf = leaves_.emplace_back(text.substr(leafStart));
  return insertKey(Key{hash, prefix, leaf, &item});
}

namespace {

// Zero fails as well as negative values, so a size of 0 is refused by the item makers below.
bool positive(const LMFraction& value) { return value.numerator() > 0; }

// The text every practice cycle carries as its style.
constexpr const char* kPracticeStyle = "Practice Cycle";

}  // namespace

TWFactory::TWFactory(TWInstrument* owner) : owner_(owner), symbols_(std::make_unique<TWSymbolManager>()) {
  // The container keeps a pointer back to this object. That pointer stays good because the class
  // can be neither copied nor moved.
  container_.setFactory(this);
}

TWFactory::~TWFactory() { destroyAll(); }

void TWFactory::destroyAll() {
  container_.clearIndexes();
  container_.orderedList_.destroyOwned();
  // Everything goes at once. The cells of the library's sequences let go of
  // the library's items they play without telling them, and every item
  // drops those sequences from its users, so that no item, as it goes,
  // walks the cells of each sequence that played it. Sequences the library
  // does not own (copies, other documents) are still told as items go.
  for (TWRhythmicItem* item : items_.members()) {
    if (!item->isSequence()) continue;
    auto* sequence = static_cast<TWRhythmicSequence*>(item);
    for (std::size_t i = 0; i < sequence->cellCount(); ++i) {
      TWSequencedItem* cell = sequence->cell(i);
      if (ownsItem(cell->item())) cell->forgetItem();
    }
  }
  for (TWRhythmicItem* item : items_.members()) item->forgetUsersOwnedBy(*this);
  // Nor does each item leave its folder's set, one search and shift each.
  for (TWFolder* folder : folders_.members()) folder->mutableItems().clear();
  // Items before folders: an item leaves its folder as it goes.
  for (TWRhythmicItem* item : items_.take()) delete item;
  for (TWFolder* folder : folders_.take()) delete folder;
}

// ---------------------------------------------------------------- persistence

void TWFactory::readContainer(RWvistream& in) {
  static std::atomic<std::uint64_t> lastReadSerial{0};
  destroyAll();
  TWFactory* previous = in.services().get<TWFactory>();
  in.services().set<TWFactory>(this);
  readSerial_ = ++lastReadSerial;
  auto abandon = [&] {
    readSerial_ = 0;
    in.services().set<TWFactory>(previous);
    destroyAll();
  };
  try {
    in.restoreInPlace(container_);
  } catch (const RWStreamError&) {
    abandon();
    throw;
  } catch (const std::exception& error) {
    // Values that make no sense (a width that overflows, an index out of
    // range) are damage like any other: callers abandon the file on a
    // stream error.
    abandon();
    throw RWCorruptStreamError(std::string("library: ") + error.what());
  } catch (...) {
    abandon();
    throw;
  }
  readSerial_ = 0;
  in.services().set<TWFactory>(previous);
}

void TWFactory::writeContainer(RWvostream& out) const { out << static_cast<const RWCollectable&>(container_); }

// ---------------------------------------------------------------- names and lookup

bool TWFactory::isValidName(const RWCString& name) {
  // Both characters are path syntax: a root "Lib" has the path "Lib:", its sub-folder "A" the path
  // "Lib:A\", and an item "x" in it "Lib:A\x". A separator inside a name would make these paths
  // ambiguous.
  return !name.isNull() && name.first('\\') == RW_NPOS && name.first(':') == RW_NPOS;
}

TWRootFolder* TWFactory::firstRootFolder() const {
  const RWSet& roots = container_.roots();
  return roots.isEmpty() ? nullptr : static_cast<TWRootFolder*>(*roots.begin());
}

// The set is searched with a temporary key object that stands in for a folder of that path.
// Callers in this code pass folder paths with their closing ":" or "\".
TWFolder* TWFactory::findFolder(const RWCString& path) const {
  TWFolderKey key(path);
  return static_cast<TWFolder*>(container_.folders().find(&key));
}

TWRhythmicItem* TWFactory::findItem(const RWCString& fullPath) const {
  TWItemKey key(fullPath);
  return static_cast<TWRhythmicItem*>(container_.items().find(&key));
}

bool TWFactory::isFreeItemPath(const RWCString& fullPath) const { return findItem(fullPath) == nullptr; }

// Only the address is looked up; nothing is read through the pointer. That lets callers ask about
// a pointer before they use it.
bool TWFactory::ownsFolder(const TWFolder* folder) const { return folder != nullptr && folders_.contains(folder); }

bool TWFactory::ownsItem(const TWRhythmicItem* item) const { return item != nullptr && items_.contains(item); }

void TWFactory::adoptItem(TWRhythmicItem* item) { items_.insert(item); }

void TWFactory::prefetchAdoption(const TWRhythmicItem* item) const {
  items_.prefetch(item);
  container_.items_.prefetchPath(item);
}

void TWFactory::releaseItem(TWRhythmicItem* item) { items_.erase(item); }

TWFolder* TWFactory::folderForHandle(const char* handle) const {
  TWFolder* folder = objectForHandle<TWFolder>(handle);
  return ownsFolder(folder) ? folder : nullptr;
}

TWRhythmicItem* TWFactory::itemForHandle(const char* handle) const {
  TWRhythmicItem* item = objectForHandle<TWRhythmicItem>(handle);
  return ownsItem(item) ? item : nullptr;
}

// ---------------------------------------------------------------- folders

TWRootFolder* TWFactory::addRootFolder(const RWCString& name) {
  if (!isValidName(name)) return nullptr;
  // The root is built before the path test because the path is taken from the object itself. When
  // the path is taken, the unique_ptr destroys the new root again.
  auto root = std::make_unique<TWRootFolder>(name, this);
  if (findFolder(root->path()) != nullptr) return nullptr;
  container_.roots_.insert(root.get());
  container_.folders_.insert(root.get());
  return root.release();
}

TWSubFolder* TWFactory::addSubFolder(const RWCString& name, TWFolder* parent) {
  if (!ownsFolder(parent) || !isValidName(name)) return nullptr;
  // The path is put together by hand, so nothing has to be built or undone when it is taken. For
  // the parent "Lib:" and the name "A" the test is for "Lib:A\".
  if (findFolder(parent->path() + name.view() + "\\") != nullptr) return nullptr;
  auto folder = std::make_unique<TWSubFolder>(name, parent);
  container_.folders_.insert(folder.get());
  parent->mutableSubFolders().insert(folder.get());
  return folder.release();
}

// Gaps are filled: with SubFolder1 and SubFolder3 present the result is "SubFolder2". Only folders
// are looked at, and the name is not reserved, so a second call before the folder is added gives
// the same name. The loop ends because the folders are finite in number.
RWCString TWFactory::freeSubFolderName(const TWFolder* parent) const {
  RWCString prefix = parent != nullptr ? parent->path() : RWCString();
  for (unsigned n = 1;; ++n) {
    RWCString name = "SubFolder" + std::to_string(n);
    if (findFolder(prefix + name.view() + "\\") == nullptr) return name;
  }
}

bool TWFactory::canDeleteFolder(const TWFolder* folder) const {
  return ownsFolder(folder) && !folder->isRoot() && folder->subFolders().isEmpty() && folder->items().isEmpty();
}

bool TWFactory::removeFolder(TWFolder* folder) {
  // Unlike canDeleteFolder, this test lets an empty root through, which is why the folder is also
  // taken out of the roots below.
  if (!ownsFolder(folder) || !folder->subFolders().isEmpty() || !folder->items().isEmpty()) return false;
  container_.folders_.removeReference(folder);
  container_.roots_.removeReference(folder);
  delete folder;  // a sub-folder leaves its parent's subFolders as it goes
  return true;
}

bool TWFactory::deleteTree(TWFolder* folder) {
  if (!ownsFolder(folder)) return false;
  // The folders below, parents before children.
  std::vector<TWFolder*> below;
  for (RWCollectable* member : folder->subFolders()) below.push_back(static_cast<TWFolder*>(member));
  // The loop goes by index because the vector grows while it is walked, which would invalidate
  // iterators. If the folder lists A and B, and A lists C, the result is A, B, C.
  for (std::size_t i = 0; i < below.size(); ++i)
    for (RWCollectable* member : below[i]->subFolders()) below.push_back(static_cast<TWFolder*>(member));
  // Items are gathered before any is removed, since removeItem takes each one out of the very set
  // that would otherwise be under iteration.
  std::vector<TWRhythmicItem*> items;
  auto collectItems = [&items](const TWFolder* holder) {
    for (RWCollectable* member : holder->items()) items.push_back(static_cast<TWRhythmicItem*>(member));
  };
  collectItems(folder);
  for (const TWFolder* sub : below) collectItems(sub);
  for (TWRhythmicItem* item : items) removeItem(item);
  // Going backwards destroys children before their parents, so each sub-folder can still leave the
  // list of a living parent. With A, B, C gathered above, C goes first and A last.
  for (auto it = below.rbegin(); it != below.rend(); ++it) {
    container_.folders_.removeReference(*it);
    delete *it;
  }
  container_.folders_.removeReference(folder);
  container_.roots_.removeReference(folder);
  return true;
}

bool TWFactory::renameFolder(TWFolder* folder, const RWCString& newName) {
  if (!ownsFolder(folder) || !isValidName(newName)) return false;
  TWFolder* parent = folder->parentFolder();
  RWCString newPath = folder->isRoot() ? newName + ":" : parent->path() + newName.view() + "\\";
  // The folder itself is still indexed here, so renaming it to the name it already has finds its
  // own path and returns false.
  if (findFolder(newPath) != nullptr) return false;
  // The sets hash by name: out under the old name, in under the new one.
  // Descendants keep their names, so their places stay good.
  container_.folders_.removeReference(folder);
  if (folder->isRoot()) {
    container_.roots_.removeReference(folder);
    static_cast<TWRootFolder*>(folder)->setName(newName);
    container_.roots_.insert(folder);
  } else {
    parent->mutableSubFolders().removeReference(folder);
    static_cast<TWSubFolder*>(folder)->setName(newName);
    parent->mutableSubFolders().insert(folder);
  }
  container_.folders_.insert(folder);
  return true;
}

// The root named in the path is not looked at: "Lib:A\B" gives A, then B, below the first root
// whatever that root is called. An empty path returns the root itself. If a level cannot be made,
// the levels already created stay.
TWFolder* TWFactory::addFolderPath(const RWCString& path) {
  TWFolder* folder = firstRootFolder();
  if (folder == nullptr) return nullptr;
  std::size_t colon = path.last(':');
  RWCString rest = colon == RW_NPOS ? path : path.from(colon + 1);
  std::size_t start = 0;
  while (start < rest.length()) {
    std::size_t end = rest.index("\\", start);
    // The last level may lack a closing "\" and then takes the rest of the text. The start moves
    // past the end in that case, which stops the loop.
    if (end == RW_NPOS) end = rest.length();
    RWCString level = rest(start, end - start);
    start = end + 1;
    // Empty levels, from a doubled or leading "\", are skipped rather than refused.
    if (level.isNull()) continue;
    TWFolder* next = findFolder(folder->path() + level.view() + "\\");
    if (next == nullptr) next = addSubFolder(level, folder);
    if (next == nullptr) return nullptr;
    folder = next;
  }
  return folder;
}

void TWFactory::createDirectories(const TWFolder* folder, const RWCString& baseDirectory) const {
  if (folder != nullptr) folder->createDirectory(baseDirectory);
}

// ---------------------------------------------------------------- items

bool TWFactory::enterItem(TWRhythmicItem* item, TWFolder* folder) {
  if (item == nullptr || !ownsFolder(folder) || item->folder() != folder) return false;
  // An item that is already entered finds itself under its own path and is refused, so no item is
  // entered twice.
  if (!isValidName(item->itemName()) || !isFreeItemPath(item->fullPath())) return false;
  // The folder may still refuse, so it is asked before the container's index is touched; a refusal
  // then leaves nothing to undo there.
  if (!folder->enterItem(item)) return false;
  container_.items_.insert(item);
  return true;
}

bool TWFactory::renameItem(TWRhythmicItem* item, const RWCString& newName) {
  if (!ownsItem(item) || !isValidName(newName) || item->folder() == nullptr) return false;
  // As with folders, the item's current name counts as taken, so renaming to the same name returns
  // false.
  if (!isFreeItemPath(item->folder()->path() + newName.view())) return false;
  TWFolder* folder = item->folder();
  // Out by identity under the old name (the hash), in under the new one.
  folder->mutableItems().removeReference(item);
  container_.items_.removeReference(item);
  item->setName(newName);
  folder->mutableItems().insert(item);
  container_.items_.insert(item);
  return true;
}

TWRhythmicItem* TWFactory::defaultItemFor(const TWFolder* folder) const {
  // Under the legacy layout the folder plays no part, so even a null folder yields the container's
  // default item.
  if (legacyLayout()) return container_.defaultItem();
  if (folder == nullptr) return nullptr;
  TWRootFolder* root = const_cast<TWFolder*>(folder)->rootFolder();
  return root != nullptr ? root->defaultItem() : nullptr;
}

bool TWFactory::canDeleteItem(const TWRhythmicItem* item) const {
  if (!ownsItem(item)) return false;
  if (item == defaultItemFor(item->folder())) return false;
  // Nor the default item of another root, which would be left dangling.
  if (item == container_.defaultItem()) return false;
  for (RWCollectable* member : container_.roots())
    if (static_cast<TWRootFolder*>(member)->defaultItem() == item) return false;
  return !item->hasUsers();
}

// Default-item references are cleared, and the indexes left, while the item still exists, because
// the sets need its name to find it. Whether the item is in use is not tested here; that is the
// business of canDeleteItem.
bool TWFactory::removeItem(TWRhythmicItem* item) {
  if (!ownsItem(item)) return false;
  if (container_.defaultItem() == item) container_.setDefaultItem(nullptr);
  for (RWCollectable* member : container_.roots()) {
    auto* root = static_cast<TWRootFolder*>(member);
    if (root->defaultItem() == item) root->setDefaultItem(nullptr);
  }
  container_.items_.removeReference(item);
  if (item->folder() != nullptr) item->folder()->leaveItem(item);
  releaseItem(item);
  delete item;
  return true;
}

RWCString TWFactory::deleteItem(TWRhythmicItem* item) {
  if (!ownsItem(item)) return RWCString();
  if (canDeleteItem(item)) {
    removeItem(item);
    return RWCString();
  }
  const RWOrdered& users = item->users();
  // An item that may not be deleted although nothing uses it can only have been refused as a
  // default item. A default item that does have users gets the list of their paths instead.
  if (users.isEmpty()) return "Default";
  // The users list holds one entry per cell; each path is named once.
  constexpr std::size_t kMoreNamed = 10;
  std::unordered_set<std::string> listed;
  auto pathOf = [](RWCollectable* user) { return static_cast<TWRhythmicItem*>(static_cast<TWRhythmicSequence*>(user))->fullPath(); };
  RWCString first = pathOf(users.first());
  RWCString text = first;
  listed.insert(first.str());
  std::size_t more = 0;
  for (std::size_t i = 1; i < users.entries() && more < kMoreNamed; ++i) {
    RWCString path = pathOf(users[i]);
    if (!listed.insert(path.str()).second) continue;
    text.append("; ").append(path.view());
    ++more;
  }
  text.append(" ...");
  return text;
}

RWCString TWFactory::uniqueCopyName(const RWCString& name, const TWFolder* target) const {
  RWCString prefix = target != nullptr ? target->path() : RWCString();
  // A candidate must be free among folders too, although their paths differ from item paths by the
  // closing "\". If "Tin" and "Copy of Tin" are taken, the next one tried is "Copy(1) of Tin".
  auto isFree = [&](const RWCString& candidate) {
    return findItem(prefix + candidate.view()) == nullptr && findFolder(prefix + candidate.view() + "\\") == nullptr;
  };
  if (isFree(name)) return name;
  RWCString candidate = "Copy of " + name;
  if (isFree(candidate)) return candidate;
  // Each taken candidate is a distinct item or folder, so this ends.
  for (unsigned n = 1;; ++n) {
    candidate = RWCString("Copy(") + std::to_string(n) + ") of " + name.view();
    if (isFree(candidate)) return candidate;
  }
}

TWRhythmicItem* TWFactory::pasteItem(const TWRhythmicItem* item, TWFolder* folder, const RWCString& name) {
  if (item == nullptr || !ownsFolder(folder)) return nullptr;
  // An item already at that path is returned as it is, and the source is not copied. Past this
  // line only a sub-folder of the same name can make uniqueCopyName choose another name.
  if (TWRhythmicItem* existing = findItem(folder->path() + name.view())) return existing;
  std::unique_ptr<TWRhythmicItem> copy(item->clone());
  if (copy == nullptr) return nullptr;
  copy->setName(uniqueCopyName(name, folder));
  // enterItem demands that the item already points at the folder it is entered into, so this must
  // come first. If entering fails, the unique_ptr destroys the clone.
  copy->setFolder(folder);
  if (!enterItem(copy.get(), folder)) return nullptr;
  TWRhythmicItem* pasted = copy.release();
  // Rebinding waits until the copy has its place in this library; the source may belong to another
  // one.
  pasted->rebind();
  return pasted;
}

namespace {

// Enters `item` or destroys it.
template <class T>
T* entered(TWFactory& library, std::unique_ptr<T> item, TWFolder* folder) {
  if (!library.enterItem(item.get(), folder)) return nullptr;
  return item.release();
}

}  // namespace

TWRhythmicCycle* TWFactory::newRhythmicCycle(const RWCString& name, const RWCString& comments, TWFolder* folder,
                                             const LMFraction& sam, const LMFraction& length,
                                             const LMFraction& beats, const LMFraction& wrapAt) {
  // Sizes, name and path are tested before the object is built, so the constructor never sees a
  // folder of another library or a size of 0 or less. The value of sam is not restricted.
  if (!ownsFolder(folder) || !positive(length) || !positive(beats) || !positive(wrapAt)) return nullptr;
  if (!isValidName(name) || !isFreeItemPath(folder->path() + name.view())) return nullptr;
  return entered(*this, std::make_unique<TWRhythmicCycle>(name, comments, folder, sam, length, beats, wrapAt), folder);
}

TWRhythmicPattern* TWFactory::newRhythmicPattern(const RWCString& name, const RWCString& comments, TWFolder* folder,
                                                 const LMFraction& length, const LMFraction& beats,
                                                 const LMFraction& wrapAt) {
  if (!ownsFolder(folder) || !positive(length) || !positive(beats) || !positive(wrapAt)) return nullptr;
  if (!isValidName(name) || !isFreeItemPath(folder->path() + name.view())) return nullptr;
  return entered(*this, std::make_unique<TWRhythmicPattern>(name, comments, folder, length, beats, wrapAt), folder);
}

TWJoinedStroke* TWFactory::newJoinedStroke(const RWCString& name, const RWCString& comments, TWFolder* folder,
                                           TWStroke* silence) {
  if (!ownsFolder(folder) || !isValidName(name) || !isFreeItemPath(folder->path() + name.view())) return nullptr;
  // The one silence stroke is passed for both stroke arguments.
  return entered(*this, std::make_unique<TWJoinedStroke>(name, comments, folder, silence, silence), folder);
}

TWMelodicStroke* TWFactory::newMelodicStroke(const RWCString& name, const RWCString& comments, TWFolder* folder) {
  if (!ownsFolder(folder) || !isValidName(name) || !isFreeItemPath(folder->path() + name.view())) return nullptr;
  return entered(*this, std::make_unique<TWMelodicStroke>(name, comments, folder), folder);
}

// ---------------------------------------------------------------- lists

std::string TWFactory::listFolders(const TWFolder* folder, const TWFolderFilter& filter) const {
  std::string list;
  if (folder == nullptr) {
    for (RWCollectable* member : container_.roots()) {
      auto* root = static_cast<TWRootFolder*>(member);
      appendListEntry(list, legacyLayout() ? std::string_view("Root") : root->storedName().view(), TWListKind::kFolder,
                      root);
    }
    return list;
  }
  // Only whether the duration is zero matters here; its actual value is not compared with
  // anything. The filter is not consulted at all when the roots are listed.
  bool everyFolder = filter.duration == LMFraction();
  for (RWCollectable* member : folder->subFolders()) {
    auto* sub = static_cast<TWFolder*>(member);
    if (!everyFolder && !holdsPracticeCycle(sub, filter.practiceTempo)) continue;
    appendListEntry(list, sub->name().view(), TWListKind::kFolder, sub);
  }
  return list;
}

// Only the folder's own items are looked at, so a practice cycle deeper in the tree does not
// count. The tempo range includes both ends: a sequence from 2 to 4 matches the levels 2, 3 and 4,
// provided its style text is exactly the practice one.
bool TWFactory::holdsPracticeCycle(const TWFolder* folder, std::int32_t practiceTempo) {
  for (RWCollectable* member : folder->items()) {
    auto* sequence = dynamic_cast<TWRhythmicSequence*>(member);
    if (sequence == nullptr) continue;
    if (sequence->fromTempo() <= practiceTempo && practiceTempo <= sequence->toTempo() &&
        sequence->attribute(TWSequenceAttribute::style) == kPracticeStyle)
      return true;
  }
  return false;
}

std::string TWFactory::listItems(const TWFolder* folder, int applicationMode) const {
  std::string list;
  if (folder == nullptr) return list;
  for (RWCollectable* member : folder->items()) {
    auto* item = static_cast<TWRhythmicItem*>(member);
    TWListKind kind = TWListKind::kSequence;
    if (!item->isSequence()) {
      // The mode is consulted for non-sequences only, so sequences are listed in every mode and
      // keep the same kind under both layouts.
      if (applicationMode == 1) continue;
      kind = legacyLayout() ? TWListKind::kLegacyItem : TWListKind::kItem;
    }
    appendListEntry(list, item->itemName().view(), kind, item);
  }
  return list;
}
