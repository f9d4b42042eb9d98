/*
 * Supplies the row of TWComponentsFile as a span over static storage, which outlives the call.
 */
#include "library/components_classes.h"

#include "library/components_file.h"

// See host/class_registry.h.
std::span<const ClassRow> componentsClasses() {
  static const ClassRow rows[] = {
      classRow<TWComponentsFile>(),
  };
  return rows;
}
