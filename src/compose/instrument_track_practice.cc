// A practice track told what to play: one sequence of its instrument's
// libraries, from its own folder.
#include "compose/instrument_track.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_sequence.h"

bool TWInstrumentTrack::setPracticeArrangement(TWRhythmicSequence* sequence) {
  if (sequence == nullptr || !holdsLibrary(sequence->library())) return false;
  arrangement_ = sequence;
  arrangementFolder_ = sequence->folder();
  return true;
}
