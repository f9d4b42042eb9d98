// A raga as the host describes it, the checks such a description must pass,
// and the library a new raga starts with: a root named after the raga that
// owns its record, one melodic stroke per note of the raga that the
// instrument can play, a silence, and up to five generated exercises
// (alankars) in the sub-folder "Alankars".
//
// Notes cross the boundary as numbers: vadi and samvadi as positions 1 to
// 12 (0 for none), aroha and avaroha as semitones from Sa of the middle
// octave (key - 60).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "library/raag_properties.h"
#include "platform/rw_cstring.h"

class TWFactory;
class TWFolder;
class TWInstrument;
class TWSwarManager;

// The host's description of a raga, as given.
struct TWRagaValues {
  RWCString name;
  std::int32_t thaat = 0;
  std::int32_t jati = 0;
  std::int32_t vadi = 0;
  std::int32_t samvadi = 0;
  std::int32_t time = 0;
  std::vector<std::int32_t> moods;
  std::vector<std::int32_t> aroha;
  std::vector<std::int32_t> avaroha;
};

// Why a raga is refused; `none` when it may be made.
enum class TWRagaRefusal {
  none,
  noBase,          // no base of that name
  notMelodic,      // a rhythmic or a drone base
  badName,         // empty, or not safe as a folder and a file name
  nameTaken,       // a raga or a component file of that name exists
  tooFewNotes,     // aroha or avaroha of fewer than kMinScaleNotes
  noteOutOfRange,  // a scale note outside keys 0 to 131
  badVadi,         // vadi or samvadi above 12
};

// The fewest notes an aroha or an avaroha holds.
inline constexpr std::size_t kMinScaleNotes = 3;
// The most alankars generated: the first, then the k-th for k = 2 to this.
inline constexpr std::size_t kMaxAlankars = 5;
// The tempo of the generated alankars.
inline constexpr std::int32_t kAlankarTempo = 160;

// Whether `name` may name a raga: not empty, at most 100 bytes, no control
// character, none of \ / : * ? " < > |, and neither beginning nor ending in
// a blank or a ".". The name becomes a root folder's name (where "\" and ":"
// would break item paths) and part of a file name in the bases directory
// (where separators and ".." would lead elsewhere, and the characters above
// cannot be written on every system the bases are shared with).
bool isRagaName(std::string_view name);

// The checks that do not need the bases: the name's form, the number of
// scale notes, every scale note within the note table, vadi and samvadi.
TWRagaRefusal checkRagaValues(const TWRagaValues& values);

// Whether a library of `instrument` has a root named `name`.
bool hasRagaNamed(const TWInstrument& instrument, const RWCString& name);

// The record the values describe (checked first: checkRagaValues must
// answer none). Moods are the first nine values, missing ones 0.
std::unique_ptr<TWRaagProperties> newRagaProperties(const TWRagaValues& values, const TWSwarManager& notes);

// Fills `library` (an empty library of its instrument) with the raga of
// `record`: the root, the silence as its default item, the notes of the
// raga the instrument's sounds reach, the alankars, and the drone stroke
// "X" when the instrument has a "Chikari" (Hindustani) or "Talam #1" part.
// Null, the library left as it is, when the root cannot be made.
TWFolder* createRagaLibrary(TWFactory& library, std::unique_ptr<TWRaagProperties> record, const TWSwarManager& notes);

// The record of the folder's root, or null (no folder, no root, no raga).
TWRaagProperties* ragaOf(TWFolder* folder);

// The position (1 to 12) of a note, 0 for none.
std::int32_t notePosition(const TWSwar* note);
// key - 60 of each note, in order.
std::vector<std::int32_t> semitonesOf(const RWOrdered& notes);
