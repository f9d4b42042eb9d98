/*
 * Returns a view of one static table, built on the first call, so the span stays valid after
 * returning.
 */
#include "compose/compose_classes.h"

#include "compose/composition.h"
#include "compose/instrument_track.h"
#include "compose/track.h"

// See host/class_registry.h.
std::span<const ClassRow> composeClasses() {
  static const ClassRow rows[] = {
      classRow<TWComposition>(),
      classRow<TWTrack>(),
      classRow<TWInstrumentTrack>(),
  };
  return rows;
}
