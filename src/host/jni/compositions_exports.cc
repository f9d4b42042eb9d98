// The exports on the composition slots and the rest of the selection:
// opening, saving and clearing compositions, the main composition's dirty
// flag and tempo, the current track and the tempo of the current sequence. Each is a shim over one operation of the
// compositions manager (compose/compositions_mgr.h); slots are checked here
// first, so a refused slot never reaches the manager.

#include <jni.h>

#include <cstdint>

#include "compose/compositions_mgr.h"
#include "host/jni/guard.h"
#include "host/jni/host_arguments.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"

namespace {


jboolean loadComposition(JNIEnv* env, jstring path, jint slot) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostString text(env, path);
    const std::int64_t checked = slotFromHost(slot);
    if (text.isNull() || checked < 0) return jboolean{JNI_FALSE};
    return toHostBool(compositionsMgr().loadComposition(text.str(), checked));
  });
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_PerformanceManager_LoadComposition(JNIEnv* env, jclass, jstring path, jint slot) {
  return loadComposition(env, path, slot);
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_OpenComposition(JNIEnv* env, jclass, jint slot, jstring path) {
  return loadComposition(env, path, slot);
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_SaveComposition(JNIEnv* env, jclass, jint slot) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    const std::int64_t checked = slotFromHost(slot);
    return toHostBool(checked >= 0 && compositionsMgr().saveComposition(checked));
  });
}
// A null path names no file (an empty one means the composition's own).
JNIEXPORT jboolean JNICALL Java_PerformanceManager_SaveCompositionAs(JNIEnv* env, jclass, jint slot, jstring path) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostString text(env, path);
    const std::int64_t checked = slotFromHost(slot);
    if (text.isNull() || checked < 0) return jboolean{JNI_FALSE};
    return toHostBool(compositionsMgr().saveCompositionAs(checked, text.str()));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_ClearComposition(JNIEnv* env, jclass, jint slot) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    const std::int64_t checked = slotFromHost(slot);
    return toHostBool(checked >= 0 && compositionsMgr().clearComposition(checked));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_WasUpdated(JNIEnv* env, jclass, jint) {
  return guarded(env, jboolean{JNI_FALSE}, [] { return toHostBool(compositionsMgr().wasUpdated()); });
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_CheckUpdatedCompositions(JNIEnv* env, jclass) {
  return guarded(env, jboolean{JNI_FALSE}, [] { return toHostBool(compositionsMgr().wasUpdated()); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetCompositionBPM(JNIEnv* env, jclass) {
  return guarded(env, jint{120}, [] { return jint{compositionsMgr().compositionBPM()}; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetCompositionBPM(JNIEnv* env, jclass, jint bpm) {
  guarded(env, [&] { compositionsMgr().setCompositionBPM(bpm); });
}

// Stored as given: the track operations check the index when they use it.
JNIEXPORT void JNICALL Java_PerformanceManager_SetCurrentTrack(JNIEnv* env, jclass, jint track) {
  guarded(env, [&] { compositionsMgr().setCurrentTrack(track); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetCurrentBPM(JNIEnv* env, jclass) {
  return guarded(env, jint{120}, [] { return jint{compositionsMgr().currentBPM()}; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetCurrentBPM(JNIEnv* env, jclass, jint bpm) {
  guarded(env, [&] { compositionsMgr().setCurrentBPM(bpm); });
}

}  // extern "C"
