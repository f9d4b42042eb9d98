// Collections of persistent objects. They hold pointers and own nothing by
// themselves: whoever holds the collection says whether its members are owned
// (and then destroys them with clearAndDestroy). A collection is itself
// persistent: it writes its member count, then each member as a reference.
//
// RWOrdered is an ordered list with bounds-checked indexing. Lookups by value
// (`find`, `index`, `remove`, `contains`) use the members' isEqual; the
// `...Reference` forms go by identity, which is what a list of users of an
// item needs (a copy of a sequence can equal its original).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "platform/rw_collectable.h"
#include "platform/rw_cstring.h"

class RWBoundsError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class RWCollection : public RWCollectable {
 public:
  virtual std::size_t entries() const = 0;
  bool isEmpty() const { return entries() == 0; }
  // Adds a member; returns it, or null when the collection refused it.
  virtual RWCollectable* insert(RWCollectable* member) = 0;
  virtual void clear() = 0;
  // Destroys every member (each distinct object once) and empties.
  virtual void clearAndDestroy() = 0;
  // Calls `visit` for each member in the collection's order.
  template <class F>
  void forEach(F&& visit) const {
    for (std::size_t i = 0, n = entries(); i < n; ++i) visit(memberAt(i));
  }

  // Reads a collection written by recursiveSaveOn whose members the holder
  // owns (and destroys with clearAndDestroy): each member must be null or an
  // object new in the stream, never a back reference, so that hostile bytes
  // cannot make the holder destroy an object it does not own.
  void restoreOwnedFrom(RWvistream& in);

  void restoreGuts(RWvistream& in) override;
  void saveGuts(RWvostream& out) const override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 protected:
  // The i-th member in iteration order, for i below entries().
  virtual RWCollectable* memberAt(std::size_t i) const = 0;
  // Whether a stored null member is acceptable.
  virtual bool acceptsNull() const { return false; }
  // Drops the members from position `count` on (without destroying them);
  // undoes the appends of a failed read.
  virtual void truncate(std::size_t count) = 0;
  static void destroyDistinct(const std::vector<RWCollectable*>& members);
  // The body of restoreGuts, for holders that own what is new in the stream:
  // reads the members and returns those new in the stream. On failure it
  // destroys them (RWvistream::destroyCreated) and drops them again.
  std::vector<RWCollectable*> restoreMembers(RWvistream& in);
  // Told by restoreMembers the stored count of members before the first is
  // read, for a collection that makes room for them at once. The count is
  // stored, so hostile: room beyond a fixed cap must not be taken on it.
  virtual void expectMembers(std::uint32_t /*count*/) {}
};

class RWOrdered : public RWCollection {
  VELA_COLLECTABLE(RWOrdered, rwids::kOrdered)

 public:
  RWOrdered() = default;

  std::size_t entries() const override { return members_.size(); }
  RWCollectable* insert(RWCollectable* member) override { return append(member); }
  RWCollectable* append(RWCollectable* member);
  // Appends `count` members in their order, growing the list once.
  void append(RWCollectable* const* members, std::size_t count);
  RWCollectable* prepend(RWCollectable* member) { return insertAt(0, member); }
  // Inserts before position `i` (i == entries() appends); throws RWBoundsError.
  RWCollectable* insertAt(std::size_t i, RWCollectable* member);
  // Removes and returns the member at `i`; throws RWBoundsError.
  RWCollectable* removeAt(std::size_t i);
  // Removes and returns the first member equal to `target`, or null.
  RWCollectable* remove(const RWCollectable* target);
  // Removes `target` itself (by identity); returns it, or null when absent.
  RWCollectable* removeReference(const RWCollectable* target);
  RWCollectable* removeFirst() { return removeAt(0); }
  RWCollectable* removeLast() { return removeAt(entries() == 0 ? 0 : entries() - 1); }

  // Bounds-checked access; throws RWBoundsError.
  RWCollectable*& operator[](std::size_t i);
  RWCollectable* operator[](std::size_t i) const;
  RWCollectable* at(std::size_t i) const { return (*this)[i]; }
  RWCollectable* first() const;  // null when empty
  RWCollectable* last() const;   // null when empty

  // Position of the first member equal to `target`, or RW_NPOS.
  std::size_t index(const RWCollectable* target) const;
  std::size_t indexOfReference(const RWCollectable* target) const;
  RWCollectable* find(const RWCollectable* target) const;
  bool contains(const RWCollectable* target) const { return index(target) != RW_NPOS; }
  bool containsReference(const RWCollectable* target) const {
    return indexOfReference(target) != RW_NPOS;
  }
  std::size_t occurrencesOf(const RWCollectable* target) const;

  void clear() override { members_.clear(); }
  void clearAndDestroy() override;

  std::vector<RWCollectable*>::const_iterator begin() const { return members_.begin(); }
  std::vector<RWCollectable*>::const_iterator end() const { return members_.end(); }

 protected:
  RWCollectable* memberAt(std::size_t i) const override { return members_[i]; }
  bool acceptsNull() const override { return true; }
  void truncate(std::size_t count) override;

 private:
  std::vector<RWCollectable*> members_;
};

// Successive members of an ordered list; null once none is left.
class RWOrderedIterator {
 public:
  explicit RWOrderedIterator(const RWOrdered& list) : list_(list) {}
  RWCollectable* operator()();
  RWCollectable* key() const { return current_; }
  void reset() { next_ = 0; current_ = nullptr; }

 private:
  const RWOrdered& list_;
  std::size_t next_ = 0;
  RWCollectable* current_ = nullptr;
};
