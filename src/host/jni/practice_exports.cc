// The exports of the practice parts' tracks: playing and stopping each of
// the rhythm, melody and drone tracks, and what they play (instrument,
// cycle, raga, tune, Sa, the drone's pattern, speed and first string, volumes).
// Each is a shim over one operation of the playback manager
// (perform/playback_mgr.h); p is the practice number.

#include <jni.h>

#include "host/jni/guard.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "perform/playback_mgr.h"

namespace {

// These numbers are the track argument of the playback manager's practice calls. Playing,
// stopping, naming and choosing an instrument must all use the same number for a track, or the
// host would start one track and change another.
constexpr int kRhythm = 0, kMelody = 1, kDrone = 2;

// Shared body of the three play exports. False comes back both when the playback manager answers
// false and as the guard's fallback, so the host sees the two cases alike.
jboolean playTrack(JNIEnv* env, jint part, int track) {
  return guarded(env, jboolean{JNI_FALSE}, [&] { return toHostBool(playbackMgr().playPracticeTrack(part, track)); });
}
// The counterpart of playTrack with the same answers; the track number has to match the one the
// track was started with.
jboolean stopTrack(JNIEnv* env, jint part, int track) {
  return guarded(env, jboolean{JNI_FALSE}, [&] { return toHostBool(playbackMgr().stopPracticeTrack(part, track)); });
}

// Turns a library string into a Java string through its view. It has no guard of its own, so
// callers run it inside guardedText, which also covers the call that fetches the value.
jstring text(JNIEnv* env, const RWCString& value) { return ToHostString(env, value.view()); }

// A null host string names nothing: the setter does nothing.
template <class F>
void withText(JNIEnv* env, jstring value, F&& use) {
  // The callback runs inside this guard and before withText returns. Setters therefore need no
  // guard of their own and may capture the practice number by reference.
  guarded(env, [&] {
    HostString name(env, value);
    // Null is the single case filtered out here; any other text is converted to RWCString and
    // handed on, and whether it names something known is for the playback manager to decide.
    if (!name.isNull()) use(RWCString(name.str()));
  });
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- tracks

JNIEXPORT jboolean JNICALL Java_PerformanceManager_PlayRhythmic(JNIEnv* env, jclass, jint p) {
  // The practice number passes through and the track is fixed by the export: PlayRhythmic with p =
  // 2 becomes playPracticeTrack(2, 0).
  return playTrack(env, p, kRhythm);
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_PlayMelodic(JNIEnv* env, jclass, jint p) {
  return playTrack(env, p, kMelody);
}
// The host says tanpura where this code says drone; both mean track 2.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_PlayTanpura(JNIEnv* env, jclass, jint p) {
  return playTrack(env, p, kDrone);
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_StopRhythmic(JNIEnv* env, jclass, jint p) {
  return stopTrack(env, p, kRhythm);
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_StopMelodic(JNIEnv* env, jclass, jint p) {
  return stopTrack(env, p, kMelody);
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_StopTanpura(JNIEnv* env, jclass, jint p) {
  return stopTrack(env, p, kDrone);
}

// ---------------------------------------------------------------- instruments, cycles and tunes

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetRhythmicInstrument(JNIEnv* env, jclass, jint p) {
  // The instrument is read with practiceTrackName but written with setPracticeInstrument. The two
  // exports stay a pair through the shared track constant, so change it in both or in neither.
  return guardedText(env, [&] { return text(env, playbackMgr().practiceTrackName(p, kRhythm)); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetRhythmicInstrument(JNIEnv* env, jclass, jint p, jstring name) {
  withText(env, name, [&](const RWCString& value) { playbackMgr().setPracticeInstrument(p, kRhythm, value); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetMelodicInstrument(JNIEnv* env, jclass, jint p) {
  return guardedText(env, [&] { return text(env, playbackMgr().practiceTrackName(p, kMelody)); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetMelodicInstrument(JNIEnv* env, jclass, jint p, jstring name) {
  withText(env, name, [&](const RWCString& value) { playbackMgr().setPracticeInstrument(p, kMelody, value); });
}

// This asks for the cycles on offer, while GetRhythmicCycle below asks for the one in use. The
// list goes straight to ToHostString, whereas a single name is an RWCString and goes through
// text().
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetRhythmicCycles(JNIEnv* env, jclass, jint p) {
  return guardedText(env, [&] { return ToHostString(env, playbackMgr().rhythmicCycles(p)); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetRhythmicCycle(JNIEnv* env, jclass, jint p) {
  return guardedText(env, [&] { return text(env, playbackMgr().rhythmicCycle(p)); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetRhythmicCycle(JNIEnv* env, jclass, jint p, jstring name) {
  withText(env, name, [&](const RWCString& value) { playbackMgr().setRhythmicCycle(p, value); });
}

// Ragas follow the pattern of the cycles: the list here, then the current one and its setter, all
// keyed by the practice number.
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetRagas(JNIEnv* env, jclass, jint p) {
  return guardedText(env, [&] { return ToHostString(env, playbackMgr().ragas(p)); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetRaga(JNIEnv* env, jclass, jint p) {
  return guardedText(env, [&] { return text(env, playbackMgr().raga(p)); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetRaga(JNIEnv* env, jclass, jint p, jstring name) {
  withText(env, name, [&](const RWCString& value) { playbackMgr().setRaga(p, value); });
}

// The raga comes from the host and is not looked up from the practice part, so the host can list
// the tunes of a raga without first setting it.
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetTunes(JNIEnv* env, jclass, jint p, jstring raga) {
  return guardedText(env, [&] {
    HostString name(env, raga);
    // A null raga gives an empty Java string, not a null reference, and the playback manager is
    // not asked. withText cannot serve here because it returns nothing.
    if (name.isNull()) return ToHostString(env, "");
    return ToHostString(env, playbackMgr().tunes(p, RWCString(name.str())));
  });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetTune(JNIEnv* env, jclass, jint p) {
  return guardedText(env, [&] { return text(env, playbackMgr().tune(p)); });
}
// Only the tune's name is passed, without a raga, unlike GetTunes, which needs both the practice
// number and a raga.
JNIEXPORT void JNICALL Java_PerformanceManager_SetTune(JNIEnv* env, jclass, jint p, jstring name) {
  withText(env, name, [&](const RWCString& value) { playbackMgr().setTune(p, value); });
}

// ---------------------------------------------------------------- Sa, volumes and the drone

JNIEXPORT jint JNICALL Java_PerformanceManager_GetSa(JNIEnv* env, jclass, jint p) {
  return guarded(env, jint{0}, [&] { return jint{playbackMgr().practiceSa(p)}; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetSa(JNIEnv* env, jclass, jint p, jint sa) {
  guarded(env, [&] { playbackMgr().setPracticeSa(p, sa); });
}

// The fallback is -1, where GetSa uses 0, so a call that fails does not read as a volume of zero.
// The track number is the host's own and reaches the playback manager unconverted.
JNIEXPORT jint JNICALL Java_PerformanceManager_GetPracticePartVolume(JNIEnv* env, jclass, jint p, jint track) {
  return guarded(env, jint{-1}, [&] { return jint{playbackMgr().practiceVolume(p, track)}; });
}
// Neither the track nor the volume is limited to a range here; both go on as given.
JNIEXPORT void JNICALL Java_PerformanceManager_SetPracticePartVolume(JNIEnv* env, jclass, jint p, jint track,
                                                                      jint volume) {
  guarded(env, [&] { playbackMgr().setPracticeVolume(p, track, volume); });
}

// The fallback is -1 here and in GetFirstTanpuraString, which keeps a failed call apart from
// position or pattern 0; GetTanpuraSpeed falls back to 0 instead.
JNIEXPORT jint JNICALL Java_PerformanceManager_GetTanpuraSequence(JNIEnv* env, jclass, jint p) {
  return guarded(env, jint{-1}, [&] { return jint{playbackMgr().tanpuraSequence(p)}; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetTanpuraSequence(JNIEnv* env, jclass, jint p, jint n) {
  guarded(env, [&] { playbackMgr().setTanpuraSequence(p, n); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetTanpuraSpeed(JNIEnv* env, jclass, jint p) {
  return guarded(env, jint{0}, [&] { return jint{playbackMgr().tanpuraSpeed(p)}; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetTanpuraSpeed(JNIEnv* env, jclass, jint p, jint speed) {
  guarded(env, [&] { playbackMgr().setTanpuraSpeed(p, speed); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetFirstTanpuraString(JNIEnv* env, jclass, jint p) {
  return guarded(env, jint{-1}, [&] { return jint{playbackMgr().firstTanpuraString(p)}; });
}
// The position is passed on without an offset, so setter and getter use the same numbering as the
// playback manager.
JNIEXPORT void JNICALL Java_PerformanceManager_SetFirstTanpuraString(JNIEnv* env, jclass, jint p, jint position) {
  guarded(env, [&] { playbackMgr().setFirstTanpuraString(p, position); });
}

}  // extern "C"
