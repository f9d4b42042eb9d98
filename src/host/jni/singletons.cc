#include "host/jni/singletons.h"

#include "host/preferences.h"
#include "library/swar_manager.h"

// Accessors join here as their managers are written (see singletons.h).

TWPreferences& preferences() {
  static TWPreferences instance;
  return instance;
}

TWSwarManager& swarManager() {
  preferences();
  static TWSwarManager instance;
  return instance;
}
