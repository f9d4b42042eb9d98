/*
 * Checks in order that the reference still resolves, that the object names an owner, and that this
 * owner confirms holding it; the first failure gives null.
 */
#include "compose/clipboard.h"

#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_item.h"

TWFolder* TWClipboard::liveFolder() const {
  TWFolder* live = folder.get();
  return live != nullptr && live->factory() != nullptr && live->factory()->ownsFolder(live) ? live : nullptr;
}

TWRhythmicItem* TWClipboard::liveItem() const {
  TWRhythmicItem* live = item.get();
  return live != nullptr && live->library() != nullptr && live->library()->ownsItem(live) ? live : nullptr;
}
