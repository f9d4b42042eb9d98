// Cell editing of the current sequence: typing bols into cells, inserting,
// deleting, merging, splitting and resizing cells, appending rows, the
// groups of cells, restoring and propagating, and the texts of a cell.
//
// The cell algorithms are the sequence's; this file checks what the host
// hands over, takes the undo snapshot and hands the change on to the
// sequences that use the edited one. Host integers arrive as unsigned, so a
// negative index is simply out of range. Every check runs before the
// snapshot: a refused operation leaves the item, the undo copy and the
// component file's dirty flag untouched.
#include <algorithm>
#include <vector>

#include "compose/compositions_mgr.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"
#include "model/specific_sequence.h"

namespace {

// ---- one check per kind of argument

// `index` names a cell.
bool isCell(const TWRhythmicSequence& sequence, std::size_t index) { return index < sequence.cellCount(); }

// first…last is a non-empty run of cells.
bool isCellRange(const TWRhythmicSequence& sequence, std::size_t first, std::size_t last) {
  return first <= last && last < sequence.cellCount();
}

// A selection of cells: at least one, each a cell, strictly ascending (so no
// cell is named twice).
bool isCellList(const TWRhythmicSequence& sequence, std::span<const unsigned> indexes) {
  if (indexes.empty()) return false;
  for (std::size_t k = 0; k < indexes.size(); ++k) {
    if (!isCell(sequence, indexes[k])) return false;
    if (k > 0 && indexes[k] <= indexes[k - 1]) return false;
  }
  return true;
}

// A selection that lists whole groups, each from its first to its last cell.
bool isGroupList(const TWRhythmicSequence& sequence, std::span<const unsigned> indexes) {
  if (!isCellList(sequence, indexes)) return false;
  for (std::size_t k = 0; k < indexes.size();) {
    TWCellRange group = sequence.boundCells(indexes[k]);
    for (std::size_t i = group.first; i <= group.last; ++i, ++k)
      if (k >= indexes.size() || indexes[k] != i) return false;
  }
  return true;
}

// A number of things to make (cells, rows, copies): at least 1 and at most
// `most`.
bool isCount(std::int64_t n, std::size_t most) { return n >= 1 && static_cast<std::uint64_t>(n) <= most; }

// How many more cells the sequence takes.
std::size_t roomFor(const TWRhythmicSequence& sequence) {
  return TWRhythmicSequence::kMaxCells - std::min(sequence.cellCount(), TWRhythmicSequence::kMaxCells);
}

// A duration in beats handed as two integers, the sign carried by the
// numerator; none unless it is a positive fraction.
std::optional<LMFraction> positiveDuration(std::int32_t numerator, std::int32_t denominator) {
  if (denominator == 0) return std::nullopt;
  try {
    LMFraction duration(numerator, denominator);
    if (duration <= LMFraction()) return std::nullopt;
    return duration;
  } catch (const LMFractionError&) {
    return std::nullopt;
  }
}

// The duration in beats of cells first…last (a valid range).
LMFraction rangeDuration(const TWRhythmicSequence& sequence, std::size_t first, std::size_t last) {
  LMFraction sum;
  for (std::size_t i = first; i <= last; ++i) sum += sequence.cell(i)->width();
  return sum * sequence.length();
}

}  // namespace

// ---------------------------------------------------------------- structure

bool TWCompositionsMgr::updateCells(std::size_t first, std::size_t last, const RWCString& text) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || !isCellRange(*sequence, first, last)) return false;
  std::size_t f = sequence->boundCells(first).first;
  std::size_t l = sequence->boundCells(last).last;
  setUndo(sequence, true, false);
  sequence->setCellsFromText(text, f, l);
  handOn(*sequence);
  return true;
}

bool TWCompositionsMgr::insertCells(std::size_t index, std::int64_t count) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || index > sequence->cellCount() || !isCount(count, roomFor(*sequence))) return false;
  std::size_t at = isCell(*sequence, index) ? sequence->boundCells(index).first : index;
  setUndo(sequence, true, false);
  sequence->insertCells(at, static_cast<std::size_t>(count));
  handOn(*sequence);
  return true;
}

bool TWCompositionsMgr::deleteCells(std::span<const unsigned> indexes) {
  TWRhythmicSequence* sequence = currentSequence();
  // A sequence keeps at least one cell.
  if (sequence == nullptr || !isCellList(*sequence, indexes) || indexes.size() >= sequence->cellCount())
    return false;
  setUndo(sequence, true, false);
  // Ascending and distinct: each deletion moves the later cells down by one.
  for (std::size_t k = 0; k < indexes.size(); ++k) sequence->deleteCell(indexes[k] - k);
  handOn(*sequence);
  return true;
}

bool TWCompositionsMgr::mergeCells(std::size_t first, std::size_t last) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || !isCellRange(*sequence, first, last)) return false;
  // Counted from the start of first's group, so that the group ends at last
  // even when first is not where it starts.
  std::size_t start = sequence->boundCells(first).first;
  setUndo(sequence, true, false);
  sequence->mergeCells(first, last - start + 1);
  handOn(*sequence);
  return true;
}

bool TWCompositionsMgr::splitCells(std::span<const unsigned> indexes, std::int64_t n) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || !isGroupList(*sequence, indexes) ||
      !isCount(n, TWRhythmicSequence::kMaxCells))
    return false;
  // Every named cell gains n − 1 copies; all of them must fit, or the
  // sequence would stop half way.
  if (static_cast<std::uint64_t>(n - 1) * indexes.size() > roomFor(*sequence)) return false;
  setUndo(sequence, true, false);
  const std::size_t times = static_cast<std::size_t>(n);
  std::size_t offset = 0;
  for (std::size_t k = 0; k < indexes.size();) {
    TWCellRange group = sequence->boundCells(offset + indexes[k]);
    sequence->splitCells(group.first, times);
    std::size_t size = group.last - group.first + 1;
    // The copies made push the later groups along.
    offset += size * (times - 1);
    k += size;
  }
  handOn(*sequence);
  return true;
}

bool TWCompositionsMgr::setCellWidth(std::size_t first, std::size_t last, std::int32_t numerator,
                                     std::int32_t denominator) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || !isCellRange(*sequence, first, last)) return false;
  std::optional<LMFraction> wanted = positiveDuration(numerator, denominator);
  if (!wanted) return false;
  // The new widths are computed before anything changes: a width whose
  // exact value does not fit refuses the whole operation.
  std::vector<LMFraction> widths;
  try {
    LMFraction now = rangeDuration(*sequence, first, last);
    if (now <= LMFraction()) return false;
    for (std::size_t i = first; i <= last; ++i) widths.push_back(sequence->cell(i)->width() * *wanted / now);
  } catch (const LMFractionError&) {
    return false;
  }
  setUndo(sequence, true, false);
  for (std::size_t i = first; i <= last; ++i) sequence->cell(i)->setWidth(widths[i - first]);
  handOn(*sequence);
  return true;
}

std::optional<LMFraction> TWCompositionsMgr::cellWidth(std::size_t first, std::size_t last) const {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || !isCellRange(*sequence, first, last)) return std::nullopt;
  try {
    return rangeDuration(*sequence, first, last);
  } catch (const LMFractionError&) {
    return std::nullopt;
  }
}

bool TWCompositionsMgr::appendRows(std::int64_t n) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || !isCount(n, TWRhythmicSequence::kMaxCells)) return false;
  const std::int32_t perRow = sequence->NrOfBeats().integerPart();
  if (perRow < 1) return false;
  const std::uint64_t added = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(perRow);
  if (added > roomFor(*sequence)) return false;
  // The existing cells keep their durations in beats and every new cell
  // lasts one beat: each width is rescaled from the old length to the new.
  // With widths that add up to 1 this is the same as normalising, and it
  // stays true when an earlier resize left them adding up to more or less.
  const LMFraction oldLength = sequence->length();
  LMFraction newLength;
  std::vector<LMFraction> widths;
  try {
    newLength = oldLength + LMFraction(static_cast<std::int32_t>(n)) * sequence->NrOfBeats();
    LMFraction scale = oldLength / newLength;
    for (std::size_t i = 0; i < sequence->cellCount(); ++i) widths.push_back(sequence->cell(i)->width() * scale);
    widths.push_back(LMFraction(1) / newLength);
  } catch (const LMFractionError&) {
    return false;
  }
  setUndo(sequence, true, true);
  const std::size_t existing = sequence->cellCount();
  sequence->insertCells(existing, static_cast<std::size_t>(added));
  sequence->setLength(newLength);
  for (std::size_t i = 0; i < sequence->cellCount(); ++i)
    sequence->cell(i)->setWidth(i < existing ? widths[i] : widths.back());
  handOn(*sequence);
  return true;
}

std::vector<unsigned> TWCompositionsMgr::boundCells(std::size_t index) const {
  TWRhythmicSequence* sequence = currentSequence();
  std::vector<unsigned> group;
  if (sequence == nullptr || !isCell(*sequence, index)) return group;
  TWCellRange range = sequence->boundCells(index);
  for (std::size_t i = range.first; i <= range.last; ++i) group.push_back(static_cast<unsigned>(i));
  return group;
}

// ---------------------------------------------------------------- restore and propagate

void TWCompositionsMgr::restoreCells(std::span<const unsigned> indexes) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || !isCellList(*sequence, indexes)) return;
  clearUndo();
  for (unsigned index : indexes) sequence->restoreCell(index);
  markChanged(sequence);
}

void TWCompositionsMgr::propagateCells(std::span<const unsigned> indexes) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || !isCellList(*sequence, indexes)) return;
  clearUndo();
  if (!sequence->hasUsers()) return;
  for (unsigned index : indexes) sequence->propagateCell(index);
  markUsersChanged(*sequence);
}

void TWCompositionsMgr::restoreItem(TWRhythmicItem* item) {
  auto* sequence = dynamic_cast<TWRhythmicSequence*>(item);
  if (sequence == nullptr) return;
  clearUndo();
  for (std::size_t i = 0; i < sequence->cellCount(); ++i) sequence->restoreCell(i);
  markChanged(sequence);
}

void TWCompositionsMgr::propagateItem(TWRhythmicItem* item) {
  if (item == nullptr) return;
  clearUndo();
  if (!item->hasUsers()) return;
  if (auto* sequence = dynamic_cast<TWRhythmicSequence*>(item)) {
    for (std::size_t i = 0; i < sequence->cellCount(); ++i) sequence->propagateCell(i);
    markUsersChanged(*sequence);
    return;
  }
  // A stroke item: every cell that plays it forgets its own changes, and so
  // do the cells above that play those cells. A user has one entry per cell,
  // so each user is visited once.
  std::vector<TWRhythmicSequence*> users;
  for (std::size_t i = 0; i < item->users().entries(); ++i) {
    auto* user = static_cast<TWRhythmicSequence*>(item->users().at(i));
    if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
  }
  for (TWRhythmicSequence* user : users) {
    for (std::size_t c = 0; c < user->cellCount(); ++c) {
      if (user->cell(c)->item() != item) continue;
      user->restoreCell(c);
      user->propagateCell(c);
    }
    markChanged(user);
    markUsersChanged(*user);
  }
}

void TWCompositionsMgr::removeUselessSpecifics(std::size_t index) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || !isCell(*sequence, index)) return;
  TWSequencedItem* cell = sequence->cell(index);
  TWSpecificSequence* record = cell->record();
  if (record != nullptr && !record->isCustomised(cell->item(), cell->subIndex())) cell->dropRecord();
}

// ---------------------------------------------------------------- texts of a cell

namespace {

template <class Read>
RWCString cellText(TWRhythmicSequence* sequence, std::size_t index, Read read) {
  if (sequence == nullptr || !isCell(*sequence, index)) return RWCString("");
  return read(*sequence->cell(index));
}

}  // namespace

RWCString TWCompositionsMgr::cellAlias(std::size_t index) const {
  return cellText(currentSequence(), index, [](const TWSequencedItem& cell) { return cell.alias(); });
}
RWCString TWCompositionsMgr::cellVernacularAlias(std::size_t index) const {
  return cellText(currentSequence(), index, [](const TWSequencedItem& cell) { return cell.vernacularAlias(); });
}
RWCString TWCompositionsMgr::cellComments(std::size_t index) const {
  return cellText(currentSequence(), index, [](const TWSequencedItem& cell) { return cell.comments(); });
}

void TWCompositionsMgr::setCellAlias(std::size_t index, const RWCString& text) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || !isCell(*sequence, index)) return;
  clearUndo();
  if (sequence->cell(index)->setAlias(text)) markChanged(sequence);
}
void TWCompositionsMgr::setCellVernacularAlias(std::size_t index, const RWCString& text) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || !isCell(*sequence, index)) return;
  clearUndo();
  if (sequence->cell(index)->setVernacularAlias(text)) markChanged(sequence);
}
void TWCompositionsMgr::setCellComments(std::size_t index, const RWCString& text) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || !isCell(*sequence, index)) return;
  clearUndo();
  if (sequence->cell(index)->setComments(text)) markChanged(sequence);
}
