#include "host/jni/singletons.h"

#include "compose/compositions_mgr.h"
#include "host/preferences.h"
#include "library/components_mgr.h"
#include "library/swar_manager.h"
#include "model/strokes_manager.h"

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

TWStrokesManager& strokesManager() {
  preferences();
  swarManager();
  static TWStrokesManager instance(&swarManager());
  return instance;
}

TWComponentsMgr& componentsMgr() {
  preferences();
  swarManager();
  strokesManager();
  static TWComponentsMgr instance(preferences(), swarManager(), strokesManager());
  return instance;
}

TWCompositionsMgr& compositionsMgr() {
  preferences();
  swarManager();
  strokesManager();
  componentsMgr();
  // Compositions read their instruments' notes and legacy strokes through
  // these managers. The patch table joins with the playback manager.
  TWCompositionServices services;
  services.preferences = &preferences();
  services.bases = &componentsMgr();
  services.notes = &swarManager();
  services.strokes = &strokesManager();
  static TWCompositionsMgr instance(componentsMgr(), services);
  return instance;
}
