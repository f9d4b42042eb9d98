// Natives of the JVM test class PlaybackProbe: what the performance being
// played looks like from inside the core (its mute mask, whether it plays),
// which no export tells the host.

#include <jni.h>

#include "host/jni/guard.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "perform/playback_mgr.h"

extern "C" {

// The mask of channels the prepared performance mutes; -1 without one.
JNIEXPORT jint JNICALL Java_PlaybackProbe_muteMask(JNIEnv* env, jclass) {
  return guarded(env, jint{-1}, [] {
    CVelaPlayerController* controller = playbackMgr().controller();
    return controller != nullptr ? jint{controller->muteMask()} : jint{-1};
  });
}

JNIEXPORT jboolean JNICALL Java_PlaybackProbe_isPlaying(JNIEnv* env, jclass) {
  return guarded(env, jboolean{JNI_FALSE}, [] { return toHostBool(playbackMgr().isPlaying()); });
}

// Why the prepared performance plays nothing; "" when it plays.
JNIEXPORT jstring JNICALL Java_PlaybackProbe_failure(JNIEnv* env, jclass) {
  return guardedText(env, [env] {
    CVelaPlayerController* controller = playbackMgr().controller();
    return ToHostString(env, controller != nullptr ? controller->failure() : std::string("no performance"));
  });
}

}  // extern "C"
