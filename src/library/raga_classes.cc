/*
 * Lists the raga record class as one registry row in static storage.
 */
#include "library/raga_classes.h"

#include "library/raag_properties.h"

// See host/class_registry.h.
std::span<const ClassRow> ragaClasses() {
  static const ClassRow rows[] = {
      classRow<TWRaagProperties>(),
  };
  return rows;
}
