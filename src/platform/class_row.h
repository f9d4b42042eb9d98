// A row of a class table: the identifier, name and creation function under
// which a persistent class is entered into the class factory. Each subsystem
// keeps one table of its classes; the registry walks them all.
#pragma once

#include <span>

#include "platform/rw_factory.h"

struct ClassRow {
  RWClassID id;
  const char* name;
  RWUserCreator create;
  RWSharing sharing = RWSharing::mayBeShared;
};

// The creation function of a default-constructible persistent class.
template <class T>
RWCollectable* createDefault() {
  return new T();
}

// A row for a class declared with VELA_COLLECTABLE.
template <class T>
constexpr ClassRow classRow(RWSharing sharing = RWSharing::mayBeShared) {
  return ClassRow{T::kClassId, T::kClassName, &createDefault<T>, sharing};
}
