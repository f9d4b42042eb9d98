// Editing a track's arrangement: finding the occurrences of an item, the
// empty time where an item fits, laying an item over beats, removing an
// occurrence, growing the arrangement, and the folders new track items get.
//
// The arrangement is kept as one cell per track beat wherever time is empty,
// so every whole beat is a cell boundary there; placing an item replaces the
// cells over its beats by the item's cells scaled into them.
#include <string>
#include <utility>
#include <vector>

#include "compose/instrument_track.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_cycle.h"
#include "model/sequenced_item.h"

namespace {

// One cell as the free-time search sees it.
struct TWTimeSlot {
  // A share of the arrangement, the measure positions use too, so adding up widths gives where the
  // next slot starts.
  LMFraction width;
  bool empty = false;
};

// How many cells removing `width` of placed time leaves: one per whole
// track beat (the empty cell is split that many times when more than one).
std::size_t beatCellsIn(const LMFraction& width, const LMFraction& beatsPerWidth) {
  // With 4 units of 4 beats, `beatsPerWidth` is 16, so a width of 3/16 gives 3 cells. A part beat
  // is dropped from the count, not from the time: 5/32 is 2.5 beats and gives 2 wider cells.
  std::int32_t n = (width * beatsPerWidth).integerPart();
  return n > 1 ? static_cast<std::size_t>(n) : 1;
}

}  // namespace

// A signature below 1, such as 1/2, has integer part 0; answering 1 keeps the divisions by this
// value elsewhere from dividing by zero.
std::int32_t TWInstrumentTrack::beatsPerUnit() const {
  std::int32_t units = signature().integerPart();
  return units > 0 ? units : 1;
}

// Needs an arrangement and a valid index, neither checked here. A cell without an item counts as
// empty too, and without a library that is the sole sign of empty time.
bool TWInstrumentTrack::isEmptyTime(std::size_t index) const {
  const TWRhythmicItem* played = arrangement_->cell(index)->item();
  TWFactory* library = arrangement_->library();
  return played == nullptr || (library != nullptr && played == library->defaultItemFor(arrangement_->folder()));
}

std::optional<TWCellRange> TWInstrumentTrack::findOccurrence(const TWRhythmicItem* item, std::int64_t n) const {
  if (arrangement_ == nullptr || item == nullptr || n < 1) return std::nullopt;
  std::int64_t seen = 0;
  // The loop steps by whole groups, since an item spread over several bound cells is one
  // occurrence. `seen` rises only on a match, because && skips the increment otherwise.
  for (std::size_t i = 0; i < arrangement_->cellCount();) {
    TWCellRange group = arrangement_->boundCells(i);
    if (arrangement_->cell(group.first)->item() == item && ++seen == n) return group;
    i = group.last + 1;
  }
  return std::nullopt;
}

std::int32_t TWInstrumentTrack::duration(const TWRhythmicItem* item, std::int64_t n) const {
  std::optional<TWCellRange> found = findOccurrence(item, n);
  if (!found) return 0;
  LMFraction sum;
  for (std::size_t i = found->first; i <= found->last; ++i) sum += arrangement_->cell(i)->width();
  // Widths are relative, so the sum is scaled by units and then by beats per unit: 1/4 of 4 units
  // at 4 beats each is 4 beats.
  return (sum * arrangement_->length() * LMFraction(beatsPerUnit())).integerPart();
}

LMFraction TWInstrumentTrack::findFreeStart(const LMFraction& from, std::int64_t beats,
                                            std::optional<TWCellRange> vacated) const {
  const LMFraction one(1);
  if (from >= one || arrangement_ == nullptr) return from;
  const LMFraction perWidth = arrangement_->length() * LMFraction(beatsPerUnit());
  const LMFraction needed = LMFraction(beats) / perWidth;

  std::vector<TWTimeSlot> slots;
  slots.reserve(arrangement_->cellCount());
  for (std::size_t i = 0; i < arrangement_->cellCount(); ++i) {
    if (vacated && i >= vacated->first && i <= vacated->last) {
      LMFraction freed;
      // The whole vacated range is handled on meeting its first cell. Its widths are pooled and
      // shared out evenly, then `i` jumps to the last cell so that none is counted twice.
      for (std::size_t j = vacated->first; j <= vacated->last; ++j) freed += arrangement_->cell(j)->width();
      std::size_t n = beatCellsIn(freed, perWidth);
      for (std::size_t j = 0; j < n; ++j) slots.push_back({freed / LMFraction(static_cast<std::int32_t>(n)), true});
      i = vacated->last;
      continue;
    }
    slots.push_back({arrangement_->cell(i)->width(), isEmptyTime(i)});
  }

  // `candidate` is where the current stretch of empty time would begin and `run` its width so far;
  // a placed cell resets both. With four cells of 1/4, the first one placed, `from` 0 and 2 beats
  // of 4 needed, the candidate moves to 1/4, and the third cell brings `run` to 1/2, so 1/4 is
  // returned.
  LMFraction candidate = from;
  LMFraction run;
  LMFraction at;
  for (const TWTimeSlot& slot : slots) {
    if (at < from) {
      // A cell that begins before `from` is passed over.
      candidate = at + slot.width;
    } else if (slot.empty) {
      run += slot.width;
      if (run >= needed) return candidate;
    } else {
      run = LMFraction();
      candidate = at + slot.width;
    }
    at += slot.width;
  }
  // A run still open here reaches the end but is too short. A zero run means a placed item ends
  // the arrangement, or no cell begins at or after `from`.
  return run == LMFraction() ? one : candidate;
}

namespace {

// The grid units an arrangement of `length` units grows by to reach relative
// position `end` (above 1); none when the cells that takes at `s` per unit
// are more than a sequence holds beside its `cells`.
std::optional<std::int32_t> unitsToReach(const LMFraction& length, const LMFraction& end, std::int32_t s,
                                         std::size_t cells) {
  // Positions this far out can never be reached; the fractions stay small.
  if (end > LMFraction(static_cast<std::int32_t>(TWRhythmicSequence::kMaxCells) + 1)) return std::nullopt;
  // Growth is in whole units, so a part unit rounds up: length 4 and `end` 9/8 give 4.5, hence 5
  // units and 1 added.
  LMFraction grown = length * end;
  std::int32_t newLength = grown.integerPart() + (LMFraction(grown.integerPart()) == grown ? 0 : 1);
  std::int32_t added = newLength - length.integerPart();
  // A zero length stays zero whatever `end` is, so no growth could reach it.
  if (added <= 0) return std::nullopt;
  // The count is tested before the subtraction, which is unsigned and would wrap. The product is
  // taken in 64 bits for the same reason.
  if (cells > TWRhythmicSequence::kMaxCells ||
      static_cast<std::uint64_t>(added) * static_cast<std::uint64_t>(s) > TWRhythmicSequence::kMaxCells - cells)
    return std::nullopt;
  return added;
}

}  // namespace

bool TWInstrumentTrack::fits(const LMFraction& start, std::int64_t beats) const {
  // `beats` is bounded before it is narrowed to 32 bits below.
  if (arrangement_ == nullptr || beats < 1 || static_cast<std::uint64_t>(beats) > TWRhythmicSequence::kMaxCells ||
      start < LMFraction())
    return false;
  const LMFraction end =
      start + LMFraction(static_cast<std::int32_t>(beats)) / (LMFraction(beatsPerUnit()) * arrangement_->length());
  return end <= LMFraction(1) ||
         unitsToReach(arrangement_->length(), end, beatsPerUnit(), arrangement_->cellCount()).has_value();
}

bool TWInstrumentTrack::extendTo(const LMFraction& end) {
  if (arrangement_ == nullptr || end <= LMFraction(1)) return false;
  const LMFraction oldLength = arrangement_->length();
  const std::int32_t s = beatsPerUnit();
  const std::size_t oldCount = arrangement_->cellCount();
  std::optional<std::int32_t> units = unitsToReach(oldLength, end, s, oldCount);
  if (!units) return false;
  const std::int32_t added = *units;
  const std::int32_t newLength = oldLength.integerPart() + added;
  // One cell per added unit goes in first; the cells become single beats only after the widths are
  // normalised to the new length.
  arrangement_->insertCells(oldCount, static_cast<std::size_t>(added));
  const LMFraction length(newLength);
  arrangement_->setLength(length);
  arrangement_->setWrapAt(length);
  arrangement_->setBeats(length);
  arrangement_->normaliseWidths();
  // Each split adds s - 1 cells and pushes the later units along, so unit i is found at oldCount +
  // i × s: with 16 old cells and s = 4, the splits fall at 16, 20 and 24.
  if (s > 1)
    for (std::int32_t i = 0; i < added; ++i)
      arrangement_->splitCells(oldCount + static_cast<std::size_t>(i) * static_cast<std::size_t>(s),
                               static_cast<std::size_t>(s));
  arrangement_->refreshUsers();
  return true;
}

bool TWInstrumentTrack::place(TWRhythmicItem* item, LMFraction start, std::int64_t beats) {
  // `fits` comes before `canPlay` because it also rejects a missing arrangement.
  if (item == nullptr || !fits(start, beats) || !arrangement_->canPlay(item)) return false;
  const LMFraction s(beatsPerUnit());
  LMFraction span = LMFraction(static_cast<std::int32_t>(beats)) / (s * arrangement_->length());
  if (start + span > LMFraction(1)) {
    const LMFraction oldLength = arrangement_->length();
    if (!extendTo(start + span)) return false;
    // Growing changes what a relative position means, so start and span are restated in the new
    // length. With 4 units of one beat, 2 beats from 3/4 end at 5/4; after growing to 5 units they
    // start at 3/5, span 2/5 and end exactly at 1.
    start = start * oldLength / arrangement_->length();
    span = LMFraction(static_cast<std::int32_t>(beats)) / (s * arrangement_->length());
  }
  // A start inside a cell moves back to that cell's beginning, and the end is measured from there.
  TWCellPosition head = arrangement_->cellAt(start);
  const LMFraction end = head.start + span;
  std::size_t last = head.index;
  LMFraction at = head.start + arrangement_->cell(head.index)->width();
  // A cell that begins before the end is taken whole, even when it reaches past it.
  while (last + 1 < arrangement_->cellCount() && at < end) {
    ++last;
    at += arrangement_->cell(last)->width();
  }
  return arrangement_->replaceCells(item, head.index, last, LMFraction(), LMFraction()) != 0;
}

bool TWInstrumentTrack::removeOccurrence(const TWRhythmicItem* item, std::int64_t n) {
  std::optional<TWCellRange> found = findOccurrence(item, n);
  if (!found) return false;
  // Measured before the replacement, while the occurrence's cells still exist.
  LMFraction freed;
  for (std::size_t i = found->first; i <= found->last; ++i) freed += arrangement_->cell(i)->width();
  TWRhythmicItem* filler = arrangement_->defaultItem();
  if (arrangement_->replaceCells(filler, found->first, found->last, LMFraction(), LMFraction()) == 0) return false;
  std::size_t cells = beatCellsIn(freed, arrangement_->length() * LMFraction(beatsPerUnit()));
  // Splitting one cell into n adds n - 1. When the sequence has no room for them, the freed time
  // stays one wide empty cell and the removal still succeeds.
  if (cells > 1 && cells - 1 <= TWRhythmicSequence::kMaxCells - arrangement_->cellCount())
    arrangement_->splitCells(found->first, cells);
  return true;
}

TWFolder* TWInstrumentTrack::newCompFolder(TWFactory& library) {
  TWRootFolder* root = library.firstRootFolder();
  if (root == nullptr) return nullptr;
  // The lowest unused number wins, so a gap is filled: beside Comp#1 and Comp#3 the new folder is
  // Comp#2. The loop ends when the counter wraps to 0.
  for (std::uint32_t i = 1; i != 0; ++i) {
    RWCString name("Comp#" + std::to_string(i));
    if (library.findFolder(root->path() + name.view() + "\\") == nullptr) return library.addSubFolder(name, root);
  }
  return nullptr;
}

std::int64_t TWInstrumentTrack::fitDuration(const LMFraction& p, std::int64_t beats) const {
  if (arrangement_ == nullptr || p >= LMFraction(1)) return beats;
  const std::int32_t s = beatsPerUnit();
  LMFraction run;
  LMFraction at;
  bool blocked = false;
  for (std::size_t i = 0; i < arrangement_->cellCount(); ++i) {
    const LMFraction width = arrangement_->cell(i)->width();
    // A cell that begins before `p` adds no room and does not block, even if it reaches past `p`.
    if (at >= p) {
      if (!isEmptyTime(i)) {
        blocked = true;
        break;
      }
      run += width;
    }
    at += width;
  }
  std::int64_t free = (run * LMFraction(static_cast<std::int32_t>(s)) * arrangement_->length()).integerPart();
  if (free >= beats || !blocked) return beats;
  // With 4 beats per unit and 32 wanted, 26 free beats are 6 units, cut to 4, giving 16 beats; 10
  // free beats are 2 units, cut to 0 and raised to 1, giving 4.
  std::int64_t units = free / s;
  units -= units % 4;
  if (units < 1) units = 1;
  return s * units;
}

std::optional<LMFraction> TWInstrumentTrack::relativePosition(std::int64_t x, const LMFraction& viewScale) const {
  if (arrangement_ == nullptr || x < 0 || x > INT32_MAX) return std::nullopt;
  const std::int32_t s = beatsPerUnit();
  // At scale 1, with 4 beats per unit and 4 units, x = 200 is 10/3 units or 13 1/3 beats, which
  // snaps to beat 13 and gives 13/16.
  LMFraction units = LMFraction(static_cast<std::int32_t>(x), 60) * viewScale;
  std::int32_t beat = (units * LMFraction(static_cast<std::int32_t>(s))).integerPart();
  if (beat < 0) return std::nullopt;
  return LMFraction(beat) / LMFraction(static_cast<std::int32_t>(s)) / arrangement_->length();
}
