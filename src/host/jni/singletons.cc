/*
 * Builds one core on first use and lends out references to its managers. The manager accessors all
 * go through core(), so whichever is called first triggers the construction.
 */
#include "host/jni/singletons.h"

#include "host/core.h"
#include "host/jni/bundled_practice_parts.h"

namespace {

TWCore& builtCore() {
  static TWCore instance;
  // Practice parts whose files are missing start from the bundled ones.
  instance.compositions().setBundledPracticeParts(&bundledPracticePart);
  return instance;
}

}  // namespace

TWCore& core() {
  // Initialising this reference runs builtCore() once, so the bundled practice parts are installed
  // before a caller receives the core.
  static TWCore& instance = builtCore();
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
