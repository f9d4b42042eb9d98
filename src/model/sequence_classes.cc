#include "model/sequence_classes.h"

#include "model/bar.h"
#include "model/loop_sequence.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_pattern.h"
#include "model/sequenced_item.h"
#include "model/sequenced_point.h"
#include "model/specific_sequence.h"

// One row per registered class; see host/class_registry.h.
std::span<const ClassRow> sequenceClasses() {
  // A cell is written only by its sequence's cell list, and a cell record
  // only by its cell; readers refuse a second reference to either.
  static const ClassRow rows[] = {
      classRow<TWKhali>(),
      classRow<TWRhythmicCycle>(),
      classRow<TWRhythmicPattern>(),
      classRow<TWSequencedItem>(RWSharing::neverShared),
      classRow<TWTali>(),
      classRow<TWLoopSequence>(),
      classRow<TWSpecificSequence>(RWSharing::neverShared),
      classRow<TWSequencedPoint>(),
  };
  return rows;
}
