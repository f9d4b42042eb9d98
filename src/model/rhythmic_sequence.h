// A rhythmic sequence: an ordered list of cells laid over a number of beats.
//
// Time model. Each cell has an exact relative width; the start of a cell is
// the sum of the widths before it and it lasts width × length beats (its
// first beat is 1 + start × length). Operations that normalise leave the
// widths summing to exactly 1; those that add or remove cells without
// normalising change the sum, and the sequence then lasts sumWidths × length
// beats. One row of the grid is `beats` beats, so NrOfRows = length ÷ beats.
//
// Nesting. A cell plays an item; when that item is a sequence it plays one
// cell of it (subIndex). A run of adjacent cells playing consecutive cells of
// one sequence is a cell group, and editing acts on whole groups. A sequence
// never plays itself, directly or through the sequences it contains: every
// operation that could make it do so checks `contains` and refuses.
//
// The sequence owns its cells, their records, its volume points and legacy
// records; it refers to the items its cells play and to the five attribute
// strings of its library's symbol manager, and destroys neither.
//
// The implementation is split by area: rhythmic_sequence.cc (construction,
// time model, properties, item slots), rhythmic_sequence_cells.cc (the cell
// algorithms), rhythmic_sequence_text.cc (filling cells from typed text),
// rhythmic_sequence_users.cc (restore, propagate, refresh of users, rebind,
// legacy conversion) and rhythmic_sequence_io.cc (persistence).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/fraction.h"
#include "model/loop_sequence.h"
#include "model/owned_collections.h"
#include "model/rhythmic_item.h"
#include "model/render_target.h"
#include "model/sequenced_item.h"
#include "model/sequenced_point.h"
#include "model/tempo_presets.h"

class TWSymbolManager;

// The first and last index of a cell group.
struct TWCellRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

// A cell found by relative position, and where it starts.
struct TWCellPosition {
  std::size_t index = 0;
  LMFraction start;
};

// How `insertItem` lays a sequence into cells.
enum class TWInsertMode {
  // Every cell of the sequence, scaled into the given width.
  whole,
  // One cell playing the given cell of the sequence; the width is per beat.
  oneCell,
};

// The five attributes, by symbol manager category.
enum class TWSequenceAttribute { gharana = 0, composer = 1, reporter = 2, style = 3, cycle = 4 };

class TWRhythmicSequence : public TWRhythmicItem {
 public:
  // The most cells a sequence takes: a cell names the cell it plays in
  // another sequence by a 16-bit index. Operations that would go beyond it
  // are refused.
  static constexpr std::size_t kMaxCells = 65535;

  // Tempo 120, beats and length 16, wrapAt 16, no cells.
  TWRhythmicSequence();
  // `length` cells of width 1/length, each playing the default item of the
  // folder's library (none without a library). Sizes of 0 or less are taken
  // as 1 (a wrapAt as the beats); a length that is not whole gives its
  // integer part of equal cells (at least one, at most kMaxCells).
  TWRhythmicSequence(const RWCString& name, const RWCString& comments, TWFolder* folder,
                     const LMFraction& length, const LMFraction& beats, const LMFraction& wrapAt);
  // Copies every field but the legacy records; each cell is copied (with its
  // record) and attached to the copy; volume points are copied; attributes
  // shared.
  TWRhythmicSequence(const TWRhythmicSequence& other);
  // Destroys the cells (giving back their users entries), volume points and
  // legacy records.
  ~TWRhythmicSequence() override;

  void restoreGuts(RWvistream& in) override;
  void saveGuts(RWvostream& out) const override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  // ---- Item slots.
  bool uses(const TWRhythmicItem* item) const override;
  bool isSequence() const override { return true; }
  TWRhythmicItem* resolve(std::size_t index) override;
  RWCollectableString alias(std::size_t index) const override;
  bool hasSameShape(const TWRhythmicItem* other) const override;
  void rebind() override;
  int legacyValueA(std::size_t index) const override;
  int legacyValueB(std::size_t index) const override;
  TWMultiStroke* strokes(std::size_t index) override;
  RWCString strokeSign(std::size_t index) override;
  bool convertLegacy() override;
  RWCollectableString vernacularAlias(std::size_t index) const override;
  void rebindSounds(TWInstrument* instrument) override;
  TWSpecificSequence* specific(std::size_t index) override;
  // ---- Slots 31 and 32.
  virtual bool isCycle() const = 0;
  virtual void unusedSlot32(RWCollectable* a, RWCollectable* b, RWCollectable* c);
  // The cell at which a pass over the cells begins (the cycle's sam cell,
  // cell 0 otherwise); the start-cell override takes precedence.
  virtual std::size_t passStartCell() const;
  // ---- Slot 33: one pass over the cells, from passStartCell round to the
  // cell before it, each cell striking its strokes at its exact position
  // (a cell after a glide that does not let the next cell play stays
  // silent). Afterwards, when the target asks for them, the volume curves
  // of the sequences played inside. Returns the sum of the widths rendered.
  virtual LMFraction renderPass(TWRenderTarget& target, const LMFraction& pass, const LMFraction& multiplier);

  // ---- Cells.
  std::size_t cellCount() const { return cells_.entries(); }
  // The cell at `index`; throws RWBoundsError past the end.
  TWSequencedItem* cell(std::size_t index) const { return cells_.member(index); }
  // The item the sequence's library fills new and emptied cells with; null
  // without a library.
  TWRhythmicItem* defaultItem() const;
  // Destroys every cell (the library does this to all its sequences before
  // it destroys their items).
  void clearCells();

  // Whether `item` is `sequence` or plays it somewhere inside.
  static bool contains(const TWRhythmicItem* item, const TWRhythmicSequence* sequence);
  // Whether any of `items` is `sequence` or plays it somewhere inside; one
  // walk however many of them share sub-sequences.
  static bool containsAny(const std::vector<const TWRhythmicItem*>& items, const TWRhythmicSequence* sequence);
  // Whether cells of this sequence may play `item` (it does not contain this).
  bool canPlay(const TWRhythmicItem* item) const;

  // Inserts `cell` (taking ownership) before `index`, clamped to the end,
  // and attaches it. Refuses (destroys the cell, returns the count
  // unchanged) a cell whose item contains this sequence. Returns the number
  // of cells.
  std::size_t insertCellAt(TWSequencedItem* cell, std::size_t index);
  // Takes the cell out (it gives back its users entry) and hands it over.
  std::unique_ptr<TWSequencedItem> removeCellAt(std::size_t index);
  void deleteCell(std::size_t index);
  // `count` new one-beat cells (1 ÷ length) of the default item before
  // `index`; nothing is normalised, so the sequence grows by `count` beats.
  void insertCells(std::size_t index, std::size_t count);
  // The group containing `index` grows over the cells after it until it
  // spans `count` cells; nothing when `count` is smaller than the group.
  void mergeCells(std::size_t index, std::size_t count);
  // Every cell of the group containing `index` gets width ÷ n, and n − 1
  // copies of the group follow it. n of 0 is refused.
  void splitCells(std::size_t index, std::size_t n);
  // Moves the block first…last to start at `to` (to < first) or to end just
  // before the cell that was at `to` (to > last).
  void moveCells(std::size_t first, std::size_t last, std::size_t to);
  // Replaces cells targetFirst…targetLast by copies of cells first…last
  // scaled into the target's width; returns the number copied (0 when the
  // ranges are invalid).
  std::size_t copyCells(std::size_t first, std::size_t last, std::size_t targetFirst,
                        std::size_t targetLast);
  // Cells of the range that play a sequence play directly what its cell plays.
  void flattenCells(std::size_t first, std::size_t last);
  TWCellRange boundCells(std::size_t index) const;
  // The first cell whose end lies after relative position `p`, with its
  // start; the last cell and the sum of widths when none does.
  TWCellPosition cellAt(const LMFraction& p) const;
  LMFraction startOf(std::size_t index) const;
  LMFraction sumWidths() const;
  // Every width ÷ sumWidths, so that they add up to exactly 1.
  void normaliseWidths();
  // Inserts cells playing `item` before `index` (see the mode); returns the
  // number inserted, 0 when refused (the item contains this sequence).
  std::size_t insertItem(TWRhythmicItem* item, std::size_t index, const LMFraction& width,
                         TWInsertMode mode, std::size_t subIndex);
  // Replaces cells first…last by `item`, or by its beats start … start+span
  // when it is a sequence (0 for either: all of it); returns the number of
  // cells put in their place, 0 when refused (nothing changed).
  std::size_t replaceCells(TWRhythmicItem* item, std::size_t first, std::size_t last,
                           const LMFraction& start, const LMFraction& span);
  // Fills cells first…last from typed text (names of items, optionally a
  // beat range "[start:span]"); returns the number of cells made.
  std::size_t setCellsFromText(const RWCString& text, std::size_t first, std::size_t last);
  // The cell forgets what it changed of what it plays.
  void restoreCell(std::size_t index);
  // Restores, in every sequence using this one, the cells that play cell
  // `index`, and so on up.
  void propagateCell(std::size_t index);
  // Rebuilds, in every sequence using this one, the groups that play it.
  void refreshUsers();
  // Called by an item being destroyed: every cell playing it plays nothing
  // from now on.
  void forgetItem(const TWRhythmicItem* item);

  // ---- Properties. Setters of sizes refuse values of 0 or less (later code
  // divides by them) and return false without changing anything.
  const LMFraction& NrOfBeats() const { return beats_; }
  bool setBeats(const LMFraction& beats);
  const LMFraction& length() const { return length_; }
  bool setLength(const LMFraction& length);
  LMFraction NrOfRows() const;
  bool setRows(const LMFraction& rows);
  const LMFraction& WrapAt() const { return wrapAt_; }
  bool setWrapAt(const LMFraction& wrapAt);
  // The total duration in beats: sumWidths × length.
  LMFraction duration() const;
  const LMFraction& tempo() const { return tempo_; }
  bool setTempo(const LMFraction& tempo);
  std::int32_t fromTempo() const { return fromTempo_; }
  std::int32_t toTempo() const { return toTempo_; }
  void setTempoRange(std::int32_t from, std::int32_t to) {
    fromTempo_ = from;
    toTempo_ = to;
  }
  const LMFraction& viewScale() const { return viewScale_; }
  void setViewScale(const LMFraction& scale) { viewScale_ = scale; }
  // -1 when unset.
  std::int32_t startCell() const { return startCell_; }
  void setStartCell(std::int32_t cell) { startCell_ = cell; }

  // The attribute's text, "" when unset.
  RWCString attribute(TWSequenceAttribute which) const;
  RWCollectableString* attributeString(TWSequenceAttribute which) const;
  // Through the library's symbol manager; false without a library.
  bool setAttribute(TWSequenceAttribute which, const RWCString& text);

  TWOwnedOrdered<TWSequencedPoint>& volumePoints() { return volumePoints_; }
  const TWOwnedOrdered<TWSequencedPoint>& volumePoints() const { return volumePoints_; }
  TWOwnedSet<TWLoopSequence>& legacyRanges() { return legacyRanges_; }

  // In old files a glide was marked by a legacy stroke in the cell where it
  // arrives; this turns those marks into glides of the cell before.
  void convertLegacyGlides();
  // The legacy conversion with the user's tempo presets; the slot form uses
  // the default presets.
  bool convertLegacy(const TWTempoPresets& tempoPresets);

 private:
  TWSymbolManager* symbols() const;
  RWCollectableString*& attributeSlot(TWSequenceAttribute which);
  // Inserts a new cell of `item` at `index` without checks.
  void insertNewCell(std::size_t index, const LMFraction& width, TWRhythmicItem* item,
                     std::uint16_t subIndex);
  // The legacy record covering cell `index`, or null.
  TWLoopSequence* legacyRangeFor(std::size_t index) const;
  void destroyCells(std::size_t first, std::size_t last);
  // The volume points of the sequences the cell groups play, placed as
  // points of this sequence in the pass at `place`.
  void placeInnerVolumePoints(TWRenderTarget& target, const TWPassPlace& place) const;
  // After reading: owners, source beats and users entries of every cell.
  void adoptReadCells();

  LMFraction tempo_{120};
  std::int32_t fromTempo_ = 0;
  std::int32_t toTempo_ = 0;
  TWOwnedOrdered<TWSequencedPoint> volumePoints_;
  std::int32_t startCell_ = -1;
  LMFraction wrapAt_{16};
  TWOwnedOrdered<TWSequencedItem> cells_;
  LMFraction beats_{16};
  LMFraction length_{16};
  LMFraction viewScale_{1};
  RWCollectableString* gharana_ = nullptr;
  RWCollectableString* composer_ = nullptr;
  RWCollectableString* reporter_ = nullptr;
  RWCollectableString* style_ = nullptr;
  RWCollectableString* cycle_ = nullptr;
  TWOwnedSet<TWLoopSequence> legacyRanges_;
  // The library read (TWFactory::readSerial) in which this sequence was
  // found to play, however deep, only sequences marked so before it: none
  // of them can lead back to a sequence still being read. 0: never.
  std::uint64_t closedInRead_ = 0;
};
