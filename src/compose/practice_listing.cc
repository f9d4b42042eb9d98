/*
 * Finds practice cycles by folder path and tempo level, both to list the folders that offer one
 * and to pick the one a track plays. Listing and choice share the path rule and the mapping of
 * tempo to level, but a listing gathers from every library that has the path, while a choice
 * settles on one folder. For a track, the folder is selected first and the cycle is then taken
 * from it; a later tempo change needs only the second step, since the folder is kept.
 */
#include "compose/practice_listing.h"

#include "compose/composition.h"
#include "compose/composition_services.h"
#include "compose/instrument_track.h"
#include "settings/preferences.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_sequence.h"
#include "instruments/instrument.h"

namespace {

constexpr const char* kPracticeStyle = "Practice Cycle";

// `path` as a full path of `library`: a path without a root goes under the
// first root.
RWCString fullFolderPath(const TWFactory& library, const RWCString& path) {
  // A colon marks a path that already names its root, as in the tunes path; "Thekas\" has none and
  // gets the first root's path put before it.
  if (path.view().find(':') != std::string_view::npos) return path;
  const TWRootFolder* root = library.firstRootFolder();
  if (root == nullptr) return path;
  return RWCString(root->path().str() + path.str());
}

const TWTempoPresets& presetsOf(const TWInstrumentTrack& track) {
  // Static because a reference is returned: the fallback must outlive the call. It serves tracks
  // without services or preferences.
  static const TWTempoPresets defaults = defaultTempoPresets();
  const TWCompositionServices* services = track.services();
  return services != nullptr && services->preferences != nullptr ? services->preferences->tempoPresets : defaults;
}

}  // namespace

RWCString rhythmicCyclesPath(const TWInstrument& instrument) {
  return RWCString(instrument.tradition() == 2 ? "Cycles\\" : "Thekas\\");
}

RWCString tunesPath(const RWCString& raga) { return RWCString(raga.str() + ":Cycles\\"); }

TWFolder* practiceFolder(const TWInstrument* instrument, const RWCString& path) {
  if (instrument == nullptr || path.length() == 0) return nullptr;
  for (std::size_t i = 0; i < instrument->libraryCount(); ++i) {
    const TWFactory* library = instrument->libraryAt(i);
    if (library == nullptr) continue;
    // The search stops at the first library with the path, even if a later one has a folder there
    // too.
    if (TWFolder* folder = library->findFolder(fullFolderPath(*library, path))) return folder;
  }
  return nullptr;
}

TWRhythmicSequence* practiceCycleIn(const TWFolder* folder, std::int32_t level) {
  if (folder == nullptr) return nullptr;
  for (RWCollectable* member : folder->items()) {
    auto* sequence = dynamic_cast<TWRhythmicSequence*>(member);
    // Both ends of the range count: a cycle for levels 2 to 4 serves level 4 but not 5. Members
    // that are not sequences fail the cast and are passed over.
    if (sequence != nullptr && sequence->fromTempo() <= level && level <= sequence->toTempo() &&
        sequence->attribute(TWSequenceAttribute::style) == kPracticeStyle)
      return sequence;
  }
  return nullptr;
}

std::string practiceListing(const TWInstrument* instrument, const RWCString& path, const LMFraction& tempo,
                            const TWTempoPresets& presets) {
  std::string list;
  if (instrument == nullptr || path.length() == 0) return list;
  TWFolderFilter filter;
  // Any duration but 0/1 asks listFolders for the practice folders only.
  filter.duration = LMFraction(2);
  // The filter works on levels, so the tempo in beats per minute is converted once, before the
  // libraries are walked.
  filter.practiceTempo = tempoLevel(presets, tempo);
  for (std::size_t i = 0; i < instrument->libraryCount(); ++i) {
    const TWFactory* library = instrument->libraryAt(i);
    if (library == nullptr) continue;
    if (const TWFolder* folder = library->findFolder(fullFolderPath(*library, path)))
      list += library->listFolders(folder, filter);
  }
  return list;
}

std::string practiceRhythmicCycles(const TWComposition& part, const TWTempoPresets& presets) {
  const TWInstrumentTrack* rhythm = part.track(0);
  // A part may lack the track or its instrument, and the path below depends on the instrument's
  // tradition, so both are checked before it is built.
  if (rhythm == nullptr || rhythm->instrument() == nullptr) return "";
  return practiceListing(rhythm->instrument(), rhythmicCyclesPath(*rhythm->instrument()), part.tempo(), presets);
}

std::string practiceTunes(const TWComposition& part, const RWCString& raga, const TWTempoPresets& presets) {
  // An empty raga would give the path ":Cycles\", whose root has no name, so it is answered here.
  const TWInstrumentTrack* melody = part.track(1);
  if (melody == nullptr || melody->instrument() == nullptr || raga.length() == 0) return "";
  return practiceListing(melody->instrument(), tunesPath(raga), part.tempo(), presets);
}

// ---------------------------------------------------------------- the track's choice

void TWInstrumentTrack::selectPracticeFolder(const RWCString& path, const LMFraction& tempo) {
  // The folder must be set before the choice, which reads it. A path that is not found leaves it
  // null, and the choice then ends without an arrangement.
  arrangementFolder_ = practiceFolder(instrument_, path);
  arrangement_ = nullptr;
  choosePracticeItem(tempo);
}

void TWInstrumentTrack::choosePracticeItem(const LMFraction& tempo) {
  // Cleared before the early return, so a zero tempo or a missing folder never leaves the previous
  // cycle in place.
  arrangement_ = nullptr;
  if (tempo == LMFraction() || arrangementFolder_ == nullptr) return;
  arrangement_ = practiceCycleIn(arrangementFolder_, tempoLevel(presetsOf(*this), tempo));
  // The composition's cycle length changes only when a cycle was found; otherwise it keeps its
  // earlier value.
  if (arrangement_ != nullptr && composition() != nullptr && instrument_ != nullptr && !instrument_->isDrone())
    composition()->setCycleBeats(arrangement_->length());
}
