// A track that plays an instrument: its MIDI channel (and the alternate
// channel some instrument parts ask for), its patch, and its arrangement, the
// sequence whose cells lay the track's items out in time.
//
// A track of a composition keeps its own copy of its base's instrument, and
// that copy's library (owned by the instrument) holds the arrangement and
// every item the arrangement plays. A composition file therefore carries
// copies of all it uses and never refers to the loaded bases. The track built
// to play one item instead refers to the item's own library and instrument,
// which it does not own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "compose/track.h"
#include "instruments/instrument.h"
#include "model/rhythmic_sequence.h"

class TWFactory;
class LMFraction;
class TWFolder;
class TWMIDIPatch;
class TWRhythmicCycle;
class TWRhythmicItem;
class TWRhythmicSequence;
struct TWCompositionServices;

class TWInstrumentTrack : public TWTrack {
  VELA_COLLECTABLE(TWInstrumentTrack, 315)

 public:
  // The patch tried first for drone instruments.
  static constexpr const char* kDronePatch = "Tanpura (low range)";
  static constexpr const char* kArrangementName = "MainSequence";
  static constexpr const char* kArrangementAlias = "Track sequence";

  // No instrument, no arrangement (a track about to be read).
  TWInstrumentTrack() = default;
  // A track of `composition` playing a copy of the instrument of the base
  // named `name` (no instrument when the bases know no such base), with the
  // default-volume preference and the default patch. No arrangement yet
  // (setUpArrangement).
  TWInstrumentTrack(const RWCString& name, TWComposition* composition, const TWCompositionServices& services);
  // The track that plays `item` alone: the item is its arrangement and the
  // item's library's instrument its instrument (not owned); Sa is the
  // default-Sa preference, channel 0, and the alternate channel 1 when the
  // track needs one and the preferences allow it.
  TWInstrumentTrack(const RWCString& name, TWComposition* composition, TWRhythmicItem* item,
                    const TWCompositionServices& services);
  // Copies the settings (those of TWTrack, patch key and flag, channels,
  // raga); the copy has no instrument and no arrangement, since the
  // arrangement lives in the original's library.
  TWInstrumentTrack(const TWInstrumentTrack& other);
  // Destroys the instrument when the track owns it (and with it the
  // library holding the arrangement); never touches what it only refers to.
  ~TWInstrumentTrack() override;

  TWInstrument* instrument() const override { return instrument_; }
  // The arrangement into the track's event lists, repeated up to the end of
  // the tempo map for a practice part or a MIDI file (see perform/sequencer.h).
  std::int64_t render(TWTrackRenderer& renderer, std::int64_t& headerTick) const override;
  RWCString soundBankName(const RWCString& suffix) const override;
  // 0 without an arrangement. Otherwise measured to the end of the last
  // cell that is not empty (cell 0 never counts), so that trimming to it
  // leaves every placed item whole.
  std::int32_t usedLength() const override;
  // Only when `units` is positive and below the arrangement's length:
  // deletes the cells from the one holding that position on, sets length,
  // wrap and beats to `units` and normalises the widths.
  void trimLength(std::int32_t units) override;

  // Creates the arrangement, a cycle "MainSequence" of 4 beats in the first
  // root of the instrument's main library, its cells merged into one and
  // split into 4 × signature cells. An instrument without a library gets a
  // new one with a root "All" whose default item is an empty bol "Silence".
  // Null (nothing made) without an instrument or when the library refuses
  // the cycle; an arrangement already there is kept and returned.
  TWRhythmicSequence* setUpArrangement();

  // ---- Arrangement editing (instrument_track_arrangement.cc).
  //
  // Positions are relative to the arrangement (0 its start, 1 its end);
  // durations are whole track beats. S is the integer part of the signature
  // (at least 1) and L the arrangement's length in grid units, so one track
  // beat is 1 ÷ (S × L). A cell playing the default item of the
  // arrangement's folder is empty time. Every operation answers its failure
  // value (false, 0, none) without an arrangement.

  // The cells of the n-th (from 1) cell group whose first cell plays
  // `item`; none for a null item, n < 1 or fewer occurrences.
  std::optional<TWCellRange> findOccurrence(const TWRhythmicItem* item, std::int64_t n) const;
  // The occurrence's whole track beats; 0 when it is not found.
  std::int32_t duration(const TWRhythmicItem* item, std::int64_t n) const;
  // Where `beats` of empty time begin at or after `from`: the first cell
  // boundary from there followed by enough empty cells, else the start of
  // the empty time that ends the arrangement (shorter; placing there grows
  // it), else 1; `from` itself when it is 1 or more. With `vacated`, those
  // cells count as the one-beat empty cells removing them would leave, so
  // nothing needs to change to ask.
  LMFraction findFreeStart(const LMFraction& from, std::int64_t beats,
                           std::optional<TWCellRange> vacated = std::nullopt) const;
  // Lays `item` over `beats` track beats from `start` (cells that begin
  // there up to that end are replaced), growing the arrangement when the
  // end lies past it. False (nothing changed) for fewer than 1 beat, a start
  // below 0, an item that would play the arrangement, or more cells than a
  // sequence takes.
  bool place(TWRhythmicItem* item, LMFraction start, std::int64_t beats);
  // Grows the arrangement to reach relative position `end` (above 1) with
  // one-beat empty cells; false (nothing changed) when that many cells do
  // not fit.
  bool extendTo(const LMFraction& end);
  // Whether `beats` from `start` fit: within the arrangement, or past it
  // with no more cells than a sequence takes.
  bool fits(const LMFraction& start, std::int64_t beats) const;
  // The occurrence's cells become one empty cell per track beat; false when
  // it is not found.
  bool removeOccurrence(const TWRhythmicItem* item, std::int64_t n);
  // The first free "Comp#<i>" sub-folder of the library's first root, made
  // now; null without a root.
  static TWFolder* newCompFolder(TWFactory& library);
  // How many of `beats` track beats fit at `p` before the next placed item,
  // in whole rows of 4 grid units (at least one unit); `beats` when the room
  // runs to the end of the arrangement.
  std::int64_t fitDuration(const LMFraction& p, std::int64_t beats) const;
  // A track-view position (60 per grid unit at view scale 1) as a relative
  // position snapped down to a whole track beat; none below 0.
  std::optional<LMFraction> relativePosition(std::int64_t x, const LMFraction& viewScale) const;
  // The integer part of the signature, at least 1.
  std::int32_t beatsPerUnit() const;
  // Whether cell `index` of the arrangement is empty time.
  bool isEmptyTime(std::size_t index) const;
  // ---- Practice arrangement (instrument_track_practice.cc).
  // Plays `sequence` of one of the instrument's libraries, from its own
  // folder; false (nothing changed) for any other sequence.
  bool setPracticeArrangement(TWRhythmicSequence* sequence);
  // The track's instrument becomes its own copy of the loaded base of the
  // track's name together with the base's main library, so that the
  // practice listing and choice find the base's cycles and tunes (a copy
  // made by name has no library). Folder and arrangement become null. False,
  // nothing changed, without such a base, without its library, or when the
  // copy cannot be made.
  bool takeBaseWithLibrary();

  // ---- Patch.
  // Clears the patch key and flag, then takes the key and flag of the
  // patch registered under `patchName`; false when there is none.
  bool setPatch(const RWCString& patchName);
  // The patch registered under the track's key, or null.
  const TWMIDIPatch* patch() const;
  // The name tried first is kDronePatch for a drone instrument, else the
  // track's name; a name beginning with "V2" is tried once more without its
  // first two and its last character.
  void setDefaultPatch();
  std::uint16_t patchBankMSB() const { return patchBankMSB_; }
  std::uint16_t patchBankLSB() const { return patchBankLSB_; }
  std::uint16_t patchProgram() const { return patchProgram_; }
  bool patchFlag() const { return patchFlag_; }

  // ---- Channels, 0 to 15 (the host sees 1 to 16).
  std::uint16_t channel() const { return channel_; }
  // False (nothing changed) above 15.
  bool setChannel(std::uint16_t channel);
  std::uint16_t alternateChannel() const { return alternateChannel_; }
  void setAlternateChannel(std::uint16_t channel) { alternateChannel_ = channel & 0x0F; }
  // Whether the track may take an alternate channel, has an instrument, and
  // one of the instrument's parts asks for it.
  bool needsAlternateChannel() const;

  // ---- Arrangement and the rest.
  TWRhythmicSequence* arrangement() const { return arrangement_; }
  TWFolder* arrangementFolder() const { return arrangementFolder_; }
  const RWCollectableString& ragaName() const { return ragaName_; }
  void setRagaName(const RWCString& name) { ragaName_ = RWCollectableString(name); }
  bool ownsInstrument() const { return owned_ != nullptr; }

  // ---- Practice (practice_listing.cc).
  // Arrangement folder := the folder at `path` of the instrument's libraries
  // (a path without a root is taken in the main library's first root; ""
  // names none), then choosePracticeItem(tempo). Without an instrument or a
  // library both folder and arrangement become null.
  void selectPracticeFolder(const RWCString& path, const LMFraction& tempo);
  // Arrangement := the first practice cycle of the arrangement folder for
  // `tempo` (see practiceCycleIn), null when there is none, when the tempo
  // is 0 or without a folder. A cycle found gives the composition its cycle
  // length, unless the instrument is a drone (the drone keeps its own time).
  void choosePracticeItem(const LMFraction& tempo);
  // Where the track finds patches and preferences (its composition's).
  const TWCompositionServices* services() const { return services_; }
  void setServices(const TWCompositionServices* services) { services_ = services; }

  // The TWTrack fields; the instrument (written whole where it is first
  // met); arrangementFolder and arrangement (references); patch key and
  // channel as 16-bit integers; ragaName. Reading takes the instrument as
  // the track's own (a reference to an instrument read before is refused:
  // it would have two owners); the folder and the arrangement must be
  // objects of that instrument's libraries, read with it, and the channel at
  // most 15 — anything else fails as a corrupt stream. Afterwards the patch
  // flag is taken from the patch table of the stream's services.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  // Whether `library` is one of the instrument's.
  bool holdsLibrary(const class TWFactory* library) const;

  TWRhythmicSequence* arrangement_ = nullptr;
  TWFolder* arrangementFolder_ = nullptr;
  std::uint16_t patchBankMSB_ = 0;
  std::uint16_t patchBankLSB_ = 0;
  std::uint16_t patchProgram_ = 0;
  std::uint16_t channel_ = 0;
  RWCollectableString ragaName_;
  bool patchFlag_ = false;
  std::uint16_t alternateChannel_ = 0;
  TWInstrument* instrument_ = nullptr;
  // The instrument when the track owns it.
  std::unique_ptr<TWInstrument> owned_;
  const TWCompositionServices* services_ = nullptr;
};
