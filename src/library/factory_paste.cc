// Moving and copying items and folders within and between libraries: what
// the clipboard does when it pastes.
#include <utility>
#include <vector>

#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_item.h"

bool TWFactory::moveItem(TWRhythmicItem* item, TWFolder* target, const RWCString& name) {
  if (!ownsItem(item) || !ownsFolder(target) || item->folder() == nullptr || !isValidName(name)) return false;
  if (item->folder() == target && item->itemName() == name) return true;
  if (!isFreeItemPath(target->path() + name.view())) return false;
  // Out by identity under the old name (the hash), in under the new one.
  item->folder()->mutableItems().removeReference(item);
  container_.items_.removeReference(item);
  item->setName(name);
  item->setFolder(target);
  target->mutableItems().insert(item);
  container_.items_.insert(item);
  return true;
}

bool TWFactory::isWithin(const TWFolder* folder, const TWFolder* ancestor) {
  for (const TWFolder* at = folder; at != nullptr; at = at->parentFolder())
    if (at == ancestor) return true;
  return false;
}

bool TWFactory::moveFolder(TWFolder* folder, TWFolder* target, const RWCString& name) {
  if (!ownsFolder(folder) || !ownsFolder(target) || folder->isRoot() || !isValidName(name)) return false;
  if (isWithin(target, folder)) return false;
  auto* moved = static_cast<TWSubFolder*>(folder);
  if (moved->parentFolder() == target && moved->name() == name) return true;
  if (findFolder(target->path() + name.view() + "\\") != nullptr) return false;
  // The sets hash by name and the folders below keep theirs, so only the
  // moved folder goes out and in again; their paths follow its parent link.
  container_.folders_.removeReference(moved);
  moved->setParent(target);
  moved->setName(name);
  target->mutableSubFolders().insert(moved);
  container_.folders_.insert(moved);
  return true;
}

TWFolder* TWFactory::copyTree(const TWFolder* source, TWFolder* target, const RWCString& name) {
  if (source == nullptr || isWithin(target, source)) return nullptr;
  TWFolder* top = addSubFolder(name, target);
  if (top == nullptr) return nullptr;
  // Level by level without recursion: a deep tree read from a file must not
  // exhaust the stack.
  std::vector<std::pair<const TWFolder*, TWFolder*>> pending{{source, top}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    for (RWCollectable* member : from->items())
      pasteItem(static_cast<const TWRhythmicItem*>(member), to, static_cast<const TWRhythmicItem*>(member)->itemName());
    for (RWCollectable* member : from->subFolders()) {
      auto* sub = static_cast<const TWFolder*>(member);
      if (TWFolder* made = addSubFolder(sub->name(), to)) pending.emplace_back(sub, made);
    }
  }
  return top;
}
