// Lists and sets that own their members, as the cells of a sequence, its
// volume points and a cycle's bar markers are owned.
//
// They are stored exactly like RWOrdered and RWSet (same class identifier,
// same layout), but their reader is stricter, because each member will be
// destroyed by its owner: every member must be a new object of class T (a
// back reference would give one object two owners and a double free), null
// members are refused, and a failed read destroys the members it created.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/rw_hashed.h"
#include "platform/rw_ordered.h"
#include "platform/rw_stream.h"

namespace owned_detail {
// Reads `count` owned members of class T and hands each to `adopt`; on any
// failure destroys the members read so far (after `undo` dropped them).
template <class T, class Adopt, class Undo>
void readOwned(RWvistream& in, Adopt&& adopt, Undo&& undo) {
  std::uint32_t count;
  in >> count;
  std::vector<RWCollectable*> created;
  try {
    for (std::uint32_t i = 0; i < count; ++i) {
      bool isNew = false;
      T* member = in.restoreTyped<T>(isNew);
      if (isNew) created.push_back(member);
      if (member == nullptr) throw RWCorruptStreamError("null member in a list of owned objects");
      if (!isNew) throw RWCorruptStreamError("an owned object is referred to twice");
      adopt(member);
    }
  } catch (...) {
    undo();
    for (RWCollectable* member : created) delete member;
    throw;
  }
}
}  // namespace owned_detail

// An ordered list owning members of class T (destroyed with the list).
template <class T>
class TWOwnedOrdered : public RWOrdered {
 public:
  TWOwnedOrdered() = default;
  TWOwnedOrdered(const TWOwnedOrdered&) = delete;
  TWOwnedOrdered& operator=(const TWOwnedOrdered&) = delete;
  ~TWOwnedOrdered() override { clearAndDestroy(); }

  T* member(std::size_t i) const { return static_cast<T*>(at(i)); }

  // The members read wait in a buffer of fixed size and join the list a
  // buffer at a time: a usual list grows once, to its size, and the members
  // created are those joined since the read began and those waiting.
  void restoreGuts(RWvistream& in) override {
    RWCollectable::restoreGuts(in);
    const std::size_t before = entries();
    std::uint32_t count;
    in >> count;
    RWCollectable* waiting[32];
    std::size_t held = 0;
    try {
      for (std::uint32_t i = 0; i < count; ++i) {
        bool isNew = false;
        T* member = in.restoreTyped<T>(isNew);
        if (member == nullptr) throw RWCorruptStreamError("null member in a list of owned objects");
        if (!isNew) throw RWCorruptStreamError("an owned object is referred to twice");
        waiting[held++] = member;
        if (held == std::size(waiting)) {
          append(waiting, held);
          held = 0;
        }
      }
      append(waiting, held);
    } catch (...) {
      std::vector<RWCollectable*> created(begin() + static_cast<std::ptrdiff_t>(before), end());
      truncate(before);
      for (RWCollectable* member : created) delete member;
      for (std::size_t i = 0; i < held; ++i) delete waiting[i];
      throw;
    }
  }
  using RWOrdered::restoreGuts;
};

// A set owning members of class T; a member equal to one already held is
// destroyed while reading (a set this code wrote never holds two).
template <class T>
class TWOwnedSet : public RWSet {
 public:
  TWOwnedSet() = default;
  TWOwnedSet(const TWOwnedSet&) = delete;
  TWOwnedSet& operator=(const TWOwnedSet&) = delete;
  ~TWOwnedSet() override { clearAndDestroy(); }

  void restoreGuts(RWvistream& in) override {
    RWCollectable::restoreGuts(in);
    std::size_t before = entries();
    owned_detail::readOwned<T>(
        in,
        [this](T* member) {
          if (insert(member) != member) throw RWCorruptStreamError("equal members in a set");
        },
        [this, before] { truncate(before); });
  }
  using RWSet::restoreGuts;
};
