#include "model/model_classes.h"

#include "model/fraction.h"

// One row per registered class of the model; see host/class_registry.h.
std::span<const ClassRow> modelClasses() {
  static const ClassRow rows[] = {
      // Fractions are only ever written in place, as fields of their owner.
      classRow<LMFraction>(RWSharing::neverShared),
  };
  return rows;
}
