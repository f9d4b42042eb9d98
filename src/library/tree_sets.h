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

#include "platform/rw_hashed.h"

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
    return RWSet::insert(member);
  }

 private:
  const TWFactory* library_;
  const TWFolder* parent_;
};
