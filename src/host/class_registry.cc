#include "host/class_registry.h"

#include "model/model_classes.h"

std::vector<ClassRow> persistentClassTable() {
  std::vector<ClassRow> rows;
  auto add = [&rows](std::span<const ClassRow> table) { rows.insert(rows.end(), table.begin(), table.end()); };
  // Each subsystem's table joins here.
  add(modelClasses());
  return rows;
}

void registerPersistentClasses() {
  rwRegisterLibraryClasses();
  for (const ClassRow& row : persistentClassTable()) rwAddToFactory(row.create, row.id, row.name);
}

void unregisterPersistentClasses() {
  for (const ClassRow& row : persistentClassTable()) rwRemoveFromFactory(row.id);
  rwUnregisterLibraryClasses();
}
