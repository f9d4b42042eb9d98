// The exports of the patch table: the patches the player knows, whether one
// is rhythmic, and the patch a track plays.

#include <jni.h>

#include <string>

#include "compose/compositions_mgr.h"
#include "compose/instrument_track.h"
#include "host/jni/guard.h"
#include "host/jni/host_arguments.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "instruments/midi_patch.h"
#include "library/names_list.h"
#include "perform/playback_mgr.h"

extern "C" {

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetMIDIPatches(JNIEnv* env, jclass) {
  return guardedText(env, [&] {
    return ToHostString(env, playbackMgr().patches().names(std::string(kNamesSeparator)));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_isPatchRhythmic(JNIEnv* env, jclass, jstring name) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostString text(env, name);
    if (text.isNull()) return jboolean{JNI_FALSE};
    const TWMIDIPatch* patch = playbackMgr().patches().findPatchByName(RWCString(text.str()));
    return toHostBool(patch != nullptr && patch->rhythmic);
  });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetTrackMIDIPatch(JNIEnv* env, jclass, jint slot, jint track) {
  return guardedText(env, [&] {
    const std::int64_t checked = slotFromHost(slot);
    const TWInstrumentTrack* found = checked >= 0 && track >= 0 ? compositionsMgr().track(checked, track) : nullptr;
    const TWMIDIPatch* patch = found != nullptr ? found->patch() : nullptr;
    return ToHostString(env, patch != nullptr ? patch->name.view() : std::string_view());
  });
}

// The patches are this system's own; there are no parameters to load.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_LoadMIDIParms(JNIEnv* env, jclass) {
  return guarded(env, jboolean{JNI_TRUE}, [] { return jboolean{JNI_TRUE}; });
}

}  // extern "C"
