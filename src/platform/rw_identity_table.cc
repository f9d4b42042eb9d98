#include "platform/rw_identity_table.h"

#include <algorithm>
#include <utility>

void RWIdentityTable::insert(const RWCollectable* object, std::uint32_t index) {
  // At most half full, so that probes stay short and a free slot ends each.
  if ((count_ + 1) * 2 > slots_.size()) grow();
  for (std::size_t at = slotOf(object);; at = (at + 1) & mask_) {
    Slot& slot = slots_[at];
    if (slot.object == object) return;
    if (slot.object == nullptr) {
      slot = Slot{object, index};
      ++count_;
      return;
    }
  }
}

void RWIdentityTable::update(const RWCollectable* object, std::uint32_t index) {
  if (slots_.empty()) return;
  Slot& slot = slots_[probe(object)];
  if (slot.object == object) slot.index = index;
}

void RWIdentityTable::erase(const RWCollectable* object) {
  if (slots_.empty() || object == nullptr) return;
  std::size_t hole = probe(object);
  if (slots_[hole].object == nullptr) return;
  --count_;
  // Backward shift: each later slot of the run moves into the hole unless
  // its home lies between the hole and itself, so that every object stays
  // reachable from its home without tombstones.
  for (std::size_t next = (hole + 1) & mask_; slots_[next].object != nullptr; next = (next + 1) & mask_) {
    const std::size_t home = slotOf(slots_[next].object);
    const bool between = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (between) continue;
    slots_[hole] = slots_[next];
    hole = next;
  }
  slots_[hole] = Slot{nullptr, 0};
}

void RWIdentityTable::reserve(std::size_t entries) {
  // At most half full once they are in, as insert keeps it.
  std::size_t size = slots_.empty() ? mask_ + 1 : slots_.size();
  while (size < 2 * entries) size *= 2;
  if (size > slots_.size()) rehash(size);
}

void RWIdentityTable::rehash(std::size_t size) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(size, Slot{nullptr, 0});
  mask_ = size - 1;
  runMask_ = std::max<std::size_t>(1, std::min<std::size_t>(256, size / 64)) - 1;
  shift_ = 64;
  for (std::size_t n = size; n > 1; n >>= 1) --shift_;
  count_ = 0;
  for (const Slot& slot : old)
    if (slot.object != nullptr) insert(slot.object, slot.index);
}
