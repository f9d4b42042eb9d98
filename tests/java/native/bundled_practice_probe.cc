// Natives of the JVM test class BundledPracticeProbe: what a practice part
// of a slot plays and what the practice listing offers it, so that the host
// can check the practice parts start-up gives.

#include <jni.h>

#include <string>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "compose/instrument_track.h"
#include "compose/practice_listing.h"
#include "host/jni/guard.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "library/folder.h"
#include "settings/preferences.h"

namespace {

const TWComposition* part(jint slot) { return compositionsMgr().composition(TWCompositionsMgr::practiceSlot(slot)); }

}  // namespace

extern "C" {

// The name of the arrangement folder of track `track` of practice part
// `slot` (the cycle, the tune, the drone pattern); "" when none.
JNIEXPORT jstring JNICALL Java_BundledPracticeProbe_choiceOf(JNIEnv* env, jclass, jint slot, jint track) {
  return guardedText(env, [&] {
    const TWComposition* held = part(slot);
    const TWInstrumentTrack* chosen = held != nullptr ? held->track(track) : nullptr;
    const TWFolder* folder = chosen != nullptr ? chosen->arrangementFolder() : nullptr;
    return ToHostString(env, folder != nullptr ? folder->name().str() : std::string());
  });
}

// The raga of the melody track; "" when none.
JNIEXPORT jstring JNICALL Java_BundledPracticeProbe_ragaOf(JNIEnv* env, jclass, jint slot) {
  return guardedText(env, [&] {
    const TWComposition* held = part(slot);
    const TWInstrumentTrack* melody = held != nullptr ? held->track(1) : nullptr;
    return ToHostString(env, melody != nullptr ? melody->ragaName().str() : std::string());
  });
}

// The practice listing of the part's rhythmic cycles, at its tempo.
JNIEXPORT jstring JNICALL Java_BundledPracticeProbe_rhythmicCycles(JNIEnv* env, jclass, jint slot) {
  return guardedText(env, [&] {
    const TWComposition* held = part(slot);
    return ToHostString(env, held != nullptr ? practiceRhythmicCycles(*held, preferences().tempoPresets) : "");
  });
}

// The practice listing of the part's tunes of `raga`, at its tempo.
JNIEXPORT jstring JNICALL Java_BundledPracticeProbe_tunes(JNIEnv* env, jclass, jint slot, jstring raga) {
  return guardedText(env, [&] {
    const TWComposition* held = part(slot);
    const HostString name(env, raga);
    return ToHostString(env,
                        held != nullptr ? practiceTunes(*held, RWCString(name.str()), preferences().tempoPresets) : "");
  });
}

}  // extern "C"
