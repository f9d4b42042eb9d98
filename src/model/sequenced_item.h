// One cell of a rhythmic sequence: a relative width of the sequence and the
// item it plays (a stroke item, or one cell of another sequence), with an
// optional per-cell record of what the cell changes in that item.
//
// A cell that belongs to a sequence holds one entry of that sequence in its
// item's users. The entry is taken when the cell is attached to its owner and
// given back when it is detached or destroyed; the cell remembers whether it
// holds one, so destroying cells, items and sequences in any order never
// touches freed memory (an item that goes first clears its cells' item).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/fraction.h"
#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"

class TWInstrument;
class TWRenderTarget;
struct TWPassPlace;
class TWMultiStroke;
class TWRhythmicItem;
class TWRhythmicSequence;
class TWSpecificSequence;
class TWSymbolManager;

class TWSequencedItem : public RWCollectable {
  VELA_COLLECTABLE(TWSequencedItem, 111)

 public:
  // Width 1, no item, no owner (the form a reader fills).
  TWSequencedItem();
  // A cell of `owner` (may be null: attach later) playing cell `subIndex`
  // of `item` (0 for an item that is not a sequence). Takes a users entry.
  TWSequencedItem(const LMFraction& width, TWRhythmicItem* item, std::uint16_t subIndex,
                  TWRhythmicSequence* owner);
  // Same width, subIndex, source beats and item, and a copy of the record;
  // the copy belongs to no sequence (and holds no users entry) until it is
  // attached.
  TWSequencedItem(const TWSequencedItem& other);
  TWSequencedItem& operator=(const TWSequencedItem&) = delete;
  // Gives back the users entry it holds.
  ~TWSequencedItem() override;

  // Item (reference), subIndex (16-bit), width, record (reference, null when
  // absent). Files older than "VN300" of a library without the legacy layout
  // hold one more reference, the legacy stroke.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  const LMFraction& width() const { return width_; }
  void setWidth(const LMFraction& width) { width_ = width; }
  std::uint16_t subIndex() const { return subIndex_; }
  TWRhythmicItem* item() const { return item_; }
  // Whether the item played is a sequence, kept with the item: a sequence
  // adopting the cells it read asks it of each without touching the item.
  bool playsSequence() const { return playsSequence_; }
  // The sequence whose cell this cell plays, when it plays a sequence and
  // the cell is there (subIndex below its cell count); else null.
  const TWRhythmicSequence* playedSequence() const;
  TWRhythmicSequence* owner() const { return owner_; }
  // 1-based beat in the played sequence where the played cell starts, and
  // its duration there in beats; both 1 for an item that is not a sequence.
  const LMFraction& sourceStart() const { return sourceStart_; }
  const LMFraction& sourceLength() const { return sourceLength_; }
  // Recomputes both from the played cell (after creation and reading).
  void refreshSource();
  // refreshSource in its two steps, for a sequence that adopts the cells it
  // read and sums each group's widths once. `played` is the sequence whose
  // cell the cell plays (subIndex below its cell count), null when it plays
  // none: the length (and 1 for both), then the start from `before`, the sum
  // of the widths of the cells of `played` before the one played, as
  // startOf forms it.
  void refreshSourceLength(const TWRhythmicSequence* played);
  void refreshSourceStart(const TWRhythmicSequence& played, const LMFraction& before);
  void setSource(const LMFraction& start, const LMFraction& length);

  // Makes the cell belong to `owner` (null: to no sequence), moving the users
  // entry accordingly. A cell never takes an entry for an owner that is the
  // item itself.
  void attach(TWRhythmicSequence* owner);
  // Plays `item` at `subIndex` from now on, moving the users entry.
  void play(TWRhythmicItem* item, std::uint16_t subIndex);
  // Called by an item that is being destroyed: the cell then plays nothing.
  void forgetItem();
  // Whether the cell holds an entry in its item's users.
  bool holdsUsersEntry() const { return holdsEntry_; }

  // ---- The per-cell record.
  TWSpecificSequence* record() const { return record_.get(); }
  // Replaces the record by a copy of `record` (none when null).
  void setRecord(const TWSpecificSequence* record);
  void dropRecord();

  // The stroke set the cell strikes: the record's when it has one, else the
  // item's at subIndex; null when nothing.
  TWMultiStroke* strokes() const;

  // The record whose glide the cell plays: its own, else that of the cell
  // it plays in another sequence; null when neither has one.
  const TWSpecificSequence* playedRecord() const;
  // Renders the cell (cell `index` of its sequence, starting at `rel` of
  // the pass at `place`): strikes its strokes when `strike`, then renders
  // its glide when `glide` and the record has one.
  void render(TWRenderTarget& target, const TWPassPlace& place, const LMFraction& rel, std::size_t index,
              bool strike, bool glide) const;
  // Each writer creates the record when the cell has none and drops it again
  // when nothing of its own remains. Text setters need the symbol manager of
  // the owner's library, which holds the shared strings; they return false
  // (nothing changed) when the cell has no such library.
  void setMeendInterval(std::int32_t interval);
  void setMeend(std::int32_t interval, std::int32_t span, bool playNext, std::int32_t function,
                std::int32_t extra);
  void clearMeend();
  bool setAlias(const RWCString& text);
  bool setVernacularAlias(const RWCString& text);
  bool setComments(const RWCString& text);
  void setReservedA(std::int32_t value);
  void setReservedB(std::int32_t value);
  // A copy of `strokes` becomes the cell's own.
  void setStrokes(const TWMultiStroke& strokes);
  // "" when the cell has no record or the record no text.
  RWCString alias() const;
  RWCString vernacularAlias() const;
  RWCString comments() const;

  // Only from files older than "VN300": whether a stroke marked a glide
  // arriving in this cell. Only its presence counts; the stroke itself is the
  // strokes manager's, or the stream's while it is read.
  bool hasLegacyStroke() const { return legacyStroke_; }
  void dropLegacyStroke() { legacyStroke_ = false; }

 private:
  // The record, created on first use.
  TWSpecificSequence& writableRecord();
  // Drops the record when it no longer differs from the played item.
  void dropRecordIfPlain();
  TWSymbolManager* symbols() const;
  void takeEntry();
  void giveBackEntry();
  void setItem(TWRhythmicItem* item);

  // The small fields last, together: a base holds some 100,000 cells.
  LMFraction width_{1};
  LMFraction sourceLength_{1};
  LMFraction sourceStart_{1};
  TWRhythmicSequence* owner_ = nullptr;
  TWRhythmicItem* item_ = nullptr;
  std::unique_ptr<TWSpecificSequence> record_;
  std::uint16_t subIndex_ = 0;
  bool legacyStroke_ = false;
  bool holdsEntry_ = false;
  bool playsSequence_ = false;  // item_ && item_->isSequence()
};
