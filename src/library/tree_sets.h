// The hashed sets by which a library indexes its folders and items. They are
// stored exactly as RWSet (same class identifier and layout) but accept only
// members of the set's class that the library already owns, which a folder or
// item does as soon as its own read completes. A stored member of another
// class, or one the library cannot own, fails the read as corrupt, and the
// set's reader then destroys what it created, so nothing read is left
// without an owner. A folder's sub-folders set also accepts only folders whose
// parent is that folder, so that a folder is listed by its own parent alone
// and leaves every list that holds it when it goes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/rw_hashed.h"
#include "platform/rw_identity_table.h"
#include "platform/rw_stream.h"

class TWFactory;
class TWFolder;
class TWRootFolder;
class TWSubFolder;
class TWRhythmicItem;

namespace tree_detail {
enum class MemberKind { folder, root, subFolder, item };
template <class T>
constexpr MemberKind memberKind();
template <>
constexpr MemberKind memberKind<TWFolder>() { return MemberKind::folder; }
template <>
constexpr MemberKind memberKind<TWRootFolder>() { return MemberKind::root; }
template <>
constexpr MemberKind memberKind<TWSubFolder>() { return MemberKind::subFolder; }
template <>
constexpr MemberKind memberKind<TWRhythmicItem>() { return MemberKind::item; }
// Throws RWCorruptStreamError unless `member` is of `kind` and owned by
// `library` and, when `parent` is given, a sub-folder of `parent`.
void checkMember(const TWFactory* library, const RWCollectable* member, MemberKind kind,
                 const TWFolder* parent = nullptr);
// Whether no two of `members` (each checked by checkMember for `kind`) are
// equal: of one hash and one path text, which is what isEqual compares.
bool distinctMembers(const std::vector<RWCollectable*>& members, MemberKind kind);

// Which (hash, full path) pairs of items were met, without building each
// item's path. A path splits at its last "\" or ":" into a prefix and a
// leaf, one way only; an item whose name holds neither splits into its
// folder's path and its name, so the folder's path is built once for all
// its items. Other items (a name that could run into its folder, a key, no
// folder) are split from their built path, which gives the same pairs.
class ItemPaths {
 public:
  explicit ItemPaths(std::size_t expected);
  // What entering an item found: its path new (the item now entered), the
  // item itself entered before, or another item of its hash and path.
  enum class Entry { added, held, taken };
  Entry enter(const TWRhythmicItem& item, unsigned hash);
  // False when an item of the same hash and path was added before.
  bool add(const TWRhythmicItem& item);
  // The slot where entering `item` (of hash `hash`) will start its probe,
  // when it is of the folder entered last (items come folder by folder),
  // else null: for fetching it ahead. Nothing is entered or cached.
  const void* probeStart(const TWRhythmicItem& item, unsigned hash) const;

 private:
  struct Key {
    unsigned hash = 0;
    std::uint32_t prefix = ~std::uint32_t{0};  // kNoPrefix: an empty slot
    std::string_view leaf;
    // Which item entered the key: not part of it (a set read sees an item
    // again as the same member, not as a second one of its path).
    const TWRhythmicItem* item = nullptr;
    bool samePath(const Key& other) const {
      return hash == other.hash && prefix == other.prefix && leaf == other.leaf;
    }
  };
  static constexpr std::uint32_t kNoPrefix = ~std::uint32_t{0};
  std::uint32_t prefixId(std::string_view prefix);

  // A folder's path as a prefix id; kNoPrefix when the path does not end
  // where a split would cut it.
  std::unordered_map<const TWFolder*, std::uint32_t> folders_;
  const TWFolder* lastFolder_ = nullptr;
  std::uint32_t lastPrefix_ = kNoPrefix;
  std::unordered_map<std::string, std::uint32_t> prefixes_;
  // Leaves split from built paths (a deque keeps the views valid).
  std::deque<std::string> leaves_;
  // The keys met, open-addressed (an empty slot has prefix kNoPrefix, which
  // no key has): one probe of one array per item instead of a node each.
  Entry insertKey(const Key& key);
  std::size_t slotOf(const Key& key) const {
    // The hash is the name's already; the leaf is compared, not hashed.
    const std::uint64_t mixed = (static_cast<std::uint64_t>(key.hash) << 32 | key.prefix) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> shift_);
  }
  void growKeys(std::size_t slots);
  std::vector<Key> keys_;
  std::size_t keyCount_ = 0;
  unsigned shift_ = 64;
};
// ItemPaths::enter for a member checked to be an item (checkMember) whose
// hash is `hash`.
ItemPaths::Entry enterMember(ItemPaths& paths, const RWCollectable* member, unsigned hash);
// Fetches ItemPaths::probeStart ahead for a member that is an item.
void prefetchMember(const ItemPaths& paths, const RWCollectable* member);
// Makes room in `library` (may be null) for `count` more items.
void expectItems(TWFactory* library, std::size_t count);
}  // namespace tree_detail

template <class T>
class TWIndexSet : public RWSet {
 public:
  explicit TWIndexSet(TWFactory* library = nullptr, const TWFolder* parent = nullptr)
      : library_(library), parent_(parent) {}
  TWIndexSet(const TWIndexSet&) = delete;
  TWIndexSet& operator=(const TWIndexSet&) = delete;

  void setLibrary(TWFactory* library) { library_ = library; }

  // Refuses (throws RWCorruptStreamError) what is not a T of the library
  // (or, for a folder's sub-folders, not a child of that folder); otherwise
  // as RWSet::insert.
  RWCollectable* insert(RWCollectable* member) override {
    tree_detail::checkMember(library_, member, tree_detail::memberKind<T>(), parent_);
    if (paths_ != nullptr) {
      // An items index being read: see restoreItems. An item's path is
      // final once it is read (its folder joined the library only after its
      // own name and parent were read, and the item entered it only after
      // its name), so it is checked while the item is still in the cache
      // rather than in a second pass over every item. The table of paths
      // also tells a member given again (which enters once, as insert has
      // it), and the name is hashed once for both tables.
      const unsigned hash = member->hash();
      switch (tree_detail::enterMember(*paths_, member, hash)) {
        case tree_detail::ItemPaths::Entry::added:
          addHashed(member, hash);
          return member;
        case tree_detail::ItemPaths::Entry::held:
          return member;
        case tree_detail::ItemPaths::Entry::taken:
          break;
      }
      throw RWCorruptStreamError("equal members in a set");
    }
    if (reading_ == nullptr) return RWSet::insert(member);
    // Folders being read: see restoreGuts.
    if (reading_->find(member) != RWIdentityTable::kAbsent) return member;
    reading_->insert(member, 0);
    add(member);
    return member;
  }

  // While an items index is read, an item that enters its folder (during
  // its own read, well before it reaches this set) has the slot its path
  // will take fetched meanwhile: see ItemPaths::probeStart.
  void prefetchPath(const RWCollectable* member) const {
    if (paths_ != nullptr) tree_detail::prefetchMember(*paths_, member);
  }

  // Members hash by name only, and a library holds hundreds of folders or
  // items of one name, so inserting each member read would compare it with
  // every other of its name. Into an empty set the members enter without
  // that search (a member given twice enters once, as insert has it):
  // items are checked for equal paths by one table as they enter, folders
  // all at once when the set is read.
  void restoreGuts(RWvistream& in) override {
    if (entries() != 0) {
      RWSet::restoreGuts(in);
      return;
    }
    if constexpr (tree_detail::memberKind<T>() == tree_detail::MemberKind::item) {
      restoreItems(in);
    } else {
      // Most folders list a few sub-folders or none: a table of the
      // streams' first size would be mostly zeroed memory.
      RWIdentityTable reading(16);
      reading_ = &reading;
      std::vector<RWCollectable*> created;
      try {
        created = restoreMembers(in);
      } catch (...) {
        reading_ = nullptr;
        throw;
      }
      reading_ = nullptr;
      if (!tree_detail::distinctMembers(std::vector<RWCollectable*>(begin(), end()), tree_detail::memberKind<T>())) {
        truncate(0);
        in.destroyCreated(created);
        throw RWCorruptStreamError("equal members in a set");
      }
    }
  }
  using RWSet::restoreGuts;

 private:
  // Most items an items index being read makes room for at once: the count
  // is stored, so a forged one must not make a large allocation (beyond
  // it, the tables grow as members come).
  static constexpr std::uint32_t kReservedItems = 1u << 14;

  // An items index is read by the shared reader (restoreMembers), which
  // tells the count before the first member (expectMembers): the tables
  // every item enters (this set, the paths and the library's registry of
  // what it owns) are then made as large as the count at once instead of
  // doubling as the items come.
  void restoreItems(RWvistream& in) {
    readingItems_ = true;
    try {
      restoreMembers(in);
    } catch (...) {
      readingItems_ = false;
      paths_.reset();
      throw;
    }
    readingItems_ = false;
    paths_.reset();
  }
  void expectMembers(std::uint32_t count) override {
    if (!readingItems_) return;
    const std::size_t expected = std::min(count, kReservedItems);
    paths_ = std::make_unique<tree_detail::ItemPaths>(expected);
    reserve(expected);
    tree_detail::expectItems(library_, expected);
  }

  TWFactory* library_;
  const TWFolder* parent_;
  // The members entered so far while a folders set is being read, else null.
  RWIdentityTable* reading_ = nullptr;
  // While an items set is read: the paths of the items entered so far.
  bool readingItems_ = false;
  std::unique_ptr<tree_detail::ItemPaths> paths_;
};
