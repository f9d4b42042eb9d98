#include "model/model_classes.h"

#include "model/fraction.h"

// One row per registered class of the model; see host/class_registry.h.
std::span<const ClassRow> modelClasses() {
  static const ClassRow rows[] = {
      classRow<LMFraction>(),
  };
  return rows;
}
