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

#include <cstddef>
#include <cstdint>
#include <deque>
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
  // False when an item of the same hash and path was added before.
  bool add(const TWRhythmicItem& item);
  // The same for a member checked to be an item (checkMember).
  bool addMember(const RWCollectable* member);

 private:
  struct Key {
    unsigned hash = 0;
    std::uint32_t prefix = ~std::uint32_t{0};  // kNoPrefix: an empty slot
    std::string_view leaf;
    bool operator==(const Key& other) const {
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
  bool insertKey(const Key& key);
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
}  // namespace tree_detail

template <class T>
class TWIndexSet : public RWSet {
 public:
  explicit TWIndexSet(const TWFactory* library = nullptr, const TWFolder* parent = nullptr)
      : library_(library), parent_(parent) {}
  TWIndexSet(const TWIndexSet&) = delete;
  TWIndexSet& operator=(const TWIndexSet&) = delete;

  void setLibrary(const TWFactory* library) { library_ = library; }

  // Refuses (throws RWCorruptStreamError) what is not a T of the library
  // (or, for a folder's sub-folders, not a child of that folder); otherwise
  // as RWSet::insert.
  RWCollectable* insert(RWCollectable* member) override {
    tree_detail::checkMember(library_, member, tree_detail::memberKind<T>(), parent_);
    if (reading_ == nullptr) return RWSet::insert(member);
    // Being read: see restoreGuts.
    if (reading_->find(member) != RWIdentityTable::kAbsent) return member;
    reading_->insert(member, 0);
    // An item's path is final once it is read (its folder joined the
    // library only after its own name and parent were read, and the item
    // entered it only after its name), so it is checked while the item is
    // still in the cache rather than in a second pass over every item.
    if (paths_ != nullptr && !paths_->addMember(member)) throw RWCorruptStreamError("equal members in a set");
    add(member);
    return member;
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
    constexpr bool items = tree_detail::memberKind<T>() == tree_detail::MemberKind::item;
    RWIdentityTable reading;
    std::optional<tree_detail::ItemPaths> paths;
    if constexpr (items) paths.emplace(0);
    reading_ = &reading;
    paths_ = paths ? &*paths : nullptr;
    std::vector<RWCollectable*> created;
    try {
      created = restoreMembers(in);
    } catch (...) {
      reading_ = nullptr;
      paths_ = nullptr;
      throw;
    }
    reading_ = nullptr;
    paths_ = nullptr;
    if (!items &&
        !tree_detail::distinctMembers(std::vector<RWCollectable*>(begin(), end()), tree_detail::memberKind<T>())) {
      truncate(0);
      in.destroyCreated(created);
      throw RWCorruptStreamError("equal members in a set");
    }
  }
  using RWSet::restoreGuts;

 private:
  const TWFactory* library_;
  const TWFolder* parent_;
  // The members entered so far while the set is being read, else null.
  RWIdentityTable* reading_ = nullptr;
  // The paths of the items entered so far while an items set is read.
  tree_detail::ItemPaths* paths_ = nullptr;
};
