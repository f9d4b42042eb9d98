#include "platform/rw_ordered.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "platform/rw_stream.h"

namespace {
[[noreturn]] void outOfBounds(std::size_t i, std::size_t n) {
  throw RWBoundsError("index " + std::to_string(i) + " out of range (" + std::to_string(n) + " entries)");
}
}  // namespace

void RWCollection::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << static_cast<std::uint32_t>(entries());
  forEach([&](const RWCollectable* member) { out << member; });
}

void RWCollection::restoreOwnedFrom(RWvistream& in) { in.restoreInPlaceOwningMembers(*this); }

void RWCollection::restoreGuts(RWvistream& in) { restoreMembers(in); }

std::vector<RWCollectable*> RWCollection::restoreMembers(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  const bool owned = in.membersOwned(this);
  std::uint32_t count;
  in >> count;
  expectMembers(count);
  // Members new in the stream belong to whoever holds this collection; until
  // the read completes nobody can free them but this function.
  std::size_t before = entries();
  std::vector<RWCollectable*> created;
  try {
    // The count is only a loop bound: every member consumes stream bytes, so
    // a forged count ends on truncation rather than on an allocation.
    for (std::uint32_t i = 0; i < count; ++i) {
      bool isNew = false;
      RWCollectable* member = in.restorePointer(isNew);
      if (isNew) created.push_back(member);
      if (member == nullptr && !acceptsNull()) throw RWCorruptStreamError("null member in a hashed collection");
      if (owned && member != nullptr && !isNew) throw RWCorruptStreamError("an owned member is referred to a second time");
      // A set refuses a member equal to one it holds; a set this code wrote
      // never holds two.
      if (insert(member) != member) throw RWCorruptStreamError("equal members in a set");
    }
  } catch (...) {
    truncate(before);
    // With the members new here, whatever plain collections among them
    // were read with (see RWvistream::destroyCreated).
    in.destroyCreated(created);
    throw;
  }
  return created;
}

void RWCollection::destroyDistinct(const std::vector<RWCollectable*>& members) {
  // Members are nearly always distinct: told so by a sorted copy, they go
  // in their order without a table of those destroyed.
  std::vector<RWCollectable*> sorted;
  sorted.reserve(members.size());
  for (RWCollectable* member : members)
    if (member != nullptr) sorted.push_back(member);
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
    for (RWCollectable* member : members)
      if (member != nullptr) delete member;
    return;
  }
  std::unordered_set<RWCollectable*> destroyed;
  for (RWCollectable* member : members)
    if (member != nullptr && destroyed.insert(member).second) delete member;
}

RWCollectable* RWOrdered::append(RWCollectable* member) {
  members_.push_back(member);
  return member;
}

void RWOrdered::append(RWCollectable* const* members, std::size_t count) {
  members_.insert(members_.end(), members, members + count);
}

RWCollectable* RWOrdered::insertAt(std::size_t i, RWCollectable* member) {
  // An index equal to the size is allowed and appends: with 3 entries, insertAt(3) works while
  // removeAt(3) throws.
  if (i > members_.size()) outOfBounds(i, members_.size());
  members_.insert(members_.begin() + static_cast<std::ptrdiff_t>(i), member);
  return member;
}

RWCollectable* RWOrdered::removeAt(std::size_t i) {
  if (i >= members_.size()) outOfBounds(i, members_.size());
  RWCollectable* member = members_[i];
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
  return member;
}

RWCollectable* RWOrdered::remove(const RWCollectable* target) {
  // Matches by equality, so the object returned may be a different one from target;
  // removeReference matches the address alone.
  std::size_t i = index(target);
  return i == RW_NPOS ? nullptr : removeAt(i);
}

RWCollectable* RWOrdered::removeReference(const RWCollectable* target) {
  std::size_t i = indexOfReference(target);
  return i == RW_NPOS ? nullptr : removeAt(i);
}

// Returns the slot itself, so a caller can replace the member. The old object is not deleted, and
// the reference is invalid once the list grows.
RWCollectable*& RWOrdered::operator[](std::size_t i) {
  if (i >= members_.size()) outOfBounds(i, members_.size());
  return members_[i];
}

RWCollectable* RWOrdered::operator[](std::size_t i) const {
  if (i >= members_.size()) outOfBounds(i, members_.size());
  return members_[i];
}

RWCollectable* RWOrdered::first() const { return members_.empty() ? nullptr : members_.front(); }
RWCollectable* RWOrdered::last() const { return members_.empty() ? nullptr : members_.back(); }

std::size_t RWOrdered::index(const RWCollectable* target) const {
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const RWCollectable* member = members_[i];
    // The address test comes first, so a null target matches a null member, and isEqual is called
    // only when both are non-null.
    if (member == target || (member != nullptr && target != nullptr && member->isEqual(target))) return i;
  }
  return RW_NPOS;
}

std::size_t RWOrdered::indexOfReference(const RWCollectable* target) const {
  for (std::size_t i = 0; i < members_.size(); ++i)
    if (members_[i] == target) return i;
  return RW_NPOS;
}

RWCollectable* RWOrdered::find(const RWCollectable* target) const {
  std::size_t i = index(target);
  // Searching for null gives null whether or not one is held; index tells the two apart.
  return i == RW_NPOS ? nullptr : members_[i];
}

std::size_t RWOrdered::occurrencesOf(const RWCollectable* target) const {
  std::size_t count = 0;
  for (const RWCollectable* member : members_)
    if (member == target || (member != nullptr && target != nullptr && member->isEqual(target))) ++count;
  return count;
}

void RWOrdered::truncate(std::size_t count) {
  // Only shrinks, since resize with a larger count would add null members.
  if (count < members_.size()) members_.resize(count);
}

void RWOrdered::clearAndDestroy() {
  std::vector<RWCollectable*> members;
  // Empties the list before any destructor runs, so it does not hold deleted members.
  members.swap(members_);
  destroyDistinct(members);
}

RWCollectable* RWOrderedIterator::operator()() {
  // A null member also comes back as null, so in a list that holds nulls the result alone does not
  // mark the end.
  current_ = next_ < list_.entries() ? list_[next_++] : nullptr;
  return current_;
}
