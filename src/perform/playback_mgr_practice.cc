// The practice settings of the host: what the rhythm, melody and drone tracks
// of a practice part play. Every change but a volume's stops the
// performance first, so nothing plays a track whose arrangement went.
#include <algorithm>
#include <vector>

#include "compose/composition.h"
#include "compose/composition_services.h"
#include "compose/compositions_mgr.h"
#include "compose/instrument_track.h"
#include "compose/practice_listing.h"
#include "instruments/instrument.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/swar.h"
#include "library/swar_manager.h"
#include "model/any_stroke.h"
#include "model/fraction.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"
#include "perform/playback_mgr.h"
#include "settings/preferences.h"

namespace {

// Track indexes within a practice composition; the getters and setters below rely on this order.
constexpr int kRhythm = 0, kMelody = 1, kDrone = 2;

// Climbs the parent chain, so a folder counts as within itself and within every folder above it. A
// null folder is within nothing.
bool within(const TWFolder* folder, const TWFolder* ancestor) {
  for (; folder != nullptr; folder = folder->parentFolder())
    if (folder == ancestor) return true;
  return false;
}

// The drone patterns of the track's library, in the order the library came
// to own them (the bundled order), so a pattern number names the same
// pattern from run to run.
std::vector<TWRhythmicSequence*> dronePatterns(const TWInstrumentTrack* track) {
  std::vector<TWRhythmicSequence*> patterns;
  const TWFolder* drones = practiceFolder(track != nullptr ? track->instrument() : nullptr, RWCString("Drones\\"));
  if (drones == nullptr || drones->factory() == nullptr) return patterns;
  // The factory's whole list is walked and filtered, which keeps its order. Items that are not
  // sequences are passed over, and so are sequences outside the drone folder; those in its
  // subfolders count.
  for (TWRhythmicItem* item : drones->factory()->ownedItems()) {
    auto* sequence = dynamic_cast<TWRhythmicSequence*>(item);
    if (sequence != nullptr && within(sequence->folder(), drones)) patterns.push_back(sequence);
  }
  return patterns;
}

// An empty name stands both for a missing track and for a track whose arrangement has no folder.
RWCString folderName(const TWInstrumentTrack* track) {
  return track != nullptr && track->arrangementFolder() != nullptr ? track->arrangementFolder()->name() : RWCString();
}

}  // namespace

// The practice getters and setters reach their composition through this lookup, directly or by way
// of practiceTrack, and have to expect null.
TWComposition* TWPlaybackMgr::practicePart(std::int64_t part) const {
  if (compositions_ == nullptr) return nullptr;
  return compositions_->composition(TWCompositionsMgr::practiceSlot(part));
}

TWInstrumentTrack* TWPlaybackMgr::practiceTrack(std::int64_t part, int track) const {
  TWComposition* composition = practicePart(part);
  return composition != nullptr ? composition->track(track) : nullptr;
}

RWCString TWPlaybackMgr::practiceTrackName(std::int64_t part, int track) const {
  TWComposition* composition = practicePart(part);
  return composition != nullptr ? composition->trackName(track) : RWCString();
}

void TWPlaybackMgr::setPracticeInstrument(std::int64_t part, int track, const RWCString& name) {
  release();
  if (TWComposition* composition = practicePart(part)) composition->replaceTrack(track, name);
}

std::string TWPlaybackMgr::rhythmicCycles(std::int64_t part) const {
  const TWComposition* composition = practicePart(part);
  return composition != nullptr ? practiceRhythmicCycles(*composition, preferences_.tempoPresets) : "";
}

// A cycle is known by the folder that holds the rhythm track's arrangement, the same name that
// setRhythmicCycle puts at the end of its path.
RWCString TWPlaybackMgr::rhythmicCycle(std::int64_t part) const { return folderName(practiceTrack(part, kRhythm)); }

void TWPlaybackMgr::setRhythmicCycle(std::int64_t part, const RWCString& name) {
  release();
  TWComposition* composition = practicePart(part);
  TWInstrumentTrack* track = practiceTrack(part, kRhythm);
  // A track is found just when its composition is, so this check also covers the use of
  // composition further down.
  if (track == nullptr) return;
  // The path is the instrument's cycles path, the name and a closing backslash. An empty name or a
  // track without an instrument gives an empty path, which is still passed on to the track.
  const std::string path =
      name.str().empty() || track->instrument() == nullptr
          ? ""
          : rhythmicCyclesPath(*track->instrument()).str() + name.str() + "\\";
  track->selectPracticeFolder(RWCString(path), preferences_.tempoPreset(composition->tempoIndex()));
}

// Joins the folder lists of all libraries of the melody's base into one string. It is empty when
// there is no melody track or no base answers to its name.
std::string TWPlaybackMgr::ragas(std::int64_t part) const {
  const TWInstrumentTrack* melody = practiceTrack(part, kMelody);
  if (melody == nullptr || compositions_ == nullptr) return "";
  // Named as a track names its base: by alias, else by instrument name.
  const TWInstrument* base = compositions_->bases().findBase(melody->name());
  // The alias is tried first, so where an alias and an instrument name coincide the alias wins.
  if (base == nullptr) base = compositions_->bases().baseNamed(melody->name());
  if (base == nullptr) return "";
  std::string list;
  for (std::size_t i = 0; i < base->libraryCount(); ++i)
    if (const TWFactory* library = base->libraryAt(i)) list += library->listFolders(nullptr);
  return list;
}

RWCString TWPlaybackMgr::raga(std::int64_t part) const {
  const TWInstrumentTrack* melody = practiceTrack(part, kMelody);
  return melody != nullptr ? RWCString(melody->ragaName().str()) : RWCString();
}

void TWPlaybackMgr::setRaga(std::int64_t part, const RWCString& name) {
  release();
  if (TWInstrumentTrack* melody = practiceTrack(part, kMelody)) melody->setRagaName(name);
}

// The tunes listed are those of the raga passed in, which need not be the one the melody track is
// set to.
std::string TWPlaybackMgr::tunes(std::int64_t part, const RWCString& raga) const {
  const TWComposition* composition = practicePart(part);
  return composition != nullptr ? practiceTunes(*composition, raga, preferences_.tempoPresets) : "";
}

RWCString TWPlaybackMgr::tune(std::int64_t part) const { return folderName(practiceTrack(part, kMelody)); }

void TWPlaybackMgr::setTune(std::int64_t part, const RWCString& name) {
  release();
  TWComposition* composition = practicePart(part);
  TWInstrumentTrack* track = practiceTrack(part, kMelody);
  if (track == nullptr) return;
  // The raga comes from the track and not from the caller, so setRaga has to run before setTune.
  // With raga R and tune T the path is R:Cycles\T\, and an empty tune name gives an empty path.
  const std::string path = name.str().empty() ? "" : track->ragaName().str() + ":Cycles\\" + name.str() + "\\";
  track->selectPracticeFolder(RWCString(path), preferences_.tempoPreset(composition->tempoIndex()));
}

// The rhythm track answers for the part, since setPracticeSa gives all tracks the same value. A
// part without a practice slot answers 0, and a slot without a rhythm track answers -1.
std::int32_t TWPlaybackMgr::practiceSa(std::int64_t part) const {
  if (TWCompositionsMgr::practiceSlot(part) < 0) return 0;
  const TWInstrumentTrack* track = practiceTrack(part, kRhythm);
  return track != nullptr ? track->sa() : -1;
}

void TWPlaybackMgr::setPracticeSa(std::int64_t part, std::int32_t sa) {
  release();
  TWComposition* composition = practicePart(part);
  if (composition == nullptr) return;
  composition->setSaOfAllTracks(sa);
  if (TWInstrumentTrack* drone = composition->track(kDrone)) {
    // The drone's patch follows the new value: 4 still takes the low range and 5 takes the mid
    // range.
    drone->setPatch(RWCString(sa < 5 ? "Tanpura (low range)" : "Tanpura (mid range)"));
  }
}

std::int32_t TWPlaybackMgr::practiceVolume(std::int64_t part, int track) const {
  const TWInstrumentTrack* found = practiceTrack(part, track);
  return found != nullptr ? found->volume() : -1;
}

// There is no release here, so a volume can change while the part plays. A missing track is
// ignored.
void TWPlaybackMgr::setPracticeVolume(std::int64_t part, int track, std::int32_t volume) {
  if (TWInstrumentTrack* found = practiceTrack(part, track)) found->setVolume(volume);
}

// The number is the arrangement's index in dronePatterns, the list setTanpuraSequence picks from,
// so a number read here can be set again. An arrangement outside that list gives -1.
std::int32_t TWPlaybackMgr::tanpuraSequence(std::int64_t part) const {
  const TWInstrumentTrack* drone = practiceTrack(part, kDrone);
  if (drone == nullptr || drone->arrangement() == nullptr) return -1;
  const std::vector<TWRhythmicSequence*> patterns = dronePatterns(drone);
  const auto found = std::find(patterns.begin(), patterns.end(), drone->arrangement());
  return found != patterns.end() ? static_cast<std::int32_t>(found - patterns.begin()) : -1;
}

void TWPlaybackMgr::setTanpuraSequence(std::int64_t part, std::int32_t n) {
  release();
  TWInstrumentTrack* drone = practiceTrack(part, kDrone);
  const std::vector<TWRhythmicSequence*> patterns = dronePatterns(drone);
  // A number outside the list leaves the pattern as it was, but the performance has already been
  // stopped by then.
  if (n < 0 || static_cast<std::size_t>(n) >= patterns.size()) return;
  drone->setPracticeArrangement(patterns[static_cast<std::size_t>(n)]);
}

std::int32_t TWPlaybackMgr::tanpuraSpeed(std::int64_t part) const {
  const TWInstrumentTrack* drone = practiceTrack(part, kDrone);
  if (drone == nullptr || drone->arrangement() == nullptr) return 0;
  // Speed counts half beats per minute away from tempo 80: tempo 105 gives (105 - 80) * 2 = 50. A
  // pattern at tempo 200 would give 240 and is reported as 100.
  const std::int32_t speed = ((drone->arrangement()->tempo() - LMFraction(80)) * LMFraction(2)).integerPart();
  return std::clamp(speed, -100, 100);
}

void TWPlaybackMgr::setTanpuraSpeed(std::int64_t part, std::int32_t speed) {
  release();
  // The host sends -100..100; anything wider would leave the drone without
  // a playable tempo.
  speed = std::clamp(speed, -100, 100);
  // The inverse of tanpuraSpeed: 50 gives 25 + 80 = 105, and the limits -100 and 100 give tempos
  // 30 and 130. Without the clamp, -160 would give a tempo of zero.
  const LMFraction tempo = LMFraction(speed * 50, 100) + LMFraction(80);
  // Every drone pattern gets the tempo, not just the one in use, so a later setTanpuraSequence
  // keeps the chosen speed.
  for (TWRhythmicSequence* pattern : dronePatterns(practiceTrack(part, kDrone))) pattern->setTempo(tempo);
}

std::int32_t TWPlaybackMgr::firstTanpuraString(std::int64_t part) const {
  const TWInstrumentTrack* drone = practiceTrack(part, kDrone);
  const TWRhythmicSequence* arrangement = drone != nullptr ? drone->arrangement() : nullptr;
  if (arrangement == nullptr || arrangement->cellCount() == 0) return -1;
  const TWMultiStroke* strokes = arrangement->cell(0)->strokes();
  if (strokes == nullptr) return -1;
  // Just the first member of the first cell is looked at: the body returns on its first round,
  // with -1 if that member is no stroke or has no note.
  for (RWCollectable* member : strokes->members()) {
    const auto* stroke = dynamic_cast<const TWAnyStroke*>(member);
    if (stroke != nullptr && stroke->note() != nullptr) return stroke->note()->position();
    return -1;
  }
  return -1;
}

void TWPlaybackMgr::setFirstTanpuraString(std::int64_t part, std::int32_t position) {
  release();
  const TWSwarManager* notes = compositions_ != nullptr ? compositions_->compositionServices().notes : nullptr;
  if (notes == nullptr) return;
  const RWCString text = notes->label(position, 0);
  // A position without a label changes no pattern.
  if (text.str().empty()) return;
  // As with the speed, all patterns are changed, so the first string stays the same when another
  // pattern is chosen. Patterns without cells are skipped.
  for (TWRhythmicSequence* pattern : dronePatterns(practiceTrack(part, kDrone))) {
    if (pattern->cellCount() > 0) pattern->setCellsFromText(text, 0, 0);
  }
}
