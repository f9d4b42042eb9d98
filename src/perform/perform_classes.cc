/*
 * Gathers the class rows of instruments, their parts and sounds, and patches into one table,
 * handed out as a span for registration.
 */
#include "perform/perform_classes.h"

#include "perform/instrument.h"
#include "perform/instrument_alias.h"
#include "perform/instrument_part.h"
#include "perform/instrument_sound.h"
#include "perform/legacy_sound.h"
#include "perform/midi_patch.h"

// One row per registered class of instruments and patches; see host/class_registry.h.
std::span<const ClassRow> performClasses() {
  // A local static is built on the first call and lives until exit, so the returned span never
  // dangles.
  static const ClassRow rows[] = {
      classRow<TWInstrument>(),         classRow<TWVNInstrument>(),    classRow<TWRhythmicInstrument>(),
      classRow<TWMelodicInstrument>(),  classRow<TWStringsInstrument>(), classRow<TWWindInstrument>(),
      classRow<TWDroneInstrument>(),    classRow<TWInstrumentPart>(),  classRow<TWInstrumentSound>(),
      classRow<TWInstrumentAlias>(),    classRow<TWMIDIPatch>(),       classRow<TWSound>(),
  };
  return rows;
}
