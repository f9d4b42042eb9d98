#include "host/jni/singletons.h"

#include "host/core.h"

TWCore& core() {
  static TWCore instance;
  return instance;
}

TWPreferences& preferences() { return core().preferences(); }
TWSwarManager& swarManager() { return core().notes(); }
TWStrokesManager& strokesManager() { return core().strokes(); }
TWComponentsMgr& componentsMgr() { return core().bases(); }
TWCompositionsMgr& compositionsMgr() { return core().compositions(); }
TWPracticeTiming& practiceTiming() { return core().practiceTiming(); }
TWMidiExporter& midiExporter() { return core().midiExporter(); }
TWPlaybackMgr& playbackMgr() { return core().playback(); }
