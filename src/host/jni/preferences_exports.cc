// The preference exports and the fixed view metrics. Each is a shim over one
// field or operation of the preferences object (host/preferences.h).

#include <jni.h>

#include "compose/compositions_mgr.h"
#include "host/jni/guard.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "perform/playback_mgr.h"
#include "library/names_list.h"
#include "settings/preferences.h"
#include "views/view_metrics.h"

namespace {

// The shims differ only in the field they reach; these keep each one a line.
template <class F>
jint intResult(JNIEnv* env, F&& read) {
  // The preferences object is fetched inside the guarded lambda, so a failure in reaching it is
  // handled like a failure in the read itself. The host then gets 0, which it cannot tell from a
  // setting whose value is 0.
  return guarded(env, jint{0}, [&] { return jint{read(preferences())}; });
}

// As intResult, but the value read passes through toHostBool, so the callback can return a plain
// C++ bool. The fallback is false.
template <class F>
jboolean boolResult(JNIEnv* env, F&& read) {
  return guarded(env, jboolean{JNI_FALSE}, [&] { return toHostBool(read(preferences())); });
}

// The callback has to return something with a view(). The view is turned into a Java string within
// the same expression, so it is not kept past the point where a later setter could replace the
// text.
template <class F>
jstring textResult(JNIEnv* env, F&& read) {
  return guardedText(env, [&] { return ToHostString(env, read(preferences()).view()); });
}

// The callback gets the live preferences object and alters it in memory. The file is not written
// here; that happens in Exit, so a change is lost if the host ends without calling it.
template <class F>
void change(JNIEnv* env, F&& write) {
  guarded(env, [&] { write(preferences()); });
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- settings

// The next performance is built with the quality set, so the prepared one
// goes first.
JNIEXPORT jint JNICALL Java_PerformanceManager_GetPlaybackQuality(JNIEnv* env, jclass) {
  return intResult(env, [](TWPreferences& p) { return p.playbackQuality; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetPlaybackQuality(JNIEnv* env, jclass, jint value) {
  change(env, [&](TWPreferences& p) {
    // The release comes before the assignment. If it throws, the quality keeps its old value and
    // still matches the performance already prepared.
    playbackMgr().release();
    p.playbackQuality = value;
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_GetIndianTerminology(JNIEnv* env, jclass) {
  return boolResult(env, [](TWPreferences& p) { return p.indianTerminology; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetIndianTerminology(JNIEnv* env, jclass, jboolean value) {
  // A jboolean is an unsigned byte, so it is converted explicitly before it is stored in the bool
  // setting; the other boolean setters do the same.
  change(env, [&](TWPreferences& p) { p.indianTerminology = fromHostBool(value); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetTerminology(JNIEnv* env, jclass) {
  // Terminology is reached through methods, not as a field like its neighbours, so any rule the
  // preferences object keeps for it stays in one place. The strokes script and the Indian font
  // work the same way.
  return intResult(env, [](TWPreferences& p) { return p.terminology(); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetTerminology(JNIEnv* env, jclass, jint value) {
  change(env, [&](TWPreferences& p) { p.setTerminology(value); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_GetRomanScript(JNIEnv* env, jclass) {
  return boolResult(env, [](TWPreferences& p) { return p.romanScript; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetRomanScript(JNIEnv* env, jclass, jboolean value) {
  change(env, [&](TWPreferences& p) { p.romanScript = fromHostBool(value); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetStrokesScript(JNIEnv* env, jclass) {
  return intResult(env, [](TWPreferences& p) { return p.strokesScript(); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetStrokesScript(JNIEnv* env, jclass, jint value) {
  // The number is handed to the preferences object unchanged; this shim does not decide which
  // scripts exist.
  change(env, [&](TWPreferences& p) { p.setStrokesScript(value); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_GetAngloSaxonNotation(JNIEnv* env, jclass) {
  return boolResult(env, [](TWPreferences& p) { return p.angloSaxonNotation; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetAngloSaxonNotation(JNIEnv* env, jclass, jboolean value) {
  change(env, [&](TWPreferences& p) { p.angloSaxonNotation = fromHostBool(value); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_GetHindusthaniNotation(JNIEnv* env, jclass) {
  return boolResult(env, [](TWPreferences& p) { return p.hindusthaniNotation; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetHindusthaniNotation(JNIEnv* env, jclass, jboolean value) {
  change(env, [&](TWPreferences& p) { p.hindusthaniNotation = fromHostBool(value); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_GetUseAlternateChannels(JNIEnv* env, jclass) {
  return boolResult(env, [](TWPreferences& p) { return p.useAlternateChannels; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetUseAlternateChannels(JNIEnv* env, jclass, jboolean value) {
  change(env, [&](TWPreferences& p) { p.useAlternateChannels = fromHostBool(value); });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetIndianFont(JNIEnv* env, jclass) {
  // The return type is written out so that the lambda hands back a reference. With a deduced type
  // it would return a copy of the string, made only to be read once.
  return textResult(env, [](TWPreferences& p) -> const RWCString& { return p.indianFont(); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetIndianFont(JNIEnv* env, jclass, jstring name) {
  // The HostString is a temporary that lives until the end of the full expression, so the text it
  // holds is still there while setIndianFont runs.
  change(env, [&](TWPreferences& p) { p.setIndianFont(HostString(env, name).str()); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetIndianFontSize(JNIEnv* env, jclass) {
  return intResult(env, [](TWPreferences& p) { return p.indianFontSize(); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetIndianFontSize(JNIEnv* env, jclass, jint size) {
  change(env, [&](TWPreferences& p) { p.setIndianFontSize(size); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetDefaultSa(JNIEnv* env, jclass) {
  return intResult(env, [](TWPreferences& p) { return p.defaultSa; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetDefaultSa(JNIEnv* env, jclass, jint value) {
  // Assigned directly to the field, with no range applied on the way. The pitch, velocity and
  // volume setters below do the same, so what the host sends is what the getters return and what
  // Exit saves.
  change(env, [&](TWPreferences& p) { p.defaultSa = value; });
}

// The host spells the getter so.
JNIEXPORT jint JNICALL Java_PerformanceManager_GetPitchAdjustement(JNIEnv* env, jclass) {
  return intResult(env, [](TWPreferences& p) { return p.pitchAdjustment; });
}
// Getter and setter reach the same field although their names are spelled differently. JNI finds a
// native method by its exact symbol, so correcting one spelling here alone would leave the host's
// method unbound.
JNIEXPORT void JNICALL Java_PerformanceManager_SetPitchAdjustment(JNIEnv* env, jclass, jint value) {
  change(env, [&](TWPreferences& p) { p.pitchAdjustment = value; });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetBaseVelocity(JNIEnv* env, jclass) {
  return intResult(env, [](TWPreferences& p) { return p.baseVelocity; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetBaseVelocity(JNIEnv* env, jclass, jint value) {
  change(env, [&](TWPreferences& p) { p.baseVelocity = value; });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetDefaultVolume(JNIEnv* env, jclass) {
  return intResult(env, [](TWPreferences& p) { return p.defaultVolume; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetDefaultVolume(JNIEnv* env, jclass, jint value) {
  change(env, [&](TWPreferences& p) { p.defaultVolume = value; });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAudioDevice(JNIEnv* env, jclass) {
  return textResult(env, [](TWPreferences& p) -> const RWCString& { return p.audioDevice; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetAudioDevice(JNIEnv* env, jclass, jstring name) {
  // The cast to a reference selects RWCString's own assignment and works on the field itself, not
  // on a copy. SetAutoLoadBases uses the same form for its field.
  change(env, [&](TWPreferences& p) { static_cast<RWCString&>(p.audioDevice) = HostString(env, name).str(); });
}

// Takes effect at the next start.
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAutoLoadBases(JNIEnv* env, jclass) {
  return textResult(env, [](TWPreferences& p) -> const RWCString& { return p.autoLoadBases; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetAutoLoadBases(JNIEnv* env, jclass, jstring list) {
  // The list is stored as one piece of text; it is neither split nor checked here, so a wrong
  // entry is not reported to the host by this call.
  change(env, [&](TWPreferences& p) { static_cast<RWCString&>(p.autoLoadBases) = HostString(env, list).str(); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetExportNrOfLoops(JNIEnv* env, jclass) {
  return intResult(env, [](TWPreferences& p) { return p.exportNrOfLoops; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetExportNrOfLoops(JNIEnv* env, jclass, jint value) {
  // The export settings are stored and nothing more: unlike SetPlaybackQuality, this does not
  // release the prepared performance.
  change(env, [&](TWPreferences& p) { p.exportNrOfLoops = value; });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetExportPatchType(JNIEnv* env, jclass) {
  return intResult(env, [](TWPreferences& p) { return p.exportPatchType; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetExportPatchType(JNIEnv* env, jclass, jint value) {
  change(env, [&](TWPreferences& p) { p.exportPatchType = value; });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_GetIncludeMIDIHeader(JNIEnv* env, jclass) {
  return boolResult(env, [](TWPreferences& p) { return p.includeMIDIHeader; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetIncludeMIDIHeader(JNIEnv* env, jclass, jboolean value) {
  change(env, [&](TWPreferences& p) { p.includeMIDIHeader = fromHostBool(value); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetPracticeViewWidth(JNIEnv* env, jclass, jint pane) {
  // The lambda captures by reference because it needs the pane number as well as the preferences
  // object; the getters above that read a plain setting capture nothing.
  return intResult(env, [&](TWPreferences& p) { return p.practiceViewWidth(pane); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetPracticeViewWidth(JNIEnv* env, jclass, jint pane, jint width) {
  // The width is kept per pane, so the same pane number must be used to read it back.
  change(env, [&](TWPreferences& p) { p.setPracticeViewWidth(pane, width); });
}

// ---------------------------------------------------------------- texts and directories

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetNamesSeparator(JNIEnv* env, jclass) {
  // The separator is a constant and needs no preferences, so this goes to guardedText directly.
  // GetMIDIPatches joins its names with the same constant, and a host that splits on this answer
  // stays in step if it changes.
  return guardedText(env, [&] { return ToHostString(env, kNamesSeparator); });
}

// The directories have getters but no setters among these exports, so the host can read them here
// but not move them.
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetDefaultBasesPath(JNIEnv* env, jclass) {
  return textResult(env, [](TWPreferences& p) -> const RWCString& { return p.basesDirectory; });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetDefaultCompositionsPath(JNIEnv* env, jclass) {
  return textResult(env, [](TWPreferences& p) -> const RWCString& { return p.compositionsDirectory; });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetDefaultExportPath(JNIEnv* env, jclass) {
  return textResult(env, [](TWPreferences& p) -> const RWCString& { return p.exportDirectory; });
}

// ---------------------------------------------------------------- what the host shows

// Changing the pane, practice part or compose view releases the prepared
// performance: the view it highlights is no longer shown. Nothing is undone
// across a change of pane.
JNIEXPORT jint JNICALL Java_PerformanceManager_SetCurrentPane(JNIEnv* env, jclass, jint pane) {
  // This export both changes and answers, so it uses intResult and not change: the host gets back
  // the pane that was current before the call. On failure it gets 0, which may also be a pane
  // number.
  return intResult(env, [&](TWPreferences& p) {
    playbackMgr().release();
    // The old pane is kept in a local because the undo copy still has to be dropped before
    // returning. With pane 1 current, a call with 2 stores 2, clears the undo and answers 1.
    const jint previous = p.setCurrentPane(pane);
    // This runs even when the host sets the pane that is already current, since the two are not
    // compared; such a call also discards the undo.
    compositionsMgr().clearUndo();
    return previous;
  });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetCurrentPracticePart(JNIEnv* env, jclass, jint part) {
  change(env, [&](TWPreferences& p) {
    // The performance is released before the new part is stored, as in SetCurrentPane, but the
    // undo copy is left alone.
    playbackMgr().release();
    p.currentPracticePart = part;
  });
}
// Same order as for the practice part: release first, then store. The previous view is not
// returned, so a host that wants to go back must remember it.
JNIEXPORT void JNICALL Java_PerformanceManager_SetCurrentComposeView(JNIEnv* env, jclass, jint view) {
  change(env, [&](TWPreferences& p) {
    playbackMgr().release();
    p.currentComposeView = view;
  });
}

// ---------------------------------------------------------------- view metrics

#define VELA_VIEW_METRIC(Name)                                                        \
  JNIEXPORT jint JNICALL Java_PerformanceManager_Get##Name(JNIEnv*, jclass) { \
    return TWViewMetrics::k##Name;                                                    \
  }
// Each use pastes its name into both the export and the constant: BackgroundColor defines
// Java_PerformanceManager_GetBackgroundColor, which returns TWViewMetrics::kBackgroundColor. A
// name without a matching constant fails to compile. The bodies return a constant and touch no
// singleton, so they need no guard and do not depend on InitNudra having run.
VELA_VIEW_METRIC(BackgroundColor)
VELA_VIEW_METRIC(SVNrOfNotes)
VELA_VIEW_METRIC(SVBeatWidth)
VELA_VIEW_METRIC(SVLineHeight)
VELA_VIEW_METRIC(SVLeftMargin)
VELA_VIEW_METRIC(SVTopMargin)
VELA_VIEW_METRIC(SVGapBetweenScores)
VELA_VIEW_METRIC(PRVNrOfKeys)
VELA_VIEW_METRIC(PRVBeatWidth)
VELA_VIEW_METRIC(PRVLeftMargin)
VELA_VIEW_METRIC(PRVTopMargin)
VELA_VIEW_METRIC(PRVLineHeight)
VELA_VIEW_METRIC(BVCellHeight)
VELA_VIEW_METRIC(BVLeftMargin)
VELA_VIEW_METRIC(BVTopMargin)
VELA_VIEW_METRIC(BVGapBetweenCells)
VELA_VIEW_METRIC(BVGapForHeader)
VELA_VIEW_METRIC(TVLineHeight)
VELA_VIEW_METRIC(PVTimeBetweenPhotos)
#undef VELA_VIEW_METRIC

}  // extern "C"
