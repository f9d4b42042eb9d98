// The registry of persistent classes: fills the class factory with every
// class a stream may meet (at library load) and empties it again (at unload).
#pragma once

#include <vector>

#include "platform/class_row.h"

// Every row of every subsystem's class table, the class library's own first.
std::vector<ClassRow> persistentClassTable();

// Enters every persistent class into the class factory. Idempotent.
void registerPersistentClasses();
// Removes them again.
void unregisterPersistentClasses();
