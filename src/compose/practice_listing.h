// The practice listing: which folders of a practice track's instrument hold
// a practice cycle for a tempo, and which item a practice track plays.
//
// A practice cycle is a sequence whose style attribute is "Practice Cycle"
// and whose tempo range (levels 0 to 6, see model/tempo_presets.h) holds the
// level of the practice tempo. The rhythm track's cycles are the sub-folders
// of "Thekas\" ("Cycles\" for an instrument of the Carnatic tradition) of the
// instrument's first root; the melody track's tunes are the sub-folders of
// "<raga>:Cycles\". Each listed folder holds at least one practice cycle for
// that tempo, which is the item choosePracticeItem then picks.
//
// Lists are in the folder-list form of library/names_list.h (name, "[0:",
// handle, "]" and the separator per entry), across the instrument's
// libraries in their order; "" when nothing is found.
#pragma once

#include <cstdint>
#include <string>

#include "model/fraction.h"
#include "model/tempo_presets.h"
#include "platform/rw_cstring.h"

class TWComposition;
class TWFolder;
class TWInstrument;
class TWInstrumentTrack;
class TWRhythmicSequence;

// "Cycles\" for an instrument of tradition 2, else "Thekas\".
RWCString rhythmicCyclesPath(const TWInstrument& instrument);
// "<raga>:Cycles\".
RWCString tunesPath(const RWCString& raga);

// The folder at `path` in the first of the instrument's libraries that has
// it; a path without ":" is taken in the main library's first root. Null for
// a null instrument, an empty path or a path no library has.
TWFolder* practiceFolder(const TWInstrument* instrument, const RWCString& path);

// The first sequence of `folder` (in its items' order) that is a practice
// cycle for tempo level `level`; null when none (or without a folder).
TWRhythmicSequence* practiceCycleIn(const TWFolder* folder, std::int32_t level);

// The sub-folders of the folder at `path` (as practiceFolder finds it, in
// every library of the instrument that has that path) holding a practice
// cycle for `tempo` (beats per minute, mapped to its level by `presets`).
std::string practiceListing(const TWInstrument* instrument, const RWCString& path, const LMFraction& tempo,
                            const TWTempoPresets& presets);

// The practice listing of a practice part's tracks, at the composition's
// tempo: the rhythm track's (track 0) cycles, the melody track's (track 1)
// tunes of `raga`. "" without the track or its instrument.
std::string practiceRhythmicCycles(const TWComposition& part, const TWTempoPresets& presets);
std::string practiceTunes(const TWComposition& part, const RWCString& raga, const TWTempoPresets& presets);
