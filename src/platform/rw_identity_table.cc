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

void RWIdentityTable::reserve(std::size_t entries) {
  // At most half full once they are in, as insert keeps it.
  std::size_t size = kFirstSize;
  while (size < 2 * entries) size *= 2;
  if (size > slots_.size()) rehash(size);
}

void RWIdentityTable::rehash(std::size_t size) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(size, Slot{nullptr, 0});
  mask_ = size - 1;
  runMask_ = std::min<std::size_t>(256, size / 64) - 1;
  shift_ = 64;
  for (std::size_t n = size; n > 1; n >>= 1) --shift_;
  count_ = 0;
  for (const Slot& slot : old)
    if (slot.object != nullptr) insert(slot.object, slot.index);
}
