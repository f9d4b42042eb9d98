#include "library/tree_classes.h"

#include "library/container.h"
#include "library/folder.h"

// One row per registered class of the tree; see host/class_registry.h.
std::span<const ClassRow> treeClasses() {
  static const ClassRow rows[] = {
      classRow<TWRootFolder>(),
      classRow<TWSubFolder>(),
      classRow<TWContainer>(),
  };
  return rows;
}
