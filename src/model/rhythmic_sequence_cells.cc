// The cell algorithms of a sequence: insert, delete, merge, split, move,
// copy, flatten, and replacing cells by an item or a range of beats of
// another sequence.
//
// Each algorithm computes the widths it needs before it changes anything, so
// that a width whose exact value no longer fits (LMFractionError) leaves the
// sequence as it was.
#include <algorithm>
#include <memory>
#include <vector>

#include "model/rhythmic_sequence.h"
#include "model/specific_sequence.h"

namespace {

// A cell about to be made.
struct PlannedCell {
  LMFraction width;
  TWRhythmicItem* item;
  std::uint16_t subIndex;
};

}  // namespace

void TWRhythmicSequence::insertNewCell(std::size_t index, const LMFraction& width, TWRhythmicItem* item,
                                       std::uint16_t subIndex) {
  auto cell = std::make_unique<TWSequencedItem>(width, item, subIndex, nullptr);
  cells_.insertAt(index, cell.get());
  cell.release()->attach(this);
}

std::size_t TWRhythmicSequence::insertCellAt(TWSequencedItem* cell, std::size_t index) {
  std::unique_ptr<TWSequencedItem> owned(cell);
  if (owned == nullptr) return cellCount();
  if (!canPlay(owned->item()) || cellCount() >= kMaxCells) return cellCount();
  index = std::min(index, cellCount());
  cells_.insertAt(index, owned.get());
  owned.release()->attach(this);
  return cellCount();
}

std::unique_ptr<TWSequencedItem> TWRhythmicSequence::removeCellAt(std::size_t index) {
  std::unique_ptr<TWSequencedItem> cell(static_cast<TWSequencedItem*>(cells_.removeAt(index)));
  cell->attach(nullptr);
  return cell;
}

void TWRhythmicSequence::deleteCell(std::size_t index) { delete cells_.removeAt(index); }

void TWRhythmicSequence::destroyCells(std::size_t first, std::size_t last) {
  for (std::size_t i = last + 1; i-- > first;) deleteCell(i);
}

void TWRhythmicSequence::insertCells(std::size_t index, std::size_t count) {
  if (count == 0 || count > kMaxCells - cellCount()) return;
  index = std::min(index, cellCount());
  LMFraction width = LMFraction(1) / length_;
  TWRhythmicItem* filler = defaultItem();
  if (!canPlay(filler)) filler = nullptr;
  for (std::size_t i = 0; i < count; ++i) insertNewCell(index, width, filler, 0);
}

void TWRhythmicSequence::mergeCells(std::size_t index, std::size_t count) {
  if (index >= cellCount()) return;
  TWCellRange group = boundCells(index);
  std::size_t groupSize = group.last - group.first + 1;
  if (count <= groupSize) return;
  std::size_t absorbed = std::min(count - groupSize, cellCount() - 1 - group.last);
  if (absorbed == 0) return;
  LMFraction freed;
  for (std::size_t i = 1; i <= absorbed; ++i) freed += cell(group.last + i)->width();
  LMFraction groupWidth;
  for (std::size_t i = group.first; i <= group.last; ++i) groupWidth += cell(i)->width();
  // Every cell of the group grows by its share of the freed span, so the
  // group keeps its inner proportions.
  std::vector<LMFraction> widths;
  for (std::size_t i = group.first; i <= group.last; ++i)
    widths.push_back(cell(i)->width() + cell(i)->width() * freed / groupWidth);
  destroyCells(group.last + 1, group.last + absorbed);
  for (std::size_t i = group.first; i <= group.last; ++i) cell(i)->setWidth(widths[i - group.first]);
}

void TWRhythmicSequence::splitCells(std::size_t index, std::size_t n) {
  if (n == 0 || index >= cellCount()) return;
  TWCellRange group = boundCells(index);
  std::size_t groupSize = group.last - group.first + 1;
  if (n > 1 && (n - 1) > (kMaxCells - cellCount()) / groupSize) return;
  LMFraction divisor(static_cast<std::int32_t>(n));
  std::vector<LMFraction> widths;
  for (std::size_t i = group.first; i <= group.last; ++i) widths.push_back(cell(i)->width() / divisor);
  for (std::size_t i = group.first; i <= group.last; ++i) cell(i)->setWidth(widths[i - group.first]);
  std::size_t at = group.last + 1;
  for (std::size_t copy = 1; copy < n; ++copy) {
    for (std::size_t i = group.first; i <= group.last; ++i) {
      auto* twin = new TWSequencedItem(*cell(i));
      cells_.insertAt(at++, twin);
      twin->attach(this);
    }
  }
}

void TWRhythmicSequence::moveCells(std::size_t first, std::size_t last, std::size_t to) {
  if (first > last || last >= cellCount() || to > cellCount()) return;
  if (to >= first && to <= last) return;
  // The cells move within this sequence, so they keep their users entries.
  std::vector<RWCollectable*> block;
  for (std::size_t i = first; i <= last; ++i) block.push_back(cells_.removeAt(first));
  std::size_t at = to < first ? to : to - block.size();
  for (std::size_t i = 0; i < block.size(); ++i) cells_.insertAt(at + i, block[i]);
}

std::size_t TWRhythmicSequence::copyCells(std::size_t first, std::size_t last, std::size_t targetFirst,
                                          std::size_t targetLast) {
  if (first > last || last >= cellCount() || targetFirst > targetLast || targetLast >= cellCount()) return 0;
  std::size_t copied = last - first + 1;
  std::size_t replaced = targetLast - targetFirst + 1;
  if (copied > replaced && copied - replaced > kMaxCells - cellCount()) return 0;
  LMFraction sourceWidth;
  for (std::size_t i = first; i <= last; ++i) sourceWidth += cell(i)->width();
  LMFraction targetWidth;
  for (std::size_t i = targetFirst; i <= targetLast; ++i) targetWidth += cell(i)->width();
  LMFraction scale = targetWidth / sourceWidth;
  // The copies are taken before the target goes, so overlapping ranges copy
  // what the source held.
  std::vector<std::unique_ptr<TWSequencedItem>> copies;
  for (std::size_t i = first; i <= last; ++i) {
    copies.push_back(std::make_unique<TWSequencedItem>(*cell(i)));
    copies.back()->setWidth(cell(i)->width() * scale);
  }
  destroyCells(targetFirst, targetLast);
  std::size_t at = targetFirst;
  for (auto& copy : copies) {
    cells_.insertAt(at++, copy.get());
    copy.release()->attach(this);
  }
  return copied;
}

void TWRhythmicSequence::flattenCells(std::size_t first, std::size_t last) {
  if (cellCount() == 0 || first >= cellCount()) return;
  last = std::min(last, cellCount() - 1);
  for (std::size_t i = first; i <= last; ++i) {
    TWSequencedItem* here = cell(i);
    auto* nested = dynamic_cast<TWRhythmicSequence*>(here->item());
    if (nested == nullptr || here->subIndex() >= nested->cellCount()) continue;
    const TWSequencedItem* played = nested->cell(here->subIndex());
    if (!canPlay(played->item())) continue;
    here->play(played->item(), played->subIndex());
    here->setSource(played->sourceStart(), played->sourceLength());
    here->setRecord(played->record());
  }
}

std::size_t TWRhythmicSequence::insertItem(TWRhythmicItem* item, std::size_t index, const LMFraction& width,
                                           TWInsertMode mode, std::size_t subIndex) {
  if (!canPlay(item)) return 0;
  index = std::min(index, cellCount());
  auto* nested = dynamic_cast<TWRhythmicSequence*>(item);
  if (nested == nullptr) {
    if (cellCount() >= kMaxCells) return 0;
    insertNewCell(index, width, item, 0);
    return 1;
  }
  if (mode == TWInsertMode::oneCell) {
    if (subIndex >= nested->cellCount() || cellCount() >= kMaxCells) return 0;
    LMFraction cellWidth = width * nested->cell(subIndex)->width() * nested->length();
    insertNewCell(index, cellWidth, item, static_cast<std::uint16_t>(subIndex));
    return 1;
  }
  std::size_t count = nested->cellCount();
  if (count > kMaxCells - cellCount()) return 0;
  std::vector<LMFraction> widths;
  for (std::size_t j = 0; j < count; ++j) widths.push_back(width * nested->cell(j)->width());
  // From the last to the first, each before the one inserted last, so the
  // cells end up in the sequence's order.
  for (std::size_t j = count; j-- > 0;) insertNewCell(index, widths[j], item, static_cast<std::uint16_t>(j));
  return count;
}

std::size_t TWRhythmicSequence::replaceCells(TWRhythmicItem* item, std::size_t first, std::size_t last,
                                             const LMFraction& start, const LMFraction& span) {
  if (first > last || last >= cellCount() || !canPlay(item)) return 0;
  LMFraction replaced;
  for (std::size_t i = first; i <= last; ++i) replaced += cell(i)->width();
  auto* nested = dynamic_cast<TWRhythmicSequence*>(item);
  const LMFraction zero;
  auto replaceByWhole = [&]() -> std::size_t {
    std::vector<PlannedCell> plan;
    if (nested == nullptr) {
      plan.push_back({replaced, item, 0});
    } else {
      for (std::size_t j = 0; j < nested->cellCount(); ++j)
        plan.push_back({replaced * nested->cell(j)->width(), item, static_cast<std::uint16_t>(j)});
    }
    if (plan.size() > kMaxCells - (cellCount() - (last - first + 1))) return 0;
    destroyCells(first, last);
    for (std::size_t i = 0; i < plan.size(); ++i)
      insertNewCell(first + i, plan[i].width, plan[i].item, plan[i].subIndex);
    return plan.size();
  };
  if (nested == nullptr || start == zero || span == zero) return replaceByWhole();
  // A range starts on a beat of the sequence (1 or later) and lasts a
  // positive number of beats; anything else would make negative widths.
  if (start < LMFraction(1) || span < zero) return 0;

  const LMFraction& played = nested->length();
  LMFraction total = nested->sumWidths();
  LMFraction from = (start - LMFraction(1)) / played;
  LMFraction to = from + span / played;
  // A range that starts past the end, or covers the whole sequence, is the
  // whole sequence. One that runs past the end stops there: it is the rest
  // of the sequence, not all of it.
  if (from >= total || (from == zero && to >= total)) return replaceByWhole();
  LMFraction beats = span;
  if (to > total) {
    to = total;
    beats = (to - from) * played;
  }
  LMFraction perBeat = replaced / beats;

  std::vector<PlannedCell> plan;
  TWRhythmicItem* filler = defaultItem();
  if (!canPlay(filler)) filler = nullptr;
  TWCellPosition head = nested->cellAt(from);
  std::size_t k0 = head.index;
  LMFraction offset = from - head.start;
  // Where the range ends: inside cell tail.index, `rest` into it; at the
  // very end of the sequence no cell holds the end.
  TWCellPosition tail{nested->cellCount(), total};
  if (to < total) tail = nested->cellAt(to);
  LMFraction rest = to - tail.start;
  if (offset != zero) {
    // The range begins inside a cell: the part of it that lies in the range
    // is silence. When the range also ends inside that cell, that part is
    // all there is.
    LMFraction cellEnd = head.start + nested->cell(k0)->width();
    LMFraction partEnd = std::min(cellEnd, to);
    plan.push_back({replaced * (partEnd - from) * played / beats, filler, 0});
    ++k0;
    if (to <= cellEnd) rest = zero;
  }
  for (std::size_t k = k0; k < tail.index; ++k)
    plan.push_back({perBeat * nested->cell(k)->width() * played, item, static_cast<std::uint16_t>(k)});
  if (rest != zero && tail.index >= k0) plan.push_back({replaced * rest * played / beats, filler, 0});
  if (plan.size() > kMaxCells - (cellCount() - (last - first + 1))) return 0;

  destroyCells(first, last);
  for (std::size_t i = 0; i < plan.size(); ++i)
    insertNewCell(first + i, plan[i].width, plan[i].item, plan[i].subIndex);
  return plan.size();
}
