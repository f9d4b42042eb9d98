// A practice track told what to play: one sequence of its instrument's
// libraries, from its own folder; and the library it chooses from.
#include "compose/composition_services.h"
#include "compose/instrument_copy.h"
#include "compose/instrument_track.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_sequence.h"

bool TWInstrumentTrack::setPracticeArrangement(TWRhythmicSequence* sequence) {
  if (sequence == nullptr || !holdsLibrary(sequence->library())) return false;
  arrangement_ = sequence;
  arrangementFolder_ = sequence->folder();
  return true;
}

bool TWInstrumentTrack::takeBaseWithLibrary() {
  if (services_ == nullptr || services_->bases == nullptr) return false;
  const TWInstrument* base = services_->bases->findBase(name());
  if (base == nullptr) base = services_->bases->baseNamed(name());
  if (base == nullptr) return false;
  std::unique_ptr<TWInstrument> copy = copyInstrumentWithLibrary(*base, *services_);
  if (copy == nullptr) return false;
  // The folder and arrangement belonged to the instrument replaced.
  arrangement_ = nullptr;
  arrangementFolder_ = nullptr;
  owned_ = std::move(copy);
  instrument_ = owned_.get();
  return true;
}
