// Library load and unload, the exports that register the host, and start-up
// (InitNudra) and shut-down (Exit) of the running core.

#include <jni.h>

#include <cstdint>
#include <exception>
#include <string>

#include "compose/compositions_mgr.h"
#include "host/core.h"
#include "host/jni/guard.h"
#include "host/jni/host_callbacks.h"
#include "host/jni/singletons.h"
#include "perform/playback_mgr.h"
#include "settings/preferences.h"
#include "library/components_mgr.h"
#include "library/swar_manager.h"

// The persistent class registry is filled at load and emptied at unload, so
// reading a file can construct any model class by its identifier.
#include "host/class_registry.h"
#include "platform/file_system.h"
#include "platform/host_messages.h"

namespace {

// The process's current directory: the preferences file lives there and the
// default directories are made from it. "." when it cannot be told.
std::string workingDirectory() {
  std::string here = currentDirectory();
  return here.empty() ? std::string(".") : here;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
  try {
    registerPersistentClasses();
    installHostCallbacks();
  } catch (...) {
    // A core that cannot fill its class registry could not read any file;
    // refusing the load makes System.loadLibrary fail loudly instead.
    return JNI_ERR;
  }
  return JNI_VERSION_1_8;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
  try {
    releaseHostCallbacks();
    unregisterPersistentClasses();
  } catch (...) {
  }
}

JNIEXPORT jint JNICALL Java_Nudra_RegisterSelf(JNIEnv* env, jobject self) {
  return guarded(env, jint{JNI_ERR}, [&] { return registerHostVm(env, self); });
}

JNIEXPORT void JNICALL Java_PerformanceManager_InstrumentPlaybackOver(JNIEnv* env, jclass) {
  guarded(env, [] {});
}

// Start-up; the steps are the core's. Building the core (the singletons)
// here, in its members' order, fixes their destruction order.
JNIEXPORT jint JNICALL Java_PerformanceManager_InitNudra(JNIEnv* env, jclass performanceManager, jint mode) {
  return guarded(env, jint{0}, [&] {
    StatusBarScope status(env, performanceManager);
    core().start(mode, workingDirectory());
    return jint{0};
  });
}

// Shut-down: stop playback, drop the undo
// copy, write the practice parts back to their files, drop the bases without
// saving them, then write the preferences. A file that cannot be written is
// left as it was and the user is told, since this is the only time these
// files are written. The practice parts are written here rather than at
// library unload, when the host's threads may still be running. The
// selection names objects of the bases, so it is cleared before they go.
JNIEXPORT void JNICALL Java_PerformanceManager_Exit(JNIEnv* env, jclass, jint) {
  guarded(env, [&] {
    playbackMgr().release();
    TWCompositionsMgr& compositions = compositionsMgr();
    compositions.clearUndo();
    std::string failure;
    try {
      if (!compositions.savePracticeParts()) failure = compositions.lastCompositionError();
    } catch (const std::exception& error) {
      // The bases and the preferences are still dropped and written.
      failure = error.what();
    }
    if (!failure.empty())
      BroadcastCoreMessage("The practice parts could not be saved (" + failure + "); the files were left as they were.");
    compositions.forgetLibrarySelection();
    componentsMgr().dropBases();
    std::string error;
    if (!preferences().save(workingDirectory(), &error))
      BroadcastCoreMessage(std::string(TWPreferences::kFileName) + " could not be saved (" + error +
                           "); the settings were not written.");
  });
}

}  // extern "C"
