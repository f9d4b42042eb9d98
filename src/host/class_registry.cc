#include "host/class_registry.h"

#include "compose/compose_classes.h"
#include "library/components_classes.h"
#include "library/library_classes.h"
#include "library/raga_classes.h"
#include "library/tree_classes.h"
#include "model/model_classes.h"
#include "model/sequence_classes.h"
#include "model/stroke_classes.h"
#include "instruments/instrument_classes.h"
#include "library/display_classes.h"

std::vector<ClassRow> persistentClassTable() {
  std::vector<ClassRow> rows;
  auto add = [&rows](std::span<const ClassRow> table) { rows.insert(rows.end(), table.begin(), table.end()); };
  // Each subsystem's table joins here.
  add(modelClasses());
  add(libraryClasses());
  add(strokeClasses());
  add(instrumentClasses());
  add(ragaClasses());
  add(displayClasses());
  add(treeClasses());
  add(sequenceClasses());
  add(componentsClasses());
  add(composeClasses());
  return rows;
}

void registerPersistentClasses() {
  rwRegisterLibraryClasses();
  for (const ClassRow& row : persistentClassTable()) rwAddToFactory(row.create, row.id, row.name, row.sharing);
}

void unregisterPersistentClasses() {
  // The table is built afresh here, so it must yield the same ids as at registration; an id
  // missing now would stay in the factory.
  for (const ClassRow& row : persistentClassTable()) rwRemoveFromFactory(row.id);
  rwUnregisterLibraryClasses();
}
