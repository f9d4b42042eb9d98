// The compositions manager: the state of the running program that host
// operations share. It owns the four composition slots (the main
// composition and the three practice parts) and the undo copy, and holds the
// selection of the user interface (the current base, item, folder and track)
// and the version tag of the last file whose header was read, with the
// operations that open bases and compositions and edit the library tree and
// the cells, which change that selection. Layouts and the clipboard join it
// as they are written.
//
// The selection refers to objects it does not own: the current base is an
// alias of the bases manager (aliases live as long as it does), the current
// item and folder live in a loaded base or in a track's own library. Whoever
// destroys bases or tree objects first clears what the selection names
// (forgetLibrarySelection); replacing a composition clears what names its
// tracks' items (forgetCompositionSelection).
//
// The implementation is split by area: compositions_mgr.cc (construction),
// compositions_mgr_selection.cc (selection, opening and saving bases, the
// library tree operations that change the selection),
// compositions_mgr_files.cc (the composition slots), compositions_mgr_practice.cc
// (the practice parts), compositions_mgr_tracks.cc (tracks and the
// selection), and the files named at the cell editing and undo blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compose/composition_services.h"
#include "compose/performance_control.h"
#include "model/fraction.h"
#include "model/rhythmic_item.h"
#include "platform/rw_collectable_string.h"

class TWComponentsMgr;
class TWComposition;
class TWInstrumentTrack;
class TWFactory;
class TWFolder;
class TWInstrument;
class TWInstrumentAlias;
class TWAnyStroke;
class TWMultiStroke;
class TWRhythmicItem;
class TWRhythmicSequence;
class TWStroke;
class TWSpecificSequence;
class TWSwarManager;
enum class TWSequenceAttribute;
enum class TWRagaRefusal;
struct TWRagaValues;

// How openBase reads the file.
enum class TWBaseFormat {
  componentFile,  // a ".vnb" component file
  legacyLibrary,  // a library file of the previous product generation
};

class TWCompositionsMgr {
 public:
  // Compositions read or made get `services` (the settings, bases, patches,
  // notes and strokes of the running core; see host/core.h).
  TWCompositionsMgr(TWComponentsMgr& bases, const TWCompositionServices& services);
  TWCompositionsMgr(const TWCompositionsMgr&) = delete;
  TWCompositionsMgr& operator=(const TWCompositionsMgr&) = delete;
  ~TWCompositionsMgr();

  TWComponentsMgr& bases() const { return bases_; }

  // ---- selection

  TWRhythmicItem* currentItem() const { return currentItem_; }
  // The item (may be null) becomes current.
  void setCurrentItem(TWRhythmicItem* item);
  // The current item when it is a sequence, else null.
  TWRhythmicSequence* currentSequence() const;
  TWFolder* currentFolder() const { return currentFolder_; }
  void setCurrentFolder(TWFolder* folder) { currentFolder_ = folder; }
  TWInstrumentAlias* currentBase() const { return currentBase_; }
  void setCurrentBase(TWInstrumentAlias* alias) { currentBase_ = alias; }
  // The current alias's name, "" without one.
  RWCString currentBaseName() const;
  // When the alias `name` finds a base, that alias becomes the current base;
  // otherwise nothing changes.
  void selectBase(const RWCString& name);
  // The host's choice of base: drops the undo copy, then selectBase.
  void chooseBase(const RWCString& name);
  // The base the current alias finds, or null.
  TWInstrument* currentInstrument() const;
  // Its base index, -1 without one.
  std::int32_t currentInstrumentIndex() const;
  // The tradition of the current item's instrument, else of the current
  // base's; 1 without either.
  std::int32_t currentBaseTradition() const;
  // The dirty flag of the component file holding the current item's
  // library; false (and setting does nothing) without an item or a file.
  bool currentBaseDirtyFlag() const;
  void setCurrentBaseDirtyFlag(bool dirty);
  std::int32_t currentTrack() const { return currentTrack_; }
  void setCurrentTrack(std::int32_t track) { currentTrack_ = track; }
  // The current item's full path, "" without one.
  RWCString selectedItemPath() const;
  // Clears the current item and folder; done before their bases go.
  void forgetLibrarySelection();

  // The tag of the last component or composition file whose header was
  // read; "" once that load is over.
  const RWCollectableString& readVersion() const { return readVersion_; }
  void setReadVersion(const RWCString& tag) { readVersion_ = RWCollectableString(tag); }

  // ---- bases

  // Opens a base: clears the current item and folder, loads the file, and
  // makes the base's alias current (the alias of the instrument's name, else
  // pickAlias). False, with no current base, when nothing was loaded or no
  // alias fits.
  bool openBase(const std::string& path, TWBaseFormat format);
  // Writes the file of every library of the current base; false without a
  // current base, when it finds no base, or when a file could not be written.
  bool saveCurrentBase();

  // ---- the library tree

  // The root folders of every library of `base`, library by library.
  std::string listRootFolders(const TWInstrument* base) const;
  // The sub-folders of `folder`; without a folder, the root folders of `base`.
  std::string listSubFolders(const TWInstrument* base, const TWFolder* folder) const;
  // The items of `folder` and of the folders of the same path in the base's
  // other libraries (a base merged from several files), library by library;
  // a folder of no library of the base (a track's copy) lists its own items.
  std::string listItems(const TWInstrument* base, const TWFolder* folder) const;
  // A new sub-folder "SubFolder<n>" (the first free n) of `parent`; its
  // one-entry folder list, "" when `parent` is null or of no library.
  // Every change of a tree drops the undo copy.
  std::string addSubFolder(TWFolder* parent);
  // Renames a folder or an item within its library; false (nothing changed)
  // for a name the library refuses or a path already taken.
  bool renameFolder(TWFolder* folder, const RWCString& name);
  bool renameItem(TWRhythmicItem* item, const RWCString& name);
  // False unless the folder may be deleted; then the current item is
  // cleared, the current folder becomes the parent (none for a root), and
  // the folder is deleted.
  bool deleteFolder(TWFolder* folder);
  // The current folder becomes the item's; "" when it was deleted (the
  // current item is cleared then), "Default" for a default item, otherwise
  // the paths of the items that use it. "" for a null item. An item of a
  // composition's track is refused with kTrackItemRefusal (tracks remove
  // their items themselves). A deletion takes the undo snapshot first, so
  // the item's file is marked changed.
  std::string deleteItem(TWRhythmicItem* item);
  static constexpr const char* kTrackItemRefusal =
      "Cannot delete a track item. Use Remove Item command in Track view";
  // The item cell `index` of the current sequence finally plays; null
  // without a current sequence or past its cells.
  TWRhythmicItem* ancestor(std::size_t index) const;
  // The full path of that item without its root ("" without one).
  RWCString ancestorPath(std::size_t index) const;

  // ---- compositions (compositions_mgr_files.cc)
  //
  // Slot 0 holds the main composition, slots 1 to 3 the practice parts.
  // Every operation refuses (false, 0, null, nothing changed) a slot outside
  // 0 to 3. A slot, once filled, is only ever replaced, never emptied.

  static constexpr std::size_t kCompositionSlots = 4;
  static constexpr const char* kDefaultCompositionFile = "Default.vnc";

  // Null for a refused or empty slot.
  TWComposition* composition(std::int64_t slot) const;
  // The slot of a practice-part number from the host: the number when it is
  // 0 to 3, else -1 (refused).
  static std::int64_t practiceSlot(std::int64_t number);
  // Reads the file at `path` into a new composition; only a file read whole
  // replaces the slot's composition (the selection that named it is
  // cleared). A missing, damaged or newer file (the host was told) leaves the
  // slot as it was, or, when it was empty, holding a default composition
  // without a path, so that no later save can write over that file; false
  // then, with the reason in lastCompositionError(). The undo copy goes and
  // the current item and folder are cleared either way.
  bool loadComposition(const std::string& path, std::int64_t slot);
  // Writes the slot's composition to `path` ("": its own path), with ".vnc"
  // appended when the path names neither a ".vnc" nor a ".vnp" file
  // (compared in upper case). A composition's former file is first copied to
  // "<name>.~nc" in the compositions directory. False without a path, for a
  // practice part whose three tracks are not all arranged, or when the file
  // cannot be written; the file, the composition's path and its dirty flag
  // are then as they were.
  bool saveCompositionAs(std::int64_t slot, const std::string& path);
  bool saveComposition(std::int64_t slot) { return saveCompositionAs(slot, ""); }
  // Replaces the slot's composition by an empty one without a path: five
  // minutes, tempo 120, a 16-beat cycle, no tempo increase. The current
  // track is cleared; so are the current item and folder when they belong to
  // the composition replaced.
  bool clearComposition(std::int64_t slot);
  // The dirty flag of the main composition; false without one.
  bool wasUpdated() const;
  // The integer part of the main composition's tempo; 120 without one.
  std::int32_t compositionBPM() const;
  // False (nothing changed) without a main composition or for a tempo of 0
  // or less. The dirty flag is left alone.
  bool setCompositionBPM(std::int32_t bpm);
  // The integer part of the current sequence's tempo; 120 when the current
  // item is no sequence.
  std::int32_t currentBPM() const;
  // Drops the undo copy and sets the current sequence's tempo; false (nothing
  // changed) without one or for a tempo of 0 or less.
  bool setCurrentBPM(std::int32_t bpm);
  // The compositions directory joined to kDefaultCompositionFile.
  std::string defaultCompositionPath() const;
  // Why the last load or save of a composition failed; "" after a success.
  const std::string& lastCompositionError() const { return lastCompositionError_; }
  const TWCompositionServices& compositionServices() const { return services_; }
  // The table later tracks find their patches in (the player owns it).
  void setPatchTable(const TWPatchTable* patches) { services_.patches = patches; }
  // Who is stopped before the selection changes or a composition is replaced;
  // null (the default) stops nothing.
  void setPerformanceControl(TWPerformanceControl* control) { performance_ = control; }

  // ---- practice parts (compositions_mgr_practice.cc)

  // "Part1.vnp" to "Part3.vnp" for numbers 1 to 3, "" otherwise.
  static std::string practicePartFile(std::int64_t number);
  // The bytes of the practice part a fresh installation starts with, for
  // numbers 1 to 3 (the file of the part as the build makes it); empty when
  // there is none. The host library installs the parts bundled with it.
  using BundledPracticeParts = std::function<std::string_view(std::int64_t number)>;
  void setBundledPracticeParts(BundledPracticeParts parts) { bundledParts_ = std::move(parts); }

  enum class TWPracticePartLoad {
    read,       // the file was read
    bundled,    // missing or unreadable: the slot holds the bundled part
    standIn,    // neither: the slot holds an empty composition (or what it held)
  };
  // Loads practicePartFile(number) from `directory` ("" for the working
  // directory, the name then stays relative) into slot `number`. A file that
  // is missing or damaged is replaced by the bundled part, which takes the
  // file's path, so that shut-down writes it there. A file of a newer
  // version is never written over: its slot gets the bundled part without a
  // path. standIn for a number outside 1 to 3.
  TWPracticePartLoad loadPracticePart(std::int64_t number, const std::string& directory = "");
  // The one message that tells the user which practice parts start from the
  // bundled ones (numbers ascending); "" for none.
  static std::string bundledPracticePartsMessage(const std::vector<std::int64_t>& numbers);
  // Whether the slot's composition has the rhythm, melody and drone tracks
  // a practice part plays, each with its arrangement.
  bool isCompletePracticePart(std::int64_t slot) const;
  // Saves every practice part in slots 1 to 3 to its own path. A part
  // without a path is skipped, and so is one that is not complete (its file
  // keeps what it held: the user has nothing to mend there). True when each
  // part saved was written, false with the reason of every part that was
  // not in lastCompositionError().
  bool savePracticeParts();

  // ---- tracks (compositions_mgr_tracks.cc)

  // The track `index` of the slot's composition; null for a refused slot or
  // index.
  TWInstrumentTrack* track(std::int64_t slot, std::int64_t index) const;
  // The track of the main composition whose own instrument holds the item's
  // library (the item is one of the track's items); null otherwise.
  TWInstrumentTrack* trackOfItem(const TWRhythmicItem* item) const;
  // Every stroke style of the instrument's main library, each followed by
  // the separator (none in front, unlike the attribute lists); "" without one.
  static std::string strokeStyleList(const TWInstrument* instrument);
  // Whether the item is held by the own instrument of a track of any slot.
  bool isCompositionItem(const TWRhythmicItem* item) const;
  // Clears what the selection names inside `composition` (the current item
  // and folder when they are in one of its tracks' libraries; the current
  // track for the main composition), before it is destroyed.
  void forgetCompositionSelection(const TWComposition& composition);

  // ---- undo (compositions_mgr_undo.cc)

  // Drops the undo copy; with an item, the copy becomes the item's clone
  // (entered into no folder or library) and the item's component file is
  // marked dirty. The flags say what undo puts back: the cells, the other
  // fields. Always true: a clone that fails leaves no copy.
  bool setUndo(TWRhythmicItem* item, bool cells, bool attributes);
  void clearUndo() { setUndo(nullptr, false, false); }
  const TWRhythmicItem* undoCopy() const { return undoCopy_.get(); }
  bool undoCells() const { return undoCells_; }
  bool undoAttributes() const { return undoAttributes_; }

  // ---- cell editing (compositions_mgr_cells.cc, compositions_mgr_strokes.cc)
  //
  // Cell indexes are 0-based positions in the current sequence's cells, as
  // the host's integers read unsigned (a negative index is out of range).
  // Every operation checks its arguments before it takes a snapshot or
  // changes anything; a refused operation answers false (or nothing) and
  // leaves the item, the undo copy and the dirty flags as they were.
  // Structural edits take a snapshot (setUndo) of the current item and then
  // rebuild the sequences that play it (refreshUsers).

  // The cells of the groups of first and last are filled from typed text.
  bool updateCells(std::size_t first, std::size_t last, const RWCString& text);
  // `count` (1 or more) one-beat silence cells before the group of `index`;
  // an index one past the end appends. The sequence grows by `count` beats.
  bool insertCells(std::size_t index, std::int64_t count);
  // Deletes the cells named (ascending, distinct); false when that is every
  // cell. The sequence shrinks by their durations.
  bool deleteCells(std::span<const unsigned> indexes);
  // The group starting at `first` absorbs the cells after it up to `last`.
  bool mergeCells(std::size_t first, std::size_t last);
  // Every group named (whole groups, ascending) becomes `n` (1 or more)
  // repetitions of itself, each cell width ÷ n.
  bool splitCells(std::span<const unsigned> indexes, std::int64_t n);
  // Cells first…last last numerator/denominator beats (the sign carried by
  // the numerator; it must be positive) with their proportions kept.
  bool setCellWidth(std::size_t first, std::size_t last, std::int32_t numerator, std::int32_t denominator);
  // The duration in beats of cells first…last; none without a current
  // sequence or for a range that is not one.
  std::optional<LMFraction> cellWidth(std::size_t first, std::size_t last) const;
  // `n` (1 or more) rows of one-beat silence cells at the end.
  bool appendRows(std::int64_t n);
  // The indexes of the group holding `index`, ascending; empty when none.
  std::vector<unsigned> boundCells(std::size_t index) const;

  void restoreCells(std::span<const unsigned> indexes);
  void propagateCells(std::span<const unsigned> indexes);
  void restoreItem(TWRhythmicItem* item);
  void propagateItem(TWRhythmicItem* item);
  // Drops the cell's record when it holds nothing of its own.
  void removeUselessSpecifics(std::size_t index);

  // The cell's own texts; "" without a record or a current sequence.
  RWCString cellAlias(std::size_t index) const;
  RWCString cellVernacularAlias(std::size_t index) const;
  RWCString cellComments(std::size_t index) const;
  void setCellAlias(std::size_t index, const RWCString& text);
  void setCellVernacularAlias(std::size_t index, const RWCString& text);
  void setCellComments(std::size_t index, const RWCString& text);

  // ---- strokes (compositions_mgr_strokes.cc)

  // The cell's own stroke set (the cell gets a record copying what it plays
  // when it has none); null without a current sequence or for a bad index.
  TWMultiStroke* cellStrokes(std::size_t index);
  // The stroke set of a stroke item, or of cell 0 of a sequence; null when none.
  static TWMultiStroke* itemStrokes(TWRhythmicItem* item);
  void setCellStrokesEmphasis(std::size_t index, std::int32_t value);
  void setCellStrokesPitch(std::size_t index, std::int32_t value);
  void setCellStrokesOctave(std::size_t index, std::int32_t value);
  void setCellStrokesStyle(std::size_t index, const RWCString& style);
  // Adds the stroke `sound` names (see TWMultiStroke::addFromText) with the
  // instrument of the current item's library; the stroke the set holds for
  // it, null when nothing was added.
  TWAnyStroke* addSingleStroke(TWMultiStroke* strokes, const TWSwarManager& notes, const RWCString& sound,
                               std::int32_t emphasis, std::int32_t pitch, std::int32_t octave,
                               const RWCString& style);
  // False when the set does not hold that very stroke.
  bool removeSingleStroke(TWMultiStroke* strokes, TWAnyStroke* stroke);
  void removeAllSingleStrokes(TWMultiStroke* strokes);

  // ---- new items and sequence properties (compositions_mgr_strokes.cc)

  // A new bol (rhythmic instrument) or melodic stroke in `folder`, which
  // becomes current; its empty stroke set, null when it cannot be made.
  // `silence` is the strokes manager's silence stroke.
  TWMultiStroke* addStroke(TWInstrument* instrument, TWFolder* folder, const RWCString& name,
                           const RWCString& alias, const RWCString& vernacularAlias, const RWCString& comments,
                           TWStroke* silence);
  // A new cycle of rows × beats one-beat silence cells in `folder` (else the
  // current item's folder), which becomes current; null when there is no
  // folder, a size is below 1 or the cycle cannot be made.
  TWRhythmicSequence* addSequence(TWFolder* folder, const RWCString& name, const RWCString& comments,
                                  std::int64_t beats, std::int64_t wrapAt, std::int64_t rows, std::int64_t sam);
  // Sizes below 1 are refused (nothing changes).
  void setNrOfBeats(TWRhythmicSequence* sequence, std::int64_t beats);
  void setWrapAt(TWRhythmicSequence* sequence, std::int64_t wrapAt);
  void setNrOfRows(TWRhythmicSequence* sequence, std::int64_t rows);
  // Only a cycle has a sam; other items are left unchanged.
  void setSam(TWRhythmicItem* item, std::int64_t sam);
  void setTempoRange(TWRhythmicSequence* sequence, std::int32_t from, std::int32_t to);
  void setSequenceAttribute(TWRhythmicSequence* sequence, TWSequenceAttribute which, const RWCString& text);

  // ---- glides (compositions_mgr_melodic.cc)
  //
  // On cell `index` of the current sequence. A glide is set only on a base
  // that is not rhythmic; the getters read the record the cell plays (its
  // own, else that of the cell it plays) and answer 0 (false) without a
  // current sequence, past its cells, or without a record.

  // Snapshots the current item, then the cell's setMeend (an interval of 0
  // clears the glide). False, nothing changed, without a current base whose
  // instrument is not rhythmic, without a current sequence, or past its cells.
  bool setMeend(std::size_t index, std::int32_t interval, std::int32_t span, bool playNext, std::int32_t function,
                std::int32_t extra);
  // The glide's interval in semitones; without one, the interval from this
  // cell's note to the next cell's (cell 0 after the last), each the note of
  // the first stroke the cell plays, 0 when either has none.
  std::int32_t meendInterval(std::size_t index) const;
  std::int32_t meendSpan(std::size_t index) const;
  bool meendPlayNext(std::size_t index) const;
  std::int32_t meendFunction(std::size_t index) const;
  std::int32_t meendExtra(std::size_t index) const;

  // ---- ragas (compositions_mgr_ragas.cc)

  // Why addNewRaga would refuse these values for the base the alias
  // `baseName` finds (none when it would not): beyond checkRagaValues, the
  // base must be melodic, no library of it may hold a root of that name, and
  // the raga's component file must be neither known nor on disk.
  TWRagaRefusal checkNewRaga(const RWCString& baseName, const TWRagaValues& values) const;
  // A new raga in a new library of the base, with a new component file
  // (dirty, written by the next save): drops the undo copy and fills the
  // library (library/raga_library.h). Checks everything first: a refusal
  // (false) creates nothing.
  bool addNewRaga(const RWCString& baseName, const TWRagaValues& values);
  // Drops the undo copy; sets the values of the raga of the folder's root
  // (its lists stay) and renames the root. False, the raga unchanged, when
  // the root has no raga, the name is no raga name or names another root of
  // the base, or vadi or samvadi is above 12.
  bool updateRaga(TWFolder* folder, const TWRagaValues& values);
  // Deletes the tree of the folder's own root when it is a raga (the
  // library's component file stays, now without it); drops the undo copy
  // and clears the current item and folder first. False for a root that is
  // no raga.
  bool removeRaga(TWFolder* folder);

 private:
  TWComponentsMgr& bases_;
  TWRhythmicItem* currentItem_ = nullptr;
  TWInstrumentAlias* currentBase_ = nullptr;
  std::int32_t currentTrack_ = -1;
  RWCollectableString readVersion_;
  TWFolder* currentFolder_ = nullptr;

  // ---- compositions
  // Puts `composition` into the slot, destroying the one it replaces after
  // the selection has forgotten it.
  void replaceComposition(std::int64_t slot, std::unique_ptr<TWComposition> composition);
  // A composition with the services and the settings of a cleared slot.
  std::unique_ptr<TWComposition> emptyComposition() const;
  TWCompositionServices services_;
  TWPerformanceControl* performance_ = nullptr;
  BundledPracticeParts bundledParts_;
  // Declared before the undo copy, so destroyed after it.
  std::array<std::unique_ptr<TWComposition>, kCompositionSlots> compositions_;
  std::string lastCompositionError_;
  // Whether the last load failed on a file of a newer version.
  bool lastLoadWasNewer_ = false;

  // ---- undo
  // Marks the component file of the item's library dirty (the item was
  // changed or is about to be), and the main composition when the item is
  // one of its tracks' items.
  void markChanged(const TWRhythmicItem* item);
  // markChanged of every sequence that plays `sequence`, directly or further
  // up: a change handed on to them rewrote their cells.
  void markUsersChanged(TWRhythmicSequence& sequence);
  // The end of a structural edit: the users play the new cells.
  void handOn(TWRhythmicSequence& sequence);
  std::unique_ptr<TWRhythmicItem> undoCopy_;
  bool undoCells_ = false;
  bool undoAttributes_ = false;
};
