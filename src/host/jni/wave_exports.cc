// The exports of wave files and their size estimates. Each is a shim over one
// operation of the wave exporter (perform/wave_export.h); the wave exports
// block the calling thread until the converter has ended (or been ended).

#include <jni.h>

#include "host/core.h"
#include "host/jni/guard.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "perform/wave_export.h"

extern "C" {

// A null path names no file.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_SaveAsWave(JNIEnv* env, jclass, jint flag, jstring path) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostString text(env, path);
    if (text.isNull()) return jboolean{JNI_FALSE};
    return toHostBool(core().waveExporter().saveAsWave(flag, text.str()));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_SaveItemAsWave(JNIEnv* env, jclass, jstring path) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostString text(env, path);
    if (text.isNull()) return jboolean{JNI_FALSE};
    return toHostBool(core().waveExporter().saveItemAsWave(text.str()));
  });
}

// A slot outside 0..3 names no composition: 0.
JNIEXPORT jint JNICALL Java_PerformanceManager_WaveFileSize__I(JNIEnv* env, jclass, jint slot) {
  return guarded(env, jint{0}, [&] { return jint{core().waveExporter().waveFileSize(slot)}; });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_WaveFileSize__(JNIEnv* env, jclass) {
  return guarded(env, jint{0}, [] { return jint{core().waveExporter().itemWaveFileSize()}; });
}

}  // extern "C"
