/*
 * Lists the display records in a static array, so the returned span outlives the call.
 */
#include "library/display_classes.h"

#include "library/display_records.h"

// See host/class_registry.h.
std::span<const ClassRow> displayClasses() {
  static const ClassRow rows[] = {
      classRow<TWFont>(),
      classRow<TWPen>(),
      classRow<TWPixel>(),
  };
  return rows;
}
