/*
 * Cuts a path to its last component: "A:B\C" gives "C", "A:B" gives "B".
 */
#include "model/item_key.h"

RWCollectableString TWItemKey::name() const {
  std::size_t cut = key_.last('\\');
  if (cut == RW_NPOS) cut = key_.last(':');
  if (cut == RW_NPOS) return key_;
  return RWCollectableString(key_.from(cut + 1));
}
