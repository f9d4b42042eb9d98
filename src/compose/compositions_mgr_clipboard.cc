// The clipboard: copying and cutting items, folders and ranges of cells,
// and pasting them into folders and onto cells. Every paste checks all it
// needs before it changes anything, so a refused paste leaves the libraries,
// the current item and the undo copy as they were.
#include <optional>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "instruments/instrument.h"
#include "library/components_file.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"

namespace {

// The cells of `sequence` that overlap beats start … start + length (the
// first beat being 1); none when no cell does.
std::optional<TWCellRange> cellsOfBeats(const TWRhythmicSequence& sequence, const LMFraction& start,
                                        const LMFraction& length) {
  const LMFraction from = (start - LMFraction(1)) / sequence.length();
  const LMFraction to = from + length / sequence.length();
  std::optional<TWCellRange> found;
  LMFraction at;
  for (std::size_t i = 0; i < sequence.cellCount(); ++i) {
    LMFraction end = at + sequence.cell(i)->width();
    if (end > from && at < to) {
      if (!found) found = TWCellRange{i, i};
      found->last = i;
    }
    at = end;
  }
  return found;
}

// The first root's name of a library; "" without one.
RWCString firstRootName(const TWFactory& library) {
  const TWRootFolder* root = library.firstRootFolder();
  return root != nullptr ? RWCString(root->storedName()) : RWCString();
}

// The name of the root above `folder`; "" without one.
RWCString rootNameOf(const TWFolder* folder) {
  const TWRootFolder* root = const_cast<TWFolder*>(folder)->rootFolder();
  return root != nullptr ? RWCString(root->storedName()) : RWCString();
}

bool isFolk(const TWFactory& library) { return library.owner() != nullptr && library.owner()->isFolk(); }

}  // namespace

// ---------------------------------------------------------------- copy and cut

void TWCompositionsMgr::setCopyItem(TWRhythmicItem* item) {
  clipboard_.clear();
  if (item == nullptr) return;
  clipboard_.item.reset(item);
  clipboard_.folder.reset(item->folder());
}

void TWCompositionsMgr::setCutItem(TWRhythmicItem* item) {
  setCopyItem(item);
  clipboard_.moveFlag = item != nullptr;
}

void TWCompositionsMgr::setCopyFolder(TWFolder* folder) {
  clipboard_.clear();
  clipboard_.folder.reset(folder);
}

void TWCompositionsMgr::setCutFolder(TWFolder* folder) {
  setCopyFolder(folder);
  clipboard_.moveFlag = folder != nullptr;
}

bool TWCompositionsMgr::setCopyCells(std::size_t first, std::size_t last) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || first > last || last >= sequence->cellCount()) return false;
  const LMFraction& length = sequence->length();
  const LMFraction start = sequence->startOf(first);
  const LMFraction end = sequence->startOf(last) + sequence->cell(last)->width();
  clipboard_.clear();
  clipboard_.item.reset(sequence);
  clipboard_.folder.reset(sequence->folder());
  clipboard_.wholeItem = false;
  clipboard_.start = LMFraction(1) + start * length;
  clipboard_.length = (end - start) * length;
  return true;
}

bool TWCompositionsMgr::setCutCells(std::size_t first, std::size_t last) {
  if (!setCopyCells(first, last)) return false;
  clipboard_.moveFlag = true;
  return true;
}

// ---------------------------------------------------------------- items and folders

bool TWCompositionsMgr::canPasteFolder(const TWFolder* target) const {
  TWFolder* folder = clipboard_.liveFolder();
  if (folder == nullptr || !clipboard_.wholeItem || target == nullptr || target->factory() == nullptr) return false;
  const TWFactory& source = *folder->factory();
  const TWFactory& into = *target->factory();
  if (!into.ownsFolder(target) || source.legacyLayout() != into.legacyLayout()) return false;
  if (&source != &into && source.owner() != into.owner() && (isFolk(source) || isFolk(into))) return false;
  if (!source.legacyLayout() && rootNameOf(folder) != rootNameOf(target)) return false;
  if (!clipboard_.item.empty()) return clipboard_.liveItem() != nullptr;
  // A folder is never pasted into itself or below itself.
  return !folder->isRoot() && !TWFactory::isWithin(target, folder);
}

bool TWCompositionsMgr::pasteFolder(TWFolder* target) {
  if (!canPasteFolder(target)) return false;
  TWFactory& into = *target->factory();
  TWFolder* folder = clipboard_.liveFolder();
  const bool sameLibrary = folder->factory() == &into;
  TWRhythmicItem* pasted = nullptr;
  if (TWRhythmicItem* item = clipboard_.liveItem()) {
    if (sameLibrary && clipboard_.moveFlag) {
      if (item->folder() != target && !into.moveItem(item, target, into.uniqueCopyName(item->itemName(), target)))
        return false;
      pasted = item;
    } else {
      // A copy under a name free in the target, within the library or into
      // another one (rebound to it there).
      pasted = into.pasteItem(item, target, into.uniqueCopyName(item->itemName(), target));
      if (pasted == nullptr) return false;
    }
  } else if (sameLibrary && clipboard_.moveFlag) {
    if (folder->parentFolder() != target && !into.moveFolder(folder, target, into.uniqueCopyName(folder->name(), target)))
      return false;
  } else if (into.copyTree(folder, target, into.uniqueCopyName(folder->name(), target)) == nullptr) {
    return false;
  }
  clearUndo();
  if (into.file() != nullptr) into.file()->setDirty(true);
  if (pasted != nullptr) markChanged(pasted);
  // A track's library is saved with the composition.
  for (std::size_t i = 0; composition(0) != nullptr && i < composition(0)->trackCount(); ++i)
    if (composition(0)->track(static_cast<std::int64_t>(i))->instrument() == into.owner() && into.owner() != nullptr)
      composition(0)->setDirty(true);
  setCurrentItem(pasted);
  cancelCopy();
  currentFolder_ = currentItem_ != nullptr ? currentItem_->folder() : nullptr;
  return true;
}

// ---------------------------------------------------------------- cells

bool TWCompositionsMgr::canPasteCells(std::span<const unsigned> indexes) const {
  TWRhythmicItem* item = clipboard_.liveItem();
  TWFolder* folder = clipboard_.liveFolder();
  TWRhythmicSequence* sequence = currentSequence();
  if (indexes.empty() || item == nullptr || folder == nullptr || sequence == nullptr) return false;
  TWFactory* source = folder->factory();
  TWFactory* here = sequence->library();
  if (source == nullptr || here == nullptr || source->legacyLayout() != here->legacyLayout()) return false;
  for (std::size_t k = 0; k < indexes.size(); ++k) {
    if (indexes[k] >= sequence->cellCount()) return false;
    if (k > 0 && indexes[k] != indexes[k - 1] + 1) return false;
  }
  if (!clipboard_.wholeItem && source != here) return false;
  if (!here->legacyLayout() && firstRootName(*source) != firstRootName(*here) && firstRootName(*here) != "All")
    return false;
  if (!clipboard_.wholeItem) {
    // Copied cells of a sequence that has since lost those beats are gone.
    auto* copied = dynamic_cast<TWRhythmicSequence*>(item);
    return copied != nullptr && cellsOfBeats(*copied, clipboard_.start, clipboard_.length).has_value();
  }
  return sequence->canPlay(item);
}

bool TWCompositionsMgr::pasteCells(std::span<const unsigned> indexes) {
  if (!canPasteCells(indexes)) return false;
  TWRhythmicSequence* sequence = currentSequence();
  TWRhythmicItem* item = clipboard_.liveItem();
  const std::size_t first = indexes.front();
  const std::size_t last = indexes.back();
  if (item == sequence) {
    std::optional<TWCellRange> copied = cellsOfBeats(*sequence, clipboard_.start, clipboard_.length);
    setUndo(sequence, true, false);
    // Cells copied onto a selection that holds them already stay as they are.
    if (!(copied->first >= first && copied->last <= last)) sequence->copyCells(copied->first, copied->last, first, last);
  } else {
    TWFactory* here = sequence->library();
    if (item->library() != here) {
      // An item of another library is brought in under the same path first.
      TWFolder* folder = here->addFolderPath(item->folder()->path());
      item = folder != nullptr ? here->pasteItem(item, folder, item->itemName()) : nullptr;
      if (item == nullptr || !sequence->canPlay(item)) return false;
    }
    setUndo(sequence, true, false);
    const LMFraction start = clipboard_.wholeItem ? LMFraction() : clipboard_.start;
    const LMFraction span = clipboard_.wholeItem ? LMFraction() : clipboard_.length;
    std::size_t made = sequence->replaceCells(item, first, last, start, span);
    if (made != 0 && !clipboard_.wholeItem) sequence->flattenCells(first, first + made - 1);
  }
  handOn(*sequence);
  return true;
}

bool TWCompositionsMgr::pasteCellsAt(std::size_t index) {
  TWRhythmicSequence* sequence = currentSequence();
  // Only cells copied from the current sequence itself can move within it.
  if (sequence == nullptr || clipboard_.wholeItem || clipboard_.liveItem() != sequence) return false;
  std::optional<TWCellRange> copied = cellsOfBeats(*sequence, clipboard_.start, clipboard_.length);
  if (!copied || index > sequence->cellCount() || (index >= copied->first && index <= copied->last)) return false;
  setUndo(sequence, true, false);
  sequence->moveCells(copied->first, copied->last, index);
  handOn(*sequence);
  return true;
}
