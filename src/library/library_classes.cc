#include "library/library_classes.h"

#include "library/swar.h"

// One row per registered class of the library; see host/class_registry.h.
std::span<const ClassRow> libraryClasses() {
  static const ClassRow rows[] = {
      classRow<TWSwar>(),
  };
  return rows;
}
