// The undo snapshot: one copy of one item, taken just before an edit of it;
// and the marks an edit leaves for saving: the dirty flags of the component
// files it changed, and of the main composition for a track's items.
#include <deque>
#include <set>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "library/components_file.h"
#include "library/factory.h"
#include "model/rhythmic_item.h"
#include "model/rhythmic_sequence.h"
#include "platform/handle_registry.h"

void TWCompositionsMgr::markChanged(const TWRhythmicItem* item) {
  TWFactory* library = item != nullptr ? item->library() : nullptr;
  if (library != nullptr && library->file() != nullptr) library->file()->setDirty(true);
  // A track's items are saved with the composition, not with a base.
  if (item != nullptr && trackOfItem(item) != nullptr) {
    if (TWComposition* main = composition(0)) main->setDirty(true);
  }
}

bool TWCompositionsMgr::setUndo(TWRhythmicItem* item, bool cells, bool attributes) {
  undoCopy_.reset();
  if (item != nullptr) {
    // A snapshot that cannot be taken must not stop the edit that asked for
    // it; the edit is then simply not undoable.
    try {
      // The copy is never named to the host: it is no item of any library.
      TWUnnamedScope unnamed;
      undoCopy_.reset(item->clone());
    } catch (...) {
      undoCopy_.reset();
    }
    markChanged(item);
  }
  undoCells_ = cells;
  undoAttributes_ = attributes;
  return true;
}

void TWCompositionsMgr::markUsersChanged(TWRhythmicSequence& sequence) {
  std::set<const TWRhythmicItem*> seen{&sequence};
  std::deque<TWRhythmicItem*> pending{&sequence};
  while (!pending.empty()) {
    TWRhythmicItem* item = pending.front();
    pending.pop_front();
    for (RWCollectable* member : item->users()) {
      auto* user = static_cast<TWRhythmicSequence*>(member);
      if (!seen.insert(user).second) continue;
      markChanged(user);
      pending.push_back(user);
    }
  }
}

void TWCompositionsMgr::handOn(TWRhythmicSequence& sequence) {
  sequence.refreshUsers();
  markUsersChanged(sequence);
}
