// The composition slots: opening, saving, saving under a new name and
// clearing compositions, the dirty flag and the tempo operations.
//
// Opening reads into a new composition and swaps it in only when the whole
// file was read: the composition in the slot is never destroyed for a file
// that turns out to be missing, damaged or of a newer version, and no
// composition ever carries the path of a file it was not read from (a later
// save would write over that file).
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "compose/composition.h"
#include "compose/composition_file.h"
#include "compose/compositions_mgr.h"
#include "settings/preferences.h"
#include "model/rhythmic_sequence.h"
#include "platform/native_path.h"
#include "platform/working_folder.h"

namespace {

bool refusedSlot(std::int64_t slot) {
  return slot < 0 || slot >= static_cast<std::int64_t>(TWCompositionsMgr::kCompositionSlots);
}

bool containsUpperCase(const std::string& path, const char* extension) {
  std::string upper = path;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper.find(extension) != std::string::npos;
}

// Where backups of compositions go and the default composition lives; ""
// without preferences.
std::string compositionsDirectory(const TWCompositionServices& services) {
  return services.preferences != nullptr ? services.preferences->compositionsDirectory.str() : std::string();
}

}  // namespace

TWComposition* TWCompositionsMgr::composition(std::int64_t slot) const {
  return refusedSlot(slot) ? nullptr : compositions_[static_cast<std::size_t>(slot)].get();
}

std::int64_t TWCompositionsMgr::practiceSlot(std::int64_t number) { return refusedSlot(number) ? -1 : number; }

std::unique_ptr<TWComposition> TWCompositionsMgr::emptyComposition() const {
  auto composition = std::make_unique<TWComposition>(services_);
  composition->setDuration(3000);  // five minutes
  composition->setIncreaseBy(0);
  composition->setAvartans(0);
  composition->setTempoIndex(3);
  composition->setTempo(LMFraction(120));
  composition->setCycleBeats(LMFraction(16));
  return composition;
}

void TWCompositionsMgr::replaceComposition(std::int64_t slot, std::unique_ptr<TWComposition> composition) {
  std::unique_ptr<TWComposition>& held = compositions_[static_cast<std::size_t>(slot)];
  // The performance may be playing the composition that goes.
  if (held != nullptr && performance_ != nullptr) performance_->stopPerformance();
  if (held != nullptr) forgetCompositionSelection(*held);
  // The one replaced dies only once it is out of the slot.
  std::unique_ptr<TWComposition> replaced = std::move(held);
  held = std::move(composition);
}

bool TWCompositionsMgr::loadComposition(const std::string& path, std::int64_t slot) {
  if (refusedSlot(slot)) {
    lastCompositionError_ = "no composition slot " + std::to_string(slot);
    return false;
  }
  if (performance_ != nullptr) performance_->stopPerformance();
  clearUndo();
  setCurrentItem(nullptr);
  currentFolder_ = nullptr;
  TWCompositionReadResult read = readCompositionFile(path, services_);
  setReadVersion("");
  lastLoadWasNewer_ = read.newerVersion;
  if (read.composition == nullptr) {
    lastCompositionError_ = read.error.empty() ? "cannot read " + path : read.error;
    // The rest of the program counts on a composition in every slot that
    // was ever loaded; a stand-in has no path, so nothing saves over the
    // file that could not be read.
    if (compositions_[static_cast<std::size_t>(slot)] == nullptr) {
      std::unique_ptr<TWComposition> standIn = emptyComposition();
      standIn->setPracticePart(isPracticePartPath(path));
      replaceComposition(slot, std::move(standIn));
    }
    return false;
  }
  read.composition->moveOffChannel10();
  replaceComposition(slot, std::move(read.composition));
  // A new composition plays from its beginning.
  if (performance_ != nullptr) performance_->stopAndRewind();
  lastCompositionError_.clear();
  return true;
}

bool TWCompositionsMgr::saveCompositionAs(std::int64_t slot, const std::string& path) {
  TWComposition* held = composition(slot);
  if (held == nullptr) {
    lastCompositionError_ = "no composition in slot " + std::to_string(slot);
    return false;
  }
  std::string target = path.empty() ? held->path() : path;
  if (target.empty()) {
    lastCompositionError_ = "the composition has no file yet";
    return false;
  }
  if (!containsUpperCase(target, ".VNC") && !containsUpperCase(target, ".VNP")) target += ".vnc";
  held->equaliseTrackLengths();
  if (held->practicePart()) {
    // A practice part plays its rhythm, melody and drone tracks together;
    // one without all three arranged would not load as a practice part.
    for (std::int64_t i = 0; i < 3; ++i) {
      TWInstrumentTrack* part = held->track(i);
      if (part == nullptr || part->arrangement() == nullptr) {
        lastCompositionError_ = "practice part track " + std::to_string(i + 1) + " is incomplete";
        return false;
      }
    }
  }
  // Backups go to the compositions folder, which may be where the file goes
  // too; a practice part has no backup and lives in the working directory.
  if (!isPracticePartPath(target)) ensureWorkingFolder(nativePath(compositionsDirectory(services_)));
  std::string error;
  if (!writeCompositionFile(*held, target, compositionsDirectory(services_), &error)) {
    lastCompositionError_ = error.empty() ? "cannot write " + target : error;
    return false;
  }
  lastCompositionError_.clear();
  return true;
}

bool TWCompositionsMgr::clearComposition(std::int64_t slot) {
  if (refusedSlot(slot)) return false;
  clearUndo();
  replaceComposition(slot, emptyComposition());
  currentTrack_ = -1;
  if (performance_ != nullptr) performance_->stopAndRewind();
  return true;
}

bool TWCompositionsMgr::wasUpdated() const {
  const TWComposition* main = composition(0);
  return main != nullptr && main->dirty();
}

std::int32_t TWCompositionsMgr::compositionBPM() const {
  const TWComposition* main = composition(0);
  return main != nullptr ? main->tempo().integerPart() : 120;
}

bool TWCompositionsMgr::setCompositionBPM(std::int32_t bpm) {
  TWComposition* main = composition(0);
  return main != nullptr && bpm > 0 && main->setTempo(LMFraction(bpm));
}

std::int32_t TWCompositionsMgr::currentBPM() const {
  const TWRhythmicSequence* sequence = currentSequence();
  return sequence != nullptr ? sequence->tempo().integerPart() : 120;
}

bool TWCompositionsMgr::setCurrentBPM(std::int32_t bpm) {
  TWRhythmicSequence* sequence = currentSequence();
  if (sequence == nullptr || bpm <= 0) return false;
  clearUndo();
  return sequence->setTempo(LMFraction(bpm));
}

std::string TWCompositionsMgr::defaultCompositionPath() const {
  const std::string directory = compositionsDirectory(services_);
  return directory.empty() ? std::string(kDefaultCompositionFile) : joinPath(directory, kDefaultCompositionFile);
}
