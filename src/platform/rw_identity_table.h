// The table by which an output stream finds the index of an object it has
// already written (and a library the place of what it owns): open
// addressing over one array, keyed by address. Every object a stream writes
// enters it, so a node allocation per entry (what a standard unordered map
// would make) would cost more than the write itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class RWCollectable;

class RWIdentityTable {
 public:
  RWIdentityTable() = default;
  // A table whose first allocation is `firstSize` slots (a power of two, at
  // least 2) instead of the streams' 1024: for the many small tables a
  // library's folder sets take while they are read.
  explicit RWIdentityTable(std::size_t firstSize) : mask_(firstSize - 1) {}

  // The index recorded for `object`, or kAbsent.
  static constexpr std::uint32_t kAbsent = UINT32_MAX;
  std::uint32_t find(const RWCollectable* object) const {
    if (slots_.empty()) return kAbsent;
    for (std::size_t at = slotOf(object);; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.object == object) return slot.index;
      if (slot.object == nullptr) return kAbsent;
    }
  }
  // Starts fetching the slot where `object`'s probe begins, for a caller
  // that will insert or find it after other work: the slot is mostly a
  // cache miss, since successive objects lie in different blocks.
  void prefetch(const RWCollectable* object) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[slotOf(object)]);
  }
  // Records `index` for `object` (not null) unless it already has one.
  void insert(const RWCollectable* object, std::uint32_t index);
  // Records `index` for `object`, which must be held.
  void update(const RWCollectable* object, std::uint32_t index);
  // Forgets `object`; nothing happens when it is not held.
  void erase(const RWCollectable* object);
  std::size_t size() const { return count_; }
  // Makes room for `entries` in all, so that inserting up to that many
  // never grows the table.
  void reserve(std::size_t entries);

 private:
  struct Slot {
    const RWCollectable* object;
    std::uint32_t index;
  };
  std::size_t slotOf(const RWCollectable* object) const {
    // A writer walks objects much in the order they were made, so that
    // successive ones lie close together. The 4 KiB block of an address
    // picks a run of slots (the top bits of a multiplicative hash spread the
    // blocks), its place in the block a slot of the run: neighbours share
    // the table's cache lines instead of each costing a miss. A run spans at
    // most 1/64 of the table, so that runs overlap little.
    const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
    const auto run = static_cast<std::size_t>(((key >> 12) * 0x9E3779B97F4A7C15ull) >> shift_);
    return (run + ((key >> 4) & runMask_)) & mask_;
  }
  // The slot holding `object`, or the free slot that ends its probe.
  std::size_t probe(const RWCollectable* object) const {
    std::size_t at = slotOf(object);
    while (slots_[at].object != object && slots_[at].object != nullptr) at = (at + 1) & mask_;
    return at;
  }
  // An empty table keeps its first size in mask_ (which nothing reads
  // until there are slots), so that a table costs no more room: streams
  // keep one in each record of a class.
  void grow() { rehash(slots_.empty() ? mask_ + 1 : slots_.size() * 2); }
  void rehash(std::size_t size);

  static constexpr std::size_t kFirstSize = 1024;

  std::vector<Slot> slots_;
  std::size_t mask_ = kFirstSize - 1;
  std::size_t runMask_ = 0;
  unsigned shift_ = 64;  // 64 - log2 of the number of slots
  std::size_t count_ = 0;
};
