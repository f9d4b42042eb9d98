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
    add(member);
    return member;
  }

  // Members hash by name only, and a library holds hundreds of folders or
  // items of one name, so inserting each member read would compare it with
  // every other of its name. Into an empty set the members enter unchecked
  // (a member given twice enters once, as insert has it), and the whole is
  // then checked for equal members at once.
  void restoreGuts(RWvistream& in) override {
    if (entries() != 0) {
      RWSet::restoreGuts(in);
      return;
    }
    RWIdentityTable reading;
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
  using RWSet::restoreGuts;

 private:
  const TWFactory* library_;
  const TWFolder* parent_;
  // The members entered so far while the set is being read, else null.
  RWIdentityTable* reading_ = nullptr;
};
