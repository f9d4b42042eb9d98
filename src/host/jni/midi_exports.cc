// The exports of MIDI files and of the practice parts' timing settings.
// Each is a shim over one operation of the MIDI exporter
// (perform/midi_export.h) or the practice timing (perform/practice_timing.h).

#include <jni.h>

#include "host/jni/guard.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "perform/midi_export.h"
#include "perform/practice_timing.h"

extern "C" {

// A null path names no file.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_SaveAsMidi(JNIEnv* env, jclass, jint flag, jstring path) {
  // Both returns in the lambda are spelled as jboolean because its result type is deduced:
  // JNI_FALSE is a plain integer macro and would not agree with the type toHostBool gives.
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostString text(env, path);
    // The test comes before str() is read, so a null path answers false without reaching the
    // exporter.
    if (text.isNull()) return jboolean{JNI_FALSE};
    return toHostBool(midiExporter().saveAsMidi(flag, text.str()));
  });
}

// The item variant takes no flag. It follows the same null rule as SaveAsMidi and answers false
// then too, so the host cannot tell a null path from a save the exporter reports as failed.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_SaveItemAsMidi(JNIEnv* env, jclass, jstring path) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostString text(env, path);
    if (text.isNull()) return jboolean{JNI_FALSE};
    return toHostBool(midiExporter().saveItemAsMidi(text.str()));
  });
}

// The host overloads this method, so JNI adds the argument signature to the symbol: "__I" for one
// int, "__" for none. The int is ignored and both forms call the same static function, without an
// exporter object.
JNIEXPORT jint JNICALL Java_PerformanceManager_MidiFileSize__I(JNIEnv* env, jclass, jint) {
  return guarded(env, jint{0}, [] { return jint{TWMidiExporter::midiFileSize()}; });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_MidiFileSize__(JNIEnv* env, jclass) {
  return guarded(env, jint{0}, [] { return jint{TWMidiExporter::midiFileSize()}; });
}

// The practice number goes on as the host gave it, here and in the exports below; nothing is
// checked or shifted in between. The braces in jint{...} make the compiler reject a getter whose
// type would have to be narrowed.
JNIEXPORT jint JNICALL Java_PerformanceManager_GetDuration(JNIEnv* env, jclass, jint practice) {
  return guarded(env, jint{0}, [&] { return jint{practiceTiming().duration(practice)}; });
}
// Setters return nothing, so a host that wants to know which value was kept has to call the
// matching getter afterwards.
JNIEXPORT void JNICALL Java_PerformanceManager_SetDuration(JNIEnv* env, jclass, jint practice, jint preset) {
  guarded(env, [&] { practiceTiming().setDuration(practice, preset); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetIncreaseBy(JNIEnv* env, jclass, jint practice) {
  return guarded(env, jint{0}, [&] { return jint{practiceTiming().increaseBy(practice)}; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetIncreaseBy(JNIEnv* env, jclass, jint practice, jint value) {
  guarded(env, [&] { practiceTiming().setIncreaseBy(practice, value); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetAvartans(JNIEnv* env, jclass, jint practice) {
  return guarded(env, jint{0}, [&] { return jint{practiceTiming().avartans(practice)}; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetAvartans(JNIEnv* env, jclass, jint practice, jint value) {
  guarded(env, [&] { practiceTiming().setAvartans(practice, value); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetTempo(JNIEnv* env, jclass, jint practice) {
  return guarded(env, jint{0}, [&] { return jint{practiceTiming().tempo(practice)}; });
}
// Like SetDuration, this passes a preset where SetIncreaseBy and SetAvartans pass a value, so the
// number must not be treated here as the tempo itself.
JNIEXPORT void JNICALL Java_PerformanceManager_SetTempo(JNIEnv* env, jclass, jint practice, jint preset) {
  guarded(env, [&] { practiceTiming().setTempo(practice, preset); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetDeltaTempo(JNIEnv* env, jclass, jint practice) {
  return guarded(env, jint{0}, [&] { return jint{practiceTiming().deltaTempo(practice)}; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetDeltaTempo(JNIEnv* env, jclass, jint practice, jint delta) {
  guarded(env, [&] { practiceTiming().setDeltaTempo(practice, delta); });
}

}  // extern "C"
