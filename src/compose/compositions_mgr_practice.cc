// The practice parts: the compositions of slots 1 to 3, read from
// "Part1.vnp" to "Part3.vnp" at start-up and written back at shut-down.
// A part whose file is missing or unreadable starts from the part bundled
// with the program, so that practice works on a fresh installation.
#include <sstream>
#include <string>

#include "compose/composition.h"
#include "compose/composition_file.h"
#include "compose/compositions_mgr.h"
#include "compose/instrument_track.h"
#include "platform/native_path.h"

std::string TWCompositionsMgr::practicePartFile(std::int64_t number) {
  if (number < 1 || number > 3) return "";
  return "Part" + std::to_string(number) + ".vnp";
}

TWCompositionsMgr::TWPracticePartLoad TWCompositionsMgr::loadPracticePart(std::int64_t number,
                                                                          const std::string& directory) {
  const std::string name = practicePartFile(number);
  if (name.empty()) return TWPracticePartLoad::standIn;
  const std::string path = directory.empty() ? name : joinPath(directory, name);
  if (loadComposition(path, number)) return TWPracticePartLoad::read;
  const std::string why = lastCompositionError_;
  const bool newer = lastLoadWasNewer_;
  const std::string_view bytes = bundledParts_ ? bundledParts_(number) : std::string_view();
  if (bytes.empty()) return TWPracticePartLoad::standIn;
  std::istringstream in{std::string(bytes)};
  TWCompositionReadResult bundled = readComposition(in, services_);
  if (bundled.composition == nullptr) return TWPracticePartLoad::standIn;
  bundled.composition->setPracticePart(true);
  // A newer program can still read that file: it is kept, and the bundled
  // part has no file to go back to.
  bundled.composition->setPath(newer ? std::string() : path);
  bundled.composition->moveOffChannel10();
  replaceComposition(number, std::move(bundled.composition));
  lastCompositionError_ = why;
  return TWPracticePartLoad::bundled;
}

std::string TWCompositionsMgr::bundledPracticePartsMessage(const std::vector<std::int64_t>& numbers) {
  if (numbers.empty()) return "";
  std::string files;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) files += i + 1 == numbers.size() ? " and " : ", ";
    files += practicePartFile(numbers[i]);
  }
  const bool one = numbers.size() == 1;
  return files + (one ? " was" : " were") + " missing or could not be read; the practice part" + (one ? "" : "s") +
         " bundled with VelaNudra " + (one ? "takes its" : "take their") + " place.";
}

bool TWCompositionsMgr::isCompletePracticePart(std::int64_t slot) const {
  const TWComposition* part = composition(slot);
  if (part == nullptr) return false;
  for (std::int64_t i = 0; i < 3; ++i) {
    const TWInstrumentTrack* track = part->track(i);
    if (track == nullptr || track->arrangement() == nullptr) return false;
  }
  return true;
}

bool TWCompositionsMgr::savePracticeParts() {
  std::string failures;
  for (std::int64_t slot = 1; slot <= 3; ++slot) {
    const TWComposition* part = composition(slot);
    // A part that stands in for a file that could not be read has no path:
    // it must not replace that file. An incomplete part cannot be written
    // as a practice part; its file keeps what it held.
    if (part == nullptr || part->path().empty()) continue;
    if (part->practicePart() && !isCompletePracticePart(slot)) continue;
    if (saveComposition(slot)) continue;
    if (!failures.empty()) failures += "; ";
    failures += lastCompositionError_;
  }
  lastCompositionError_ = failures;
  return failures.empty();
}
