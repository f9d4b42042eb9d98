#include "model/model_classes.h"

// One row per registered class of the model; see host/class_registry.h.
std::span<const ClassRow> modelClasses() {
  static const ClassRow rows[] = {
      {0, nullptr, nullptr},  // placeholder until the first model class joins
  };
  return std::span<const ClassRow>(rows, 0);
}
