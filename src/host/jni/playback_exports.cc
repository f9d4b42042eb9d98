// The playback exports: playing a composition slot or the current item, the
// transport (pause, stop, rewind, position), channel muting, and the
// operations the host keeps calling that have no effect. Each is a shim over
// one operation of the playback manager (perform/playback_mgr.h).

#include <jni.h>

#include "host/jni/guard.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "perform/playback_mgr.h"

extern "C" {

JNIEXPORT void JNICALL Java_PerformanceManager_Play(JNIEnv* env, jclass, jint slot, jint repeat) {
  guarded(env, [&] { playbackMgr().playSlot(slot, repeat); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_PlayCurrentItem(JNIEnv* env, jclass, jint repetitions, jint startCell) {
  guarded(env, [&] { playbackMgr().playCurrentItem(repetitions, startCell); });
}

JNIEXPORT void JNICALL Java_PerformanceManager_PausePlayback(JNIEnv* env, jclass) {
  guarded(env, [] { playbackMgr().pausePlayback(); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_ResumePlayback(JNIEnv* env, jclass) {
  guarded(env, [] {});
}
JNIEXPORT void JNICALL Java_PerformanceManager_StopPlayback(JNIEnv* env, jclass) {
  guarded(env, [] { playbackMgr().stopPlayback(); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_StopAllPlayback(JNIEnv* env, jclass) {
  guarded(env, [] { playbackMgr().stopAllPlayback(); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_RewindPlayback(JNIEnv* env, jclass) {
  guarded(env, [] { playbackMgr().rewindPlayback(); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetCurrentPlayPosition(JNIEnv* env, jclass) {
  return guarded(env, jint{0}, [] { return jint{playbackMgr().currentPlayPosition()}; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetCurrentPlayPosition(JNIEnv* env, jclass, jint position) {
  guarded(env, [&] { playbackMgr().setCurrentPlayPosition(position); });
}

// Channels are 1 to 16 here; other numbers are refused.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_GetMutedChannel(JNIEnv* env, jclass, jint channel) {
  return guarded(env, jboolean{JNI_FALSE}, [&] { return toHostBool(playbackMgr().mutedChannel(channel)); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetMutedChannel(JNIEnv* env, jclass, jint channel, jboolean on) {
  guarded(env, [&] { playbackMgr().setMutedChannel(channel, fromHostBool(on)); });
}

// Scales are not played; the notes are read and let go.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_PlayScale(JNIEnv* env, jclass, jintArray notes) {
  return guarded(env, jboolean{JNI_TRUE}, [&] {
    const HostIntArray read(env, notes);
    return jboolean{JNI_TRUE};
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_GetReciteMode(JNIEnv* env, jclass, jint) {
  return guarded(env, jboolean{JNI_FALSE}, [] { return jboolean{JNI_FALSE}; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetReciteMode(JNIEnv* env, jclass, jint, jboolean) {
  guarded(env, [] {});
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_GetReciteModeMelodic(JNIEnv* env, jclass, jint) {
  return guarded(env, jboolean{JNI_FALSE}, [] { return jboolean{JNI_FALSE}; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetReciteModeMelodic(JNIEnv* env, jclass, jint, jboolean) {
  guarded(env, [] {});
}

}  // extern "C"
