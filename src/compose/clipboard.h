// What the user copied or cut: an item, a folder, or a range of cells of a
// sequence (the copy itself is taken when pasting). The clipboard refers to
// objects of the libraries without owning them; an object destroyed after it
// was copied reads as absent (see live_ref.h), so a paste never reaches it.
#pragma once

#include "compose/live_ref.h"
#include "model/fraction.h"

class TWFolder;
class TWRhythmicItem;

struct TWClipboard {
  // The copied folder, or the folder of the copied item or cells.
  TWLiveRef<TWFolder> folder;
  // The copied item, or the item whose cells were copied; empty for a folder.
  TWLiveRef<TWRhythmicItem> item;
  // True for an item or a folder, false for a range of cells.
  bool wholeItem = true;
  // First beat (from 1) and length in beats of the copied cells.
  LMFraction start;
  LMFraction length;
  // Filled by a cut: pasting moves instead of copying.
  bool moveFlag = false;

  void clear() { *this = TWClipboard(); }
  // The folder and item while they live and are still held by their
  // libraries; null otherwise.
  TWFolder* liveFolder() const;
  TWRhythmicItem* liveItem() const;
};
