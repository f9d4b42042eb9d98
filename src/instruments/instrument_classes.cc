/*
 * Builds one table of the persistent instrument, part, sound, alias and patch classes on the first
 * call and hands out a view of it.
 */
#include "instruments/instrument_classes.h"

#include "instruments/instrument.h"
#include "instruments/instrument_alias.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "instruments/legacy_sound.h"
#include "instruments/midi_patch.h"

// One row per registered class of instruments and patches; see host/class_registry.h.
std::span<const ClassRow> instrumentClasses() {
  // Static storage keeps the rows alive after the return; the span does not own them.
  static const ClassRow rows[] = {
      classRow<TWInstrument>(),         classRow<TWVNInstrument>(),    classRow<TWRhythmicInstrument>(),
      classRow<TWMelodicInstrument>(),  classRow<TWStringsInstrument>(), classRow<TWWindInstrument>(),
      classRow<TWDroneInstrument>(),    classRow<TWInstrumentPart>(),  classRow<TWInstrumentSound>(),
      classRow<TWInstrumentAlias>(),    classRow<TWMIDIPatch>(),       classRow<TWSound>(),
  };
  return rows;
}
