// Linked into every test binary: the shared library fills the class factory
// at load, and the tests do the same before main.
#include "host/class_registry.h"

namespace {
const bool kRegistered = (registerPersistentClasses(), true);
}  // namespace
