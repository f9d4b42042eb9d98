// The hashed sets by which a library indexes its folders and items. They are
// stored exactly as RWSet (same class identifier and layout) but accept only
// members of the set's class that the library already owns, which a folder or
// item does as soon as its own read completes. A stored member of another
// class, or one the library cannot own, fails the read as corrupt, and the
// set's reader then destroys what it created, so nothing read is left
// without an owner.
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
// Throws RWCorruptStreamError unless `member` is of `kind` and owned by `library`.
void checkMember(const TWFactory* library, const RWCollectable* member, MemberKind kind);
}  // namespace tree_detail

template <class T>
class TWIndexSet : public RWSet {
 public:
  explicit TWIndexSet(const TWFactory* library = nullptr) : library_(library) {}
  TWIndexSet(const TWIndexSet&) = delete;
  TWIndexSet& operator=(const TWIndexSet&) = delete;

  void setLibrary(const TWFactory* library) { library_ = library; }

  // Refuses (throws RWCorruptStreamError) what is not a T of the library;
  // otherwise as RWSet::insert.
  RWCollectable* insert(RWCollectable* member) override {
    tree_detail::checkMember(library_, member, tree_detail::memberKind<T>());
    return RWSet::insert(member);
  }

 private:
  const TWFactory* library_;
};
