// The strokes of a cell and of stroke items, new stroke items and cycles,
// and the properties and attributes of a sequence.
//
// Stroke edits change what is saved in a base, so besides dropping the undo
// copy each marks the component file dirty: adding and removing a stroke
// alike, or the change would be lost without a prompt to save it.
#include <limits>

#include "compose/compositions_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/names_list.h"
#include "library/symbol_manager.h"
#include "model/any_stroke.h"
#include "model/joined_stroke.h"
#include "model/melodic_stroke.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"
#include "model/specific_sequence.h"
#include "instruments/instrument.h"

namespace {

// A size of a sequence (beats, rows, wrap): at least 1, and small enough
// for the fields it goes into.
bool isSize(std::int64_t n) { return n >= 1 && n <= std::numeric_limits<std::int32_t>::max(); }

bool isInt32(std::int64_t n) {
  return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// ---------------------------------------------------------------- strokes of a cell

TWMultiStroke* TWCompositionsMgr::cellStrokes(std::size_t index) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || index >= sequence->cellCount()) return nullptr;
  TWSequencedItem* cell = sequence->cell(index);
  // The cell's own copy, so that edits through it change this cell only.
  if (cell->record() == nullptr) {
    TWSpecificSequence own(cell->item(), cell->subIndex());
    cell->setRecord(&own);
  }
  return cell->record() != nullptr ? cell->record()->strokes() : nullptr;
}

TWMultiStroke* TWCompositionsMgr::itemStrokes(TWRhythmicItem* item) {
  return item != nullptr ? item->strokes(0) : nullptr;
}

namespace {

// The set the cell-stroke setters work on: the cell's own strokes in a
// sequence, the item's strokes otherwise.
template <class Change>
bool changeCellStrokes(TWCompositionsMgr& mgr, std::size_t index, Change change) {
  TWRhythmicItem* item = mgr.currentItem();
  if (item == nullptr) return false;
  TWMultiStroke* strokes = item->isSequence() ? mgr.cellStrokes(index) : item->strokes(index);
  if (strokes == nullptr) return false;
  mgr.clearUndo();
  change(*strokes);
  mgr.removeUselessSpecifics(index);
  return true;
}

}  // namespace

void TWCompositionsMgr::setCellStrokesEmphasis(std::size_t index, std::int32_t value) {
  if (changeCellStrokes(*this, index, [value](TWMultiStroke& s) { s.setEmphasisAll(value); }))
    markChanged(currentItem());
}

void TWCompositionsMgr::setCellStrokesPitch(std::size_t index, std::int32_t value) {
  if (changeCellStrokes(*this, index, [value](TWMultiStroke& s) { s.setPitchAll(value); }))
    markChanged(currentItem());
}

// A stroke's octave is its note's, and a style is set stroke by stroke:
// these change nothing but drop the undo copy.
void TWCompositionsMgr::setCellStrokesOctave(std::size_t index, std::int32_t value) {
  changeCellStrokes(*this, index, [value](TWMultiStroke& s) { s.setOctaveAll(value); });
}

void TWCompositionsMgr::setCellStrokesStyle(std::size_t index, const RWCString& style) {
  changeCellStrokes(*this, index, [&style](TWMultiStroke& s) { s.setStyleAll(style); });
}

// ---------------------------------------------------------------- strokes of a multi-stroke

TWAnyStroke* TWCompositionsMgr::addSingleStroke(TWMultiStroke* strokes, const TWSwarManager& notes,
                                                const RWCString& sound, std::int32_t emphasis, std::int32_t pitch,
                                                std::int32_t octave, const RWCString& style) {
  TWFactory* library = currentItem() != nullptr ? currentItem()->library() : nullptr;
  TWInstrument* instrument = library != nullptr ? library->owner() : nullptr;
  if (strokes == nullptr || instrument == nullptr) return nullptr;
  clearUndo();
  TWAnyStroke* added = strokes->addFromText(*instrument, notes, sound, emphasis, pitch, octave, style);
  if (added != nullptr) markChanged(currentItem());
  return added;
}

bool TWCompositionsMgr::removeSingleStroke(TWMultiStroke* strokes, TWAnyStroke* stroke) {
  if (strokes == nullptr || stroke == nullptr || !strokes->holds(stroke)) return false;
  clearUndo();
  markChanged(currentItem());
  return strokes->remove(stroke);
}

void TWCompositionsMgr::removeAllSingleStrokes(TWMultiStroke* strokes) {
  if (strokes == nullptr) return;
  clearUndo();
  markChanged(currentItem());
  strokes->clear();
}

// ---------------------------------------------------------------- new items

TWMultiStroke* TWCompositionsMgr::addStroke(TWInstrument* instrument, TWFolder* folder, const RWCString& name,
                                            const RWCString& alias, const RWCString& vernacularAlias,
                                            const RWCString& comments, TWStroke* silence) {
  TWFactory* library = folder != nullptr ? folder->factory() : nullptr;
  if (instrument == nullptr || library == nullptr) return nullptr;
  clearUndo();
  TWRhythmicItem* item = nullptr;
  if (instrument->isRhythmic()) {
    TWJoinedStroke* bol = library->newJoinedStroke(name, comments, folder, silence);
    if (bol != nullptr) {
      bol->setAlias(alias);
      bol->setVernacularAlias(vernacularAlias);
    }
    item = bol;
  } else {
    TWMelodicStroke* note = library->newMelodicStroke(name, comments, folder);
    if (note != nullptr) {
      note->setAlias(alias);
      note->setVernacularAlias(vernacularAlias);
    }
    item = note;
  }
  if (item == nullptr) return nullptr;
  markChanged(item);
  setCurrentItem(item);
  currentFolder_ = item->folder();
  return item->strokes(0);
}

TWRhythmicSequence* TWCompositionsMgr::addSequence(TWFolder* folder, const RWCString& name,
                                                   const RWCString& comments, std::int64_t beats,
                                                   std::int64_t wrapAt, std::int64_t rows, std::int64_t sam) {
  if (folder == nullptr && currentItem() != nullptr) folder = currentItem()->folder();
  TWFactory* library = folder != nullptr ? folder->factory() : nullptr;
  if (library == nullptr || !isSize(beats) || !isSize(wrapAt) || !isSize(rows) || !isInt32(sam)) return nullptr;
  // The cycle is made of rows × beats cells, all of which must fit.
  if (static_cast<std::uint64_t>(beats) * static_cast<std::uint64_t>(rows) > TWRhythmicSequence::kMaxCells)
    return nullptr;
  clearUndo();
  const auto length = static_cast<std::int32_t>(beats * rows);
  TWRhythmicCycle* cycle = library->newRhythmicCycle(
      name, comments, folder, LMFraction(static_cast<std::int32_t>(sam)), LMFraction(length),
      LMFraction(static_cast<std::int32_t>(beats)), LMFraction(static_cast<std::int32_t>(wrapAt)));
  if (cycle == nullptr) return nullptr;
  markChanged(cycle);
  setCurrentItem(cycle);
  currentFolder_ = cycle->folder();
  return cycle;
}

// ---------------------------------------------------------------- properties

void TWCompositionsMgr::setNrOfBeats(TWRhythmicSequence* sequence, std::int64_t beats) {
  if (sequence == nullptr || !isSize(beats)) return;
  clearUndo();
  sequence->setBeats(LMFraction(static_cast<std::int32_t>(beats)));
  markChanged(sequence);
}

void TWCompositionsMgr::setWrapAt(TWRhythmicSequence* sequence, std::int64_t wrapAt) {
  if (sequence == nullptr || !isSize(wrapAt)) return;
  clearUndo();
  sequence->setWrapAt(LMFraction(static_cast<std::int32_t>(wrapAt)));
  markChanged(sequence);
}

void TWCompositionsMgr::setNrOfRows(TWRhythmicSequence* sequence, std::int64_t rows) {
  if (sequence == nullptr || !isSize(rows)) return;
  // The new length must be representable before anything changes.
  try {
    (void)(LMFraction(static_cast<std::int32_t>(rows)) * sequence->NrOfBeats());
  } catch (const LMFractionError&) {
    return;
  }
  clearUndo();
  sequence->setRows(LMFraction(static_cast<std::int32_t>(rows)));
  markChanged(sequence);
}

void TWCompositionsMgr::setSam(TWRhythmicItem* item, std::int64_t sam) {
  auto* cycle = dynamic_cast<TWRhythmicCycle*>(item);
  if (item == nullptr || !isInt32(sam)) return;
  clearUndo();
  if (cycle == nullptr) return;
  cycle->setSam(LMFraction(static_cast<std::int32_t>(sam)));
  markChanged(cycle);
}

void TWCompositionsMgr::setTempoRange(TWRhythmicSequence* sequence, std::int32_t from, std::int32_t to) {
  if (sequence == nullptr) return;
  clearUndo();
  sequence->setTempoRange(from, to);
  markChanged(sequence);
}

void TWCompositionsMgr::setSequenceAttribute(TWRhythmicSequence* sequence, TWSequenceAttribute which,
                                             const RWCString& text) {
  // The undo copy is no sequence the host may change, and dropping it would
  // free it under this call.
  if (sequence == nullptr || sequence == undoCopy_.get()) return;
  clearUndo();
  if (sequence->setAttribute(which, text)) markChanged(sequence);
}

std::string TWCompositionsMgr::strokeStyleList(const TWInstrument* instrument) {
  std::string list;
  if (instrument == nullptr || instrument->library() == nullptr) return list;
  for (RWCollectable* member : instrument->library()->symbols().strings(symbol_category::kStrokeStyle))
    list.append(static_cast<const RWCollectableString&>(*member).view()).append(kNamesSeparator);
  return list;
}
