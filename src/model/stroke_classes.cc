/*
 * Lists the ten persistent stroke classes as registry rows, built on the first call and shared by
 * later ones.
 */
#include "model/stroke_classes.h"

#include "model/any_stroke.h"
#include "model/delta_pitch.h"
#include "model/joined_stroke.h"
#include "model/legacy_strokes.h"
#include "model/melodic_stroke.h"
#include "model/multi_stroke.h"
#include "model/stroke_sign.h"

// One row per registered stroke class; see host/class_registry.h.
std::span<const ClassRow> strokeClasses() {
  // Static because the returned span only points at the rows, which must outlive the call.
  static const ClassRow rows[] = {
      classRow<TWAnyStroke>(),    classRow<TWLeftStroke>(),     classRow<TWRightStroke>(),
      classRow<TWTunedStroke>(),  classRow<TWUnaudibleStroke>(), classRow<TWStrokeSign>(),
      classRow<TWMultiStroke>(),  classRow<TWJoinedStroke>(),   classRow<TWMelodicStroke>(),
      classRow<TWDeltaPitch>(),
  };
  return rows;
}
