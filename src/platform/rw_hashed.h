// Hashed collections: members are found by their hash and isEqual. Unlike the
// class library they stand in for, they iterate in order of insertion, so that
// every list built from them is the same from run to run.
//
// A member's hash must not change while it is in a hashed collection; callers
// that rename a member remove it first and insert it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rw_ordered.h"

// Shared machinery of RWSet and RWBag.
class RWHashedCollection : public RWCollection {
 public:
  std::size_t entries() const override { return members_.size(); }
  // The first member equal to `target`, or null.
  RWCollectable* find(const RWCollectable* target) const;
  bool contains(const RWCollectable* target) const { return find(target) != nullptr; }
  std::size_t occurrencesOf(const RWCollectable* target) const;
  // Removes and returns the first member equal to `target`, or null.
  RWCollectable* remove(const RWCollectable* target);
  // Removes `target` itself (by identity); returns it, or null.
  RWCollectable* removeReference(const RWCollectable* target);
  void clear() override;
  void clearAndDestroy() override;

  std::vector<RWCollectable*>::const_iterator begin() const { return members_.begin(); }
  std::vector<RWCollectable*>::const_iterator end() const { return members_.end(); }

 protected:
  RWCollectable* memberAt(std::size_t i) const override { return members_[i]; }
  void truncate(std::size_t count) override;
  void add(RWCollectable* member) { addHashed(member, member->hash()); }
  // As add, for a caller that has the member's hash already (it must be
  // member->hash()).
  void addHashed(RWCollectable* member, unsigned hash);
  // The first member equal to `member`, else `member` after adding it: one
  // hash and one search of the table.
  RWCollectable* addUnlessHeld(RWCollectable* member);
  // Makes room for `count` more members in the order (not in the table of
  // hashes: the members of a library's index share a few names).
  void reserve(std::size_t count);

 private:
  struct Entry {
    RWCollectable* member;
    std::uint64_t order;
  };
  // The members of one hash in the order they were inserted, so the first
  // equal member is the earliest, found without a scan of members_. Many
  // members may share a hash (items hash by name alone); most hashes have
  // one member, held in place without an allocation of its own.
  struct Group {
    unsigned hash = 0;
    std::uint32_t count = 0;  // 0: an empty slot
    Entry first{nullptr, 0};
    std::vector<Entry> rest;
  };

  void eraseAt(std::size_t position);
  // The slot of `hash`'s group, or of the empty slot where it would go.
  std::size_t slotOf(unsigned hash) const;
  // Appends `member` to the members and to `group`, its hash's entries.
  void append(RWCollectable* member, unsigned hash, Group& group);
  // The group of `hash` (an empty one entered when none is held).
  Group& groupFor(unsigned hash);
  void growTable();
  // Takes the empty group at `slot` out of its run of slots.
  void vacate(std::size_t slot);

  // Members in insertion order, each with its insertion number (parallel),
  // and the groups by hash, open-addressed over one array (a node and a
  // separate array per hash cost more than the insert itself).
  std::vector<RWCollectable*> members_;
  std::vector<std::uint64_t> orders_;
  std::vector<Group> groups_;
  std::size_t groupCount_ = 0;
  unsigned shift_ = 64;  // 64 - log2 of the number of slots
  std::uint64_t nextOrder_ = 0;
};

// A set: an insert of a member equal to one already held is refused and
// hands back the member already held.
class RWSet : public RWHashedCollection {
  VELA_COLLECTABLE(RWSet, rwids::kSet)

 public:
  RWCollectable* insert(RWCollectable* member) override;
};

// A bag keeps equal members more than once.
class RWBag : public RWHashedCollection {
  VELA_COLLECTABLE(RWBag, rwids::kBag)

 public:
  RWCollectable* insert(RWCollectable* member) override;
};

// Successive members of a set or bag in insertion order; null once none is left.
class RWSetIterator {
 public:
  explicit RWSetIterator(const RWHashedCollection& set) : set_(set) {}
  RWCollectable* operator()();
  RWCollectable* key() const { return current_; }
  void reset() { next_ = 0; current_ = nullptr; }

 private:
  const RWHashedCollection& set_;
  std::size_t next_ = 0;
  RWCollectable* current_ = nullptr;
};
using RWBagIterator = RWSetIterator;

// A map from key objects to value objects, keys found by hash and isEqual;
// iterates in order of insertion. Stored as the pair count, then key and
// value references in turn.
class RWHashDictionary : public RWCollection {
  VELA_COLLECTABLE(RWHashDictionary, rwids::kHashDictionary)

 public:
  std::size_t entries() const override { return pairs_.size(); }
  // Dictionaries take pairs, not members: refuses and returns null.
  RWCollectable* insert(RWCollectable*) override { return nullptr; }
  // Adds the pair and returns the key; null (nothing added) when an equal key is held.
  RWCollectable* insertKeyAndValue(RWCollectable* key, RWCollectable* value);
  // The value of the key equal to `key`, or null.
  RWCollectable* findValue(const RWCollectable* key) const;
  // The key held that equals `key`, or null; its value goes to `value`.
  RWCollectable* findKeyAndValue(const RWCollectable* key, RWCollectable*& value) const;
  bool contains(const RWCollectable* key) const { return lookup(key) != RW_NPOS; }
  // Removes the pair; returns the key held, or null.
  RWCollectable* removeKeyAndValue(const RWCollectable* key, RWCollectable*& value);
  RWCollectable* remove(const RWCollectable* key);
  void clear() override;
  // Destroys every key and value (each distinct object once).
  void clearAndDestroy() override;

  const std::vector<std::pair<RWCollectable*, RWCollectable*>>& pairs() const { return pairs_; }

  void restoreGuts(RWvistream& in) override;
  void saveGuts(RWvostream& out) const override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 protected:
  RWCollectable* memberAt(std::size_t i) const override { return pairs_[i].first; }
  void truncate(std::size_t count) override;

 private:
  void reindex();

  std::size_t lookup(const RWCollectable* key) const;

  std::vector<std::pair<RWCollectable*, RWCollectable*>> pairs_;
  std::unordered_multimap<unsigned, std::size_t> byHash_;
};

// Successive pairs of a dictionary; operator() returns the next key or null.
class RWHashDictionaryIterator {
 public:
  explicit RWHashDictionaryIterator(const RWHashDictionary& dictionary) : dictionary_(dictionary) {}
  RWCollectable* operator()();
  RWCollectable* key() const;
  RWCollectable* value() const;
  void reset() { next_ = 0; }

 private:
  const RWHashDictionary& dictionary_;
  std::size_t next_ = 0;
};
