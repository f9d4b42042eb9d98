// How a practice track chooses what it plays: a folder of its instrument's
// library, and in it the practice cycle meant for the part's tempo.
#include "compose/composition.h"
#include "compose/composition_services.h"
#include "compose/instrument_track.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/fraction.h"
#include "model/rhythmic_sequence.h"
#include "settings/preferences.h"

namespace {

constexpr const char* kPracticeStyle = "Practice Cycle";

}  // namespace

void TWInstrumentTrack::selectPracticeFolder(const RWCString& path, const LMFraction& tempo) {
  TWFactory* library = instrument_ != nullptr ? instrument_->library() : nullptr;
  if (library == nullptr) {
    arrangementFolder_ = nullptr;
    arrangement_ = nullptr;
    return;
  }
  RWCString full = path;
  // "Thekas\Teentaal\" names a folder of the library's first root ("All:").
  if (!path.str().empty() && path.view().find(':') == std::string_view::npos) {
    if (TWRootFolder* root = library->firstRootFolder()) full = RWCString(root->path().str() + path.str());
  }
  arrangementFolder_ = path.str().empty() ? nullptr : library->findFolder(full);
  choosePracticeItem(tempo);
}

void TWInstrumentTrack::choosePracticeItem(const LMFraction& tempo) {
  arrangement_ = nullptr;
  if (tempo == LMFraction() || arrangementFolder_ == nullptr) return;
  static const TWPreferences defaults;
  const TWPreferences& preferences =
      services_ != nullptr && services_->preferences != nullptr ? *services_->preferences : defaults;
  const int level = preferences.tempoLevel(tempo);
  for (RWCollectable* member : arrangementFolder_->items()) {
    auto* sequence = dynamic_cast<TWRhythmicSequence*>(member);
    if (sequence == nullptr || sequence->fromTempo() > level || level > sequence->toTempo() ||
        !(sequence->attribute(TWSequenceAttribute::style) == kPracticeStyle))
      continue;
    arrangement_ = sequence;
    if (!instrument_->isDrone() && composition() != nullptr) composition()->setCycleBeats(sequence->length());
    return;
  }
}

bool TWInstrumentTrack::setPracticeArrangement(TWRhythmicSequence* sequence) {
  if (sequence == nullptr || !holdsLibrary(sequence->library())) return false;
  arrangement_ = sequence;
  arrangementFolder_ = sequence->folder();
  return true;
}
