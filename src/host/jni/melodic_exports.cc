// The exports of glides (meend) on the cells of the current item. Each is a
// shim over one compositions manager method; a negative cell index is past
// every sequence's end and answers the neutral value.

#include <jni.h>

#include "compose/compositions_mgr.h"
#include "host/jni/guard.h"
#include "host/jni/host_arguments.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"

extern "C" {

// The host's X, Y and Depth are the interval, the span and the extra value.
JNIEXPORT void JNICALL Java_PerformanceManager_SetMeend(JNIEnv* env, jclass, jint cell, jint interval, jint span,
                                                        jint playNext, jint function, jint depth) {
  guarded(env, [&] {
    compositionsMgr().setMeend(cellIndexFromHost(cell), interval, span, playNext != 0, function, depth);
  });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetMeendX(JNIEnv* env, jclass, jint cell) {
  return guarded(env, jint{0}, [&] { return jint{compositionsMgr().meendInterval(cellIndexFromHost(cell))}; });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetMeendY(JNIEnv* env, jclass, jint cell) {
  return guarded(env, jint{0}, [&] { return jint{compositionsMgr().meendSpan(cellIndexFromHost(cell))}; });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_GetMeendPlayNext(JNIEnv* env, jclass, jint cell) {
  return guarded(env, jboolean{JNI_FALSE},
                 [&] { return toHostBool(compositionsMgr().meendPlayNext(cellIndexFromHost(cell))); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetMeendFunction(JNIEnv* env, jclass, jint cell) {
  return guarded(env, jint{0}, [&] { return jint{compositionsMgr().meendFunction(cellIndexFromHost(cell))}; });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetMeendDepth(JNIEnv* env, jclass, jint cell) {
  return guarded(env, jint{0}, [&] { return jint{compositionsMgr().meendExtra(cellIndexFromHost(cell))}; });
}

}  // extern "C"
