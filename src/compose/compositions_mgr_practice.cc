// The practice parts: the compositions of slots 1 to 3, read from
// "Part1.vnp" to "Part3.vnp" at start-up and written back at shut-down.
#include <string>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "platform/native_path.h"

std::string TWCompositionsMgr::practicePartFile(std::int64_t number) {
  if (number < 1 || number > 3) return "";
  return "Part" + std::to_string(number) + ".vnp";
}

bool TWCompositionsMgr::loadPracticePart(std::int64_t number, const std::string& directory) {
  const std::string name = practicePartFile(number);
  if (name.empty()) return false;
  return loadComposition(directory.empty() ? name : joinPath(directory, name), number);
}

bool TWCompositionsMgr::savePracticeParts() {
  std::string failures;
  for (std::int64_t slot = 1; slot <= 3; ++slot) {
    const TWComposition* part = composition(slot);
    // A part that stands in for a file that could not be read has no path:
    // it must not replace that file.
    if (part == nullptr || part->path().empty()) continue;
    if (saveComposition(slot)) continue;
    if (!failures.empty()) failures += "; ";
    failures += lastCompositionError_;
  }
  lastCompositionError_ = failures;
  return failures.empty();
}
