// The exports on bases: opening, saving and choosing bases, their lists for
// the host, and the instruments behind them. Each is a shim over one
// operation of the bases manager (library/components_mgr.h) or, where the
// selection takes part, of the compositions manager (compose/compositions_mgr.h).

#include <jni.h>

#include "compose/compositions_mgr.h"
#include "host/jni/guard.h"
#include "host/jni/host_arguments.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "perform/playback_mgr.h"
#include "settings/preferences.h"
#include "library/components_mgr.h"
#include "library/names_list.h"
#include "library/swar_manager.h"
#include "instruments/instrument.h"

namespace {

// A base list for the host.
jstring baseList(JNIEnv* env, TWBaseKind kind, bool all) {
  // The list is both built and converted inside the guarded body, so the callers below need no
  // guard of their own.
  return guardedText(env, [&] { return ToHostString(env, componentsMgr().listBases(kind, all)); });
}

// Shared by LoadBase and ImportV2Base, which differ only in the format they pass. A null path
// answers false before the manager is asked.
jboolean openBase(JNIEnv* env, jstring path, TWBaseFormat format) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostString text(env, path);
    // Each return in this lambda must have the same type for the result to be deduced. A bare
    // JNI_FALSE is an int and would not compile beside the jboolean of the last line.
    if (text.isNull()) return jboolean{JNI_FALSE};
    return toHostBool(compositionsMgr().openBase(text.str(), format));
  });
}

}  // namespace

extern "C" {

// Bases are loaded at start-up (InitNudra); these remain for the host's sake.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_LoadComponents(JNIEnv* env, jclass) {
  // Answers true without asking a manager, so the result says nothing about which bases are
  // loaded.
  return guarded(env, jboolean{JNI_FALSE}, [] { return jboolean{JNI_TRUE}; });
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_LoadUserComponents(JNIEnv* env, jclass) {
  return guarded(env, jboolean{JNI_FALSE}, [] { return jboolean{JNI_TRUE}; });
}
// A placeholder the host does not rely on.
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetBases(JNIEnv* env, jclass) {
  // The text is fixed and does not depend on the loaded bases.
  return guardedText(env, [&] { return ToHostString(env, "Bases"); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_LoadBase(JNIEnv* env, jclass, jstring path) {
  return openBase(env, path, TWBaseFormat::componentFile);
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_ImportV2Base(JNIEnv* env, jclass, jstring path) {
  return openBase(env, path, TWBaseFormat::legacyLibrary);
}

// The performance may highlight an item of the base being left.
JNIEXPORT void JNICALL Java_PerformanceManager_SetCurrentBase(JNIEnv* env, jclass, jstring alias) {
  guarded(env, [&] {
    // Playback is released before the base changes, and also when the alias turns out to be null;
    // in that case the current base stays as it was.
    playbackMgr().release();
    HostString name(env, alias);
    if (!name.isNull()) compositionsMgr().chooseBase(RWCString(name.str()));
  });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetCurrentBase(JNIEnv* env, jclass) {
  return guardedText(env, [&] { return ToHostString(env, compositionsMgr().currentBaseName().view()); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_SaveCurrentBase(JNIEnv* env, jclass) {
  // Saving the current base goes through the compositions manager, which knows the selection;
  // saving all of them needs no selection and goes straight to the bases manager.
  return guarded(env, jboolean{JNI_FALSE}, [] { return toHostBool(compositionsMgr().saveCurrentBase()); });
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_SaveAllBases(JNIEnv* env, jclass) {
  return guarded(env, jboolean{JNI_FALSE}, [] { return toHostBool(componentsMgr().saveAll()); });
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_SaveAllComponents(JNIEnv* env, jclass) {
  // The same call as in SaveAllBases, so a change to one export normally belongs in the other too.
  return guarded(env, jboolean{JNI_FALSE}, [] { return toHostBool(componentsMgr().saveAll()); });
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_CheckUpdatedBases(JNIEnv* env, jclass) {
  // Only asks whether something is unsaved; nothing is written.
  return guarded(env, jboolean{JNI_FALSE}, [] { return toHostBool(componentsMgr().anyDirty()); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_IsRhythmicBase(JNIEnv* env, jclass, jstring instrument) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    TWInstrument* base = instrumentFromHost(env, instrument);
    // False covers two cases: the instrument is not rhythmic, or the host's text names no
    // instrument. The null test has to come first.
    return toHostBool(base != nullptr && base->isRhythmic());
  });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetCurrentBaseTradition(JNIEnv* env, jclass) {
  // The guard is given 1 here, not 0 as for the instrument count. The braces around the result
  // refuse a narrowing conversion at compile time.
  return guarded(env, jint{1}, [] { return jint{compositionsMgr().currentBaseTradition()}; });
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_GetCurrentBaseDirtyFlag(JNIEnv* env, jclass) {
  return guarded(env, jboolean{JNI_FALSE}, [] { return toHostBool(compositionsMgr().currentBaseDirtyFlag()); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetCurrentBaseDirtyFlag(JNIEnv* env, jclass, jboolean dirty) {
  guarded(env, [&] { compositionsMgr().setCurrentBaseDirtyFlag(fromHostBool(dirty)); });
}

// The practice number does not change the lists.
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetRhythmicInstruments(JNIEnv* env, jclass, jint) {
  // The trailing jint is left unnamed because it is unused, but it must stay in the signature,
  // which has to match the Java declaration.
  return baseList(env, TWBaseKind::rhythmic, false);
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetMelodicInstruments(JNIEnv* env, jclass, jint) {
  return baseList(env, TWBaseKind::melodic, false);
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAllInstruments(JNIEnv* env, jclass) {
  // The one list asked for with `all` set to true; the rhythmic and melodic lists pass false.
  return baseList(env, TWBaseKind::all, true);
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetPossibleTrackInstruments(JNIEnv* env, jclass) {
  return guardedText(env, [&] { return ToHostString(env, componentsMgr().trackInstrumentNames()); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetInstrumentsCount(JNIEnv* env, jclass) {
  // An explicit cast, because braces would reject a count type that may not fit a jint.
  return guarded(env, jint{0}, [] { return static_cast<jint>(componentsMgr().baseCount()); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetInstrument(JNIEnv* env, jclass, jstring base) {
  return guarded(env, jstring{nullptr}, [&] {
    HostString name(env, base);
    if (name.isNull()) return jstring{nullptr};
    // Looks the base up by name and returns a handle. A null name gives null without a search.
    return toHostHandle(env, componentsMgr().findBase(RWCString(name.str())));
  });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetCurrentInstrument(JNIEnv* env, jclass) {
  return guarded(env, jstring{nullptr}, [&] { return toHostHandle(env, compositionsMgr().currentInstrument()); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetCurrentInstrumentIndex(JNIEnv* env, jclass) {
  // The guard's value is -1 because 0 could be a real index.
  return guarded(env, jint{-1}, [] { return jint{compositionsMgr().currentInstrumentIndex()}; });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAllAvailableStrokes(JNIEnv* env, jclass, jstring instrument) {
  return guardedText(env, [&] {
    TWInstrument* base = instrumentFromHost(env, instrument);
    // No instrument gives an empty list, not a null string.
    if (base == nullptr) return ToHostString(env, "");
    // The braces matter: with round brackets this line would declare a function taking a
    // std::string instead of creating the separator.
    RWCString separator{std::string(kNamesSeparator)};
    return ToHostString(env, base->availableSounds(swarManager(), separator).view());
  });
}

}  // extern "C"
