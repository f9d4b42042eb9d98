// Construction, the time model, properties and the item slots of a sequence.
#include "model/rhythmic_sequence.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "library/factory.h"
#include "library/names_list.h"
#include "library/symbol_manager.h"
#include "model/multi_stroke.h"
#include "model/specific_sequence.h"

namespace {

// How far the walks through nested sequences go before they give up. Cycles
// are refused on every edit and when reading, so only a graph that is
// broken in some way not foreseen could reach it; the walk then answers as
// for a cell that plays nothing instead of looping.
constexpr std::size_t kMaxWalk = 1u << 20;

// Values equal to the fallback rule's limit count as missing too: 0 and negatives give the
// fallback, so sizes that are later divided by start out above zero.
LMFraction positiveOr(const LMFraction& value, const LMFraction& fallback) {
  return value > LMFraction() ? value : fallback;
}

}  // namespace

TWRhythmicSequence::TWRhythmicSequence() = default;

// wrapAt_ is declared before beats_ and so is initialised first. That is why its fallback works
// from the beats parameter again: reading beats_ there would see a member not yet built.
TWRhythmicSequence::TWRhythmicSequence(const RWCString& name, const RWCString& comments, TWFolder* folder,
                                       const LMFraction& length, const LMFraction& beats,
                                       const LMFraction& wrapAt)
    : TWRhythmicItem(name, comments, folder),
      wrapAt_(positiveOr(wrapAt, positiveOr(beats, LMFraction(1)))),
      beats_(positiveOr(beats, LMFraction(1))),
      length_(positiveOr(length, LMFraction(1))) {
  // A length of 7/2 has integer part 3, so three cells of width 1/3 are made and each lasts 7/6
  // beats. A length of 1/2 has integer part 0 and still gives one cell.
  std::size_t count = static_cast<std::size_t>(std::max(1, length_.integerPart()));
  count = std::min(count, kMaxCells);
  LMFraction width(1, static_cast<std::uint32_t>(count));
  // insertNewCell makes no checks, so the filler is tested once here for all the cells. A null
  // filler passes the test and the cells then play nothing.
  TWRhythmicItem* filler = defaultItem();
  if (!canPlay(filler)) filler = nullptr;
  for (std::size_t i = 0; i < count; ++i) insertNewCell(i, width, filler, 0);
}

TWRhythmicSequence::TWRhythmicSequence(const TWRhythmicSequence& other)
    : TWRhythmicItem(other),
      tempo_(other.tempo_),
      fromTempo_(other.fromTempo_),
      toTempo_(other.toTempo_),
      wrapAt_(other.wrapAt_),
      beats_(other.beats_),
      length_(other.length_),
      viewScale_(other.viewScale_),
      gharana_(other.gharana_),
      composer_(other.composer_),
      reporter_(other.reporter_),
      style_(other.style_),
      cycle_(other.cycle_) {
  // No canPlay check is needed: the copy is a new object that no cell plays yet, so nothing its
  // cells play can lead back to it.
  for (std::size_t i = 0; i < other.cellCount(); ++i) {
    auto* copy = new TWSequencedItem(*other.cell(i));
    cells_.append(copy);
    copy->attach(this);
  }
  // Each sequence owns and destroys its volume points, so they are duplicated. The attribute
  // strings belong to the symbol manager, so for them copying the pointers is enough.
  for (std::size_t i = 0; i < other.volumePoints_.entries(); ++i)
    volumePoints_.append(new TWSequencedPoint(*other.volumePoints_.member(i)));
}

// Done in the body so that the cells go while the sequence is still whole. Left to member
// destruction, they would go after the members declared below them, such as legacyRanges_.
TWRhythmicSequence::~TWRhythmicSequence() { clearCells(); }

void TWRhythmicSequence::clearCells() { cells_.clearAndDestroy(); }

TWRhythmicItem* TWRhythmicSequence::defaultItem() const {
  TWFactory* factory = library();
  return factory != nullptr ? factory->defaultItemFor(folder()) : nullptr;
}

TWSymbolManager* TWRhythmicSequence::symbols() const {
  TWFactory* factory = library();
  return factory != nullptr ? &factory->symbols() : nullptr;
}

// ---------------------------------------------------------------- nesting

bool TWRhythmicSequence::contains(const TWRhythmicItem* item, const TWRhythmicSequence* sequence) {
  // The walk lives in containsAny alone; this passes it a list of one.
  return containsAny(std::vector<const TWRhythmicItem*>{item}, sequence);
}

bool TWRhythmicSequence::containsAny(const std::vector<const TWRhythmicItem*>& items,
                                     const TWRhythmicSequence* sequence) {
  // Depth-first over the cells, without recursion (a long chain of nested
  // sequences must not exhaust the stack) and visiting each sequence once
  // (a shared sub-sequence is not walked again).
  std::vector<const TWRhythmicSequence*> pending;
  // A sequence is marked when it is pushed, not when it is popped, so it can be in `pending` once
  // at most, and even a graph with a loop in it ends the walk.
  std::unordered_set<const TWRhythmicSequence*> seen;
  auto push = [&](const TWRhythmicItem* candidate) {
    // Only sequences answer isSequence, so the cast is exact.
    if (candidate == nullptr || !candidate->isSequence()) return;
    const auto* nested = static_cast<const TWRhythmicSequence*>(candidate);
    if (seen.insert(nested).second) pending.push_back(nested);
  };
  for (const TWRhythmicItem* item : items) push(item);
  while (!pending.empty()) {
    const TWRhythmicSequence* current = pending.back();
    pending.pop_back();
    // Compared by identity, and before its cells are looked at, so a starting item that is
    // `sequence` itself counts as containing it.
    if (current == sequence) return true;
    for (std::size_t i = 0; i < current->cellCount(); ++i) push(current->cell(i)->item());
  }
  return false;
}

// If A plays B and B plays C, then C asking about A walks A, B and C, meets itself and gets false.
// Null gives true, since a cell may play nothing.
bool TWRhythmicSequence::canPlay(const TWRhythmicItem* item) const { return !contains(item, this); }

// ---------------------------------------------------------------- time model

LMFraction TWRhythmicSequence::startOf(std::size_t index) const {
  LMFraction start;
  // An index past the end adds up every width, which is what sumWidths relies on. The cost grows
  // with the index, so code that visits all the cells does better to keep a running sum, as cellAt
  // does.
  for (std::size_t i = 0; i < index && i < cellCount(); ++i) start += cell(i)->width();
  return start;
}

LMFraction TWRhythmicSequence::sumWidths() const { return startOf(cellCount()); }

void TWRhythmicSequence::normaliseWidths() {
  LMFraction sum = sumWidths();
  // An empty sequence, or one whose widths add up to 0, has no shares to scale, and the division
  // below would be by zero.
  if (sum <= LMFraction()) return;
  // Computed first, so that an overflow leaves every width as it was.
  std::vector<LMFraction> widths;
  widths.reserve(cellCount());
  // Three cells of 1/4 sum to 3/4 and become 1/3 each. The proportions between cells stay the
  // same.
  for (std::size_t i = 0; i < cellCount(); ++i) widths.push_back(cell(i)->width() / sum);
  for (std::size_t i = 0; i < cellCount(); ++i) cell(i)->setWidth(widths[i]);
}

TWCellPosition TWRhythmicSequence::cellAt(const LMFraction& p) const {
  LMFraction start;
  for (std::size_t i = 0; i < cellCount(); ++i) {
    LMFraction end = start + cell(i)->width();
    // The end must lie strictly after p, so a boundary belongs to the cell that begins there. With
    // widths 1/4, 1/4, 1/2, p = 1/4 gives cell 1 with start 1/4.
    if (end > p) return {i, start};
    start = end;
  }
  // Here `start` is the sum of all widths, not the start of the last cell: with those widths, p =
  // 1 gives index 2 and start 1. The test for no cells keeps the unsigned subtraction from
  // wrapping.
  return {cellCount() == 0 ? 0 : cellCount() - 1, start};
}

TWCellRange TWRhythmicSequence::boundCells(std::size_t index) const {
  if (cellCount() == 0) return {0, 0};
  // Must follow the test for no cells, because cellCount() - 1 would wrap on an empty sequence.
  index = std::min(index, cellCount() - 1);
  TWCellRange range{index, index};
  const TWRhythmicItem* item = cell(index)->item();
  // Only cells that play a sequence form groups; any other cell is a range of its own.
  if (item == nullptr || !item->isSequence()) return range;
  while (range.first > 0) {
    const TWSequencedItem* before = cell(range.first - 1);
    const TWSequencedItem* here = cell(range.first);
    // The sub-indexes must rise by exactly one. In a run of cells playing cells 0, 1, 2, 0, 1 of
    // one sequence, index 1 gives 0 to 2 and index 3 gives 3 to 4, so two insertions side by side
    // stay two groups.
    if (before->item() != item || before->subIndex() + 1 != here->subIndex()) break;
    --range.first;
  }
  while (range.last + 1 < cellCount()) {
    const TWSequencedItem* after = cell(range.last + 1);
    const TWSequencedItem* here = cell(range.last);
    if (after->item() != item || here->subIndex() + 1 != after->subIndex()) break;
    ++range.last;
  }
  return range;
}

LMFraction TWRhythmicSequence::duration() const { return sumWidths() * length_; }

// ---------------------------------------------------------------- properties

bool TWRhythmicSequence::setBeats(const LMFraction& beats) {
  if (beats <= LMFraction()) return false;
  beats_ = beats;
  // The length stays, so only the rows change: 16 beats in rows of 8 instead of 16 make 2 rows.
  // Normalising also brings the duration back to length_ if added or removed cells had shifted the
  // sum.
  normaliseWidths();
  return true;
}

bool TWRhythmicSequence::setLength(const LMFraction& length) {
  if (length <= LMFraction()) return false;
  // The widths are left alone, so every cell is stretched in proportion: a width of 1/16 lasts 1
  // beat at length 16 and 2 beats at length 32.
  length_ = length;
  return true;
}

// The quotient is exact, not rounded: a length of 20 in rows of 16 gives 5/4.
LMFraction TWRhythmicSequence::NrOfRows() const { return length_ / beats_; }

bool TWRhythmicSequence::setRows(const LMFraction& rows) {
  if (rows <= LMFraction()) return false;
  // Rows are not stored but expressed through the length: 2 rows of 16 beats set it to 32. No
  // cells are added; the existing ones last longer.
  length_ = rows * beats_;
  normaliseWidths();
  return true;
}

bool TWRhythmicSequence::setWrapAt(const LMFraction& wrapAt) {
  if (wrapAt <= LMFraction()) return false;
  wrapAt_ = wrapAt;
  return true;
}

bool TWRhythmicSequence::setTempo(const LMFraction& tempo) {
  if (tempo <= LMFraction()) return false;
  tempo_ = tempo;
  return true;
}

// Returns a reference to the pointer member itself, so that setAttribute can replace it and the
// getters can read it through the same switch.
RWCollectableString*& TWRhythmicSequence::attributeSlot(TWSequenceAttribute which) {
  switch (which) {
    case TWSequenceAttribute::gharana:
      return gharana_;
    case TWSequenceAttribute::composer:
      return composer_;
    case TWSequenceAttribute::reporter:
      return reporter_;
    case TWSequenceAttribute::style:
      return style_;
    case TWSequenceAttribute::cycle:
      break;
  }
  return cycle_;
}

RWCollectableString* TWRhythmicSequence::attributeString(TWSequenceAttribute which) const {
  return const_cast<TWRhythmicSequence*>(this)->attributeSlot(which);
}

RWCString TWRhythmicSequence::attribute(TWSequenceAttribute which) const {
  const RWCollectableString* text = attributeString(which);
  return text != nullptr ? RWCString(*text) : RWCString();
}

bool TWRhythmicSequence::setAttribute(TWSequenceAttribute which, const RWCString& text) {
  TWSymbolManager* manager = symbols();
  if (manager == nullptr) return false;
  // The enumerator's number is the manager's category, so the values of TWSequenceAttribute must
  // keep matching it. The old string is only let go of, not destroyed, since other sequences may
  // share it.
  attributeSlot(which) = manager->intern(static_cast<int>(which), text.view());
  return true;
}

// ---------------------------------------------------------------- item slots

namespace {

// Follows cell `index` of `sequence` down through nested sequences until
// `stop` answers for a cell (its own record says what is asked) or the
// played item is not a sequence, whose answer `leaf` gives. `none` when a
// cell is missing or plays nothing.
template <class Result, class Stop, class Leaf>
Result follow(TWRhythmicSequence* sequence, std::size_t index, Stop stop, Leaf leaf, Result none) {
  // If cell 3 of A plays cell 1 of B, and that cell plays a stroke, the first step looks at A's
  // cell 3, the second at B's cell 1, and `leaf` then gets the stroke with the sub-index stored in
  // B's cell.
  for (std::size_t step = 0; step < kMaxWalk; ++step) {
    // Tested at every level, not just for the caller's index: a nested sequence may have fewer
    // cells than the sub-index that points into it.
    if (index >= sequence->cellCount()) return none;
    TWSequencedItem* cell = sequence->cell(index);
    Result own;
    // Asked before going down, so the outermost cell with an answer of its own overrides what lies
    // inside. `own` is read only when `stop` returns true, so `stop` must have set it by then.
    if (stop(*cell, own)) return own;
    TWRhythmicItem* item = cell->item();
    if (item == nullptr) return none;
    auto* nested = dynamic_cast<TWRhythmicSequence*>(item);
    if (nested == nullptr) return leaf(*item, cell->subIndex());
    sequence = nested;
    index = cell->subIndex();
  }
  return none;
}

template <class Result>
bool never(TWSequencedItem&, Result&) {
  // For walks that no cell's own record may cut short. It leaves `own` unset, which is allowed
  // because it returns false.
  return false;
}

}  // namespace

bool TWRhythmicSequence::uses(const TWRhythmicItem* item) const {
  for (std::size_t i = 0; i < cellCount(); ++i) {
    const TWRhythmicItem* played = cell(i)->item();
    // isEqual goes by full path, not identity, so a lookup key or a copy with the same path
    // matches too. It examines the type of its argument, so `item` must not be null.
    if (played != nullptr && played->isEqual(item)) return true;
  }
  return false;
}

TWRhythmicItem* TWRhythmicSequence::resolve(std::size_t index) {
  // Cells may change how an item is named or struck but not which item it is, so the walk always
  // goes down to the item at the bottom.
  return follow<TWRhythmicItem*>(
      this, index, never<TWRhythmicItem*>,
      [](TWRhythmicItem& item, std::size_t sub) { return item.resolve(sub); }, nullptr);
}

RWCollectableString TWRhythmicSequence::alias(std::size_t index) const {
  return follow<RWCollectableString>(
      const_cast<TWRhythmicSequence*>(this), index,
      [](TWSequencedItem& cell, RWCollectableString& own) {
        // An empty alias means the cell has none of its own, and the walk goes on to what it
        // plays.
        own = cell.alias();
        return !own.isNull();
      },
      [](TWRhythmicItem& item, std::size_t sub) { return item.alias(sub); }, RWCollectableString());
}

RWCollectableString TWRhythmicSequence::vernacularAlias(std::size_t index) const {
  return follow<RWCollectableString>(
      const_cast<TWRhythmicSequence*>(this), index,
      [](TWSequencedItem& cell, RWCollectableString& own) {
        own = cell.vernacularAlias();
        return !own.isNull();
      },
      [](TWRhythmicItem& item, std::size_t sub) { return item.vernacularAlias(sub); }, RWCollectableString());
}

TWMultiStroke* TWRhythmicSequence::strokes(std::size_t index) {
  return follow<TWMultiStroke*>(
      this, index,
      [](TWSequencedItem& cell, TWMultiStroke*& own) {
        // A record without strokes does not stop the walk, whereas in `specific` any record does.
        // For one index the two can therefore answer from different levels.
        own = cell.record() != nullptr ? cell.record()->strokes() : nullptr;
        return own != nullptr;
      },
      [](TWRhythmicItem& item, std::size_t sub) { return item.strokes(sub); }, nullptr);
}

TWSpecificSequence* TWRhythmicSequence::specific(std::size_t index) {
  return follow<TWSpecificSequence*>(
      this, index,
      [](TWSequencedItem& cell, TWSpecificSequence*& own) {
        own = cell.record();
        return own != nullptr;
      },
      [](TWRhythmicItem& item, std::size_t sub) { return item.specific(sub); }, nullptr);
}

bool TWRhythmicSequence::hasSameShape(const TWRhythmicItem* other) const {
  const auto* sequence = dynamic_cast<const TWRhythmicSequence*>(other);
  if (sequence == nullptr) return false;
  // Widths are relative and compared exactly, so sequences of different length, or playing
  // different items, can have the same shape.
  for (std::size_t i = 0; i < cellCount(); ++i)
    if (i >= sequence->cellCount() || !(sequence->cell(i)->width() == cell(i)->width())) return false;
  return true;
}

TWLoopSequence* TWRhythmicSequence::legacyRangeFor(std::size_t index) const {
  for (RWCollectable* member : legacyRanges_) {
    auto* record = static_cast<TWLoopSequence*>(member);
    // The first record that covers the cell wins. Only this sequence's own records are searched;
    // the legacy values do not follow a cell into a nested sequence.
    if (record->covers(index)) return record;
  }
  return nullptr;
}

int TWRhythmicSequence::legacyValueA(std::size_t index) const {
  const TWLoopSequence* record = legacyRangeFor(index);
  return record != nullptr ? record->valueA() : kNoLegacyValueA;
}

int TWRhythmicSequence::legacyValueB(std::size_t index) const {
  const TWLoopSequence* record = legacyRangeFor(index);
  return record != nullptr ? record->valueB() : kNoLegacyValueB;
}

RWCString TWRhythmicSequence::strokeSign(std::size_t index) {
  RWCString sign;
  if (TWRhythmicItem* resolved = resolve(index)) sign = resolved->strokeSign(index);
  const TWSpecificSequence* own = specific(index);
  if (own != nullptr && own->hasMeend()) sign += "02" + std::string(kNamesSeparator);
  if (cellCount() > 0) {
    // The cell before the first is the last one, because a pass goes round: with 4 cells, index 0
    // looks at cell 3. In a sequence of one cell that is the cell itself, so a glide there adds
    // both codes.
    std::size_t previous = index == 0 ? cellCount() - 1 : index - 1;
    const TWSpecificSequence* before = specific(previous);
    if (before != nullptr && before->hasMeend()) sign += "03" + std::string(kNamesSeparator);
  }
  return sign;
}

void TWRhythmicSequence::rebindSounds(TWInstrument* instrument) {
  // The instrument is passed on by reference below, so null has to end here.
  if (instrument == nullptr) return;
  for (std::size_t i = 0; i < cellCount(); ++i)
    if (TWMultiStroke* played = cell(i)->strokes()) played->rebindSounds(*instrument);
}

void TWRhythmicSequence::unusedSlot32(RWCollectable*, RWCollectable*, RWCollectable*) {}

std::size_t TWRhythmicSequence::passStartCell() const {
  // setStartCell stores any number and cells may be removed later, so the value is checked on
  // every call. -1, or 10 in a sequence of 8 cells, falls back to cell 0.
  if (startCell_ >= 0 && static_cast<std::size_t>(startCell_) < cellCount())
    return static_cast<std::size_t>(startCell_);
  return 0;
}
