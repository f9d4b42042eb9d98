// The undo snapshot: one copy of one item, taken just before an edit of it;
// and the marks an edit leaves for saving: the dirty flags of the component
// files it changed, and of the main composition for a track's items.
#include <deque>
#include <set>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "library/components_file.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_cycle.h"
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
  undoSource_.reset(item);
  undoFolder_.reset(item != nullptr ? item->folder() : nullptr);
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
  if (undoCopy_ == nullptr) {
    undoSource_.reset();
    undoFolder_.reset();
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

// ---------------------------------------------------------------- undo

TWRhythmicItem* TWCompositionsMgr::undoTarget() const {
  TWRhythmicItem* item = undoSource_.get();
  return item != nullptr && item->library() != nullptr && item->library()->ownsItem(item) ? item : nullptr;
}

bool TWCompositionsMgr::canUndo() const {
  if (undoCopy_ == nullptr) return false;
  if (undoTarget() != nullptr) return true;
  // The item is gone: only the snapshot of a deletion brings it back, into
  // a folder that is still there.
  TWFolder* folder = undoFolder_.get();
  return !undoCells_ && undoAttributes_ && folder != nullptr && folder->factory() != nullptr &&
         folder->factory()->ownsFolder(folder);
}

void TWCompositionsMgr::restoreAttributes(TWRhythmicItem& item, TWRhythmicItem& copy) {
  item.setComments(copy.comments());
  auto* sequence = dynamic_cast<TWRhythmicSequence*>(&item);
  auto* saved = dynamic_cast<TWRhythmicSequence*>(&copy);
  if (sequence == nullptr || saved == nullptr) return;
  for (TWSequenceAttribute which : {TWSequenceAttribute::composer, TWSequenceAttribute::gharana,
                                    TWSequenceAttribute::cycle, TWSequenceAttribute::style,
                                    TWSequenceAttribute::reporter})
    sequence->setAttribute(which, saved->attribute(which));
  sequence->setLength(saved->length());
  sequence->setWrapAt(saved->WrapAt());
  sequence->setBeats(saved->NrOfBeats());
  auto* cycle = dynamic_cast<TWRhythmicCycle*>(sequence);
  auto* savedCycle = dynamic_cast<TWRhythmicCycle*>(saved);
  if (cycle != nullptr && savedCycle != nullptr) cycle->setSam(savedCycle->sam());
  // The volume curve is an attribute too: setting it is snapshotted.
  sequence->volumePoints().clearAndDestroy();
  for (std::size_t i = 0; i < saved->volumePoints().entries(); ++i)
    sequence->volumePoints().append(new TWSequencedPoint(*saved->volumePoints().member(i)));
}

TWRhythmicItem* TWCompositionsMgr::bringBack() {
  TWFolder* folder = undoFolder_.get();
  TWFactory* library = folder != nullptr ? folder->factory() : nullptr;
  if (library == nullptr || !library->ownsFolder(folder)) return nullptr;
  // A fresh copy outside the unnamed scope: the host must be able to name
  // the item and the strokes of its cells again.
  std::unique_ptr<TWRhythmicItem> back(undoCopy_->clone());
  back->setFolder(folder);
  if (!library->enterItem(back.get(), folder)) return nullptr;
  return back.release();
}

int TWCompositionsMgr::undo() {
  if (!canUndo()) {
    clearUndo();
    return 0;
  }
  TWRhythmicItem* target = undoTarget();
  if (target == nullptr) {
    TWRhythmicItem* back = bringBack();
    clearUndo();
    if (back == nullptr) return 0;
    markChanged(back);
    setCurrentItem(back);
    currentFolder_ = back->folder();
    return 2;
  }
  markChanged(target);
  auto* sequence = dynamic_cast<TWRhythmicSequence*>(target);
  auto* saved = dynamic_cast<TWRhythmicSequence*>(undoCopy_.get());
  if (sequence != nullptr && saved != nullptr) {
    // The sizes first: setting them normalises the widths, and the cells
    // taken over afterwards bring their own.
    if (undoAttributes_) restoreAttributes(*sequence, *saved);
    if (undoCells_) {
      // Named copies of the saved cells (see bringBack), taken over in order;
      // each cell enters the users of the item it plays as it joins.
      std::unique_ptr<TWRhythmicItem> fresh(saved->clone());
      auto& cells = static_cast<TWRhythmicSequence&>(*fresh);
      while (sequence->cellCount() > 0) sequence->deleteCell(sequence->cellCount() - 1);
      while (cells.cellCount() > 0) sequence->insertCellAt(cells.removeCellAt(0).release(), sequence->cellCount());
    }
    clearUndo();
    handOn(*sequence);
    return 1;
  }
  if (undoAttributes_) restoreAttributes(*target, *undoCopy_);
  clearUndo();
  return 1;
}
