// The glides (meend) of the cells of the current sequence.
//
// Every getter checks the cell index before it asks the sequence for the
// cell's record: the sequence's own lookup does not stop at its last cell.
#include "compose/compositions_mgr.h"
#include "library/swar.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"
#include "model/specific_sequence.h"
#include "instruments/instrument.h"

namespace {

// The record whose glide cell `index` plays; null without one or past the
// cells.
const TWSpecificSequence* glideRecord(TWRhythmicSequence* sequence, std::size_t index) {
  if (sequence == nullptr || index >= sequence->cellCount()) return nullptr;
  return sequence->specific(index);
}

// The note of the first stroke the cell plays, or null.
const TWSwar* cellNote(const TWRhythmicSequence& sequence, std::size_t index) {
  const TWMultiStroke* strokes = sequence.cell(index)->strokes();
  return strokes != nullptr ? strokes->firstNote() : nullptr;
}

}  // namespace

bool TWCompositionsMgr::setMeend(std::size_t index, std::int32_t interval, std::int32_t span, bool playNext,
                                 std::int32_t function, std::int32_t extra) {
  const TWInstrument* instrument = currentInstrument();
  TWRhythmicSequence* sequence = currentSequence();
  if (instrument == nullptr || instrument->isRhythmic() || sequence == nullptr || index >= sequence->cellCount())
    return false;
  setUndo(sequence, true, false);
  sequence->cell(index)->setMeend(interval, span, playNext, function, extra);
  return true;
}

std::int32_t TWCompositionsMgr::meendInterval(std::size_t index) const {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || index >= sequence->cellCount()) return 0;
  const TWSpecificSequence* record = glideRecord(sequence, index);
  if (record != nullptr && record->meendInterval() != 0) return record->meendInterval();
  const TWSwar* from = cellNote(*sequence, index);
  const TWSwar* to = cellNote(*sequence, index + 1 < sequence->cellCount() ? index + 1 : 0);
  if (from == nullptr || to == nullptr) return 0;
  return static_cast<std::int32_t>(to->key()) - static_cast<std::int32_t>(from->key());
}

std::int32_t TWCompositionsMgr::meendSpan(std::size_t index) const {
  const TWSpecificSequence* record = glideRecord(currentSequence(), index);
  return record != nullptr ? record->meendSpan() : 0;
}

bool TWCompositionsMgr::meendPlayNext(std::size_t index) const {
  const TWSpecificSequence* record = glideRecord(currentSequence(), index);
  return record != nullptr && record->meendPlayNext();
}

std::int32_t TWCompositionsMgr::meendFunction(std::size_t index) const {
  const TWSpecificSequence* record = glideRecord(currentSequence(), index);
  return record != nullptr ? record->meendFunction() : 0;
}

std::int32_t TWCompositionsMgr::meendExtra(std::size_t index) const {
  const TWSpecificSequence* record = glideRecord(currentSequence(), index);
  return record != nullptr ? record->meendExtra() : 0;
}
