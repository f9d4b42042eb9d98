// The exports of tracks and their arrangements: the settings of a track,
// the channels in use, the loop of a composition, and the track items of the
// main composition (adding, lengthening, removing, moving, linked copies,
// pasting from the clipboard, volume curves). Each is a shim over one
// compositions manager method or one field of a track; slots are checked
// here first, tracks, items and occurrences by the manager.

#include <jni.h>

#include <cstdint>
#include <string>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "compose/instrument_track.h"
#include "host/jni/guard.h"
#include "host/jni/host_arguments.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "model/rhythmic_sequence.h"

namespace {

// The track of a host slot and index, or null.
TWInstrumentTrack* hostTrack(jint slot, jint index) {
  // slotFromHost answers a refused slot with a negative number, so the sign is tested before the
  // manager is asked. The track index goes on as the host gave it.
  const std::int64_t checked = slotFromHost(slot);
  return checked >= 0 ? compositionsMgr().track(checked, index) : nullptr;
}

// A field of the track, `neutral` without one.
template <class F>
jint trackValue(JNIEnv* env, jint slot, jint index, jint neutral, F&& read) {
  // `neutral` serves twice: as the value handed to guarded and as the answer when no track is
  // found.
  return guarded(env, neutral, [&] {
    TWInstrumentTrack* track = hostTrack(slot, index);
    return track != nullptr ? jint{read(*track)} : neutral;
  });
}

// Builds the RWCString while the HostString still exists, since that wrapper ends with this
// function. A null text is not reported; exports that must notice one test HostString::isNull
// themselves, as RenameTrackItem does.
RWCString textOf(JNIEnv* env, jstring text) {
  HostString host(env, text);
  return RWCString(host.str());
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- tracks

JNIEXPORT jint JNICALL Java_PerformanceManager_AddTrack(JNIEnv* env, jclass, jint slot, jstring base, jint channel,
                                                       jstring patch, jint sa, jint signature, jint volume,
                                                       jint pan) {
  return guarded(env, jint{0}, [&] {
    const std::int64_t checked = slotFromHost(slot);
    // A refused slot is answered with 0 before either text is read. The returns of the lambda must
    // agree in type, hence jint{0} and the cast below.
    if (checked < 0) return jint{0};
    // The channel is passed on in the host's numbering; no 1 is subtracted here, although
    // GetTrackChannel adds 1 to the stored number.
    return static_cast<jint>(compositionsMgr().addTrack(checked, textOf(env, base), channel, textOf(env, patch), sa,
                                                        signature, volume, pan));
  });
}

// The base name and the signature stay what the track was made with.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_UpdateTrack(JNIEnv* env, jclass, jint slot, jint track, jstring,
                                                              jint channel, jstring patch, jint sa, jint, jint volume,
                                                              jint pan) {
  // The two unnamed parameters hold the places of the base name and the signature in the host's
  // argument list; neither reaches updateTrack.
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    const std::int64_t checked = slotFromHost(slot);
    if (checked < 0) return jboolean{JNI_FALSE};
    return toHostBool(compositionsMgr().updateTrack(checked, track, channel, textOf(env, patch), sa, volume, pan));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_RemoveTrack(JNIEnv* env, jclass, jint slot, jint track) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    const std::int64_t checked = slotFromHost(slot);
    // The && stops before removeTrack when the slot was refused, so the manager does not see a
    // negative slot.
    return toHostBool(checked >= 0 && compositionsMgr().removeTrack(checked, track));
  });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetTrackInstrument(JNIEnv* env, jclass, jint slot, jint index) {
  return guardedText(env, [&] {
    TWInstrumentTrack* track = hostTrack(slot, index);
    // The track's name() is what the host gets as its instrument; without a track an empty view is
    // converted instead.
    return ToHostString(env, track != nullptr ? track->name().view() : std::string_view());
  });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetTrackChannel(JNIEnv* env, jclass, jint slot, jint index) {
  // Channels are stored from 0 and reported from 1, so a stored 9 is returned as 10. The neutral
  // value is 1, which means that a missing track reads like one on the first channel.
  return trackValue(env, slot, index, 1, [](const TWInstrumentTrack& track) { return track.channel() + 1; });
}

// GetTrackMIDIPatch lives with the patch table (patch_exports.cc).

JNIEXPORT jint JNICALL Java_PerformanceManager_GetTrackSa(JNIEnv* env, jclass, jint slot, jint index) {
  return trackValue(env, slot, index, 0, [](const TWInstrumentTrack& track) { return track.sa(); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetTrackSignature(JNIEnv* env, jclass, jint slot, jint index) {
  // The host gets just the whole part of the signature; a fraction, if there is one, is not
  // reported.
  return trackValue(env, slot, index, 0, [](const TWInstrumentTrack& track) { return track.signature().integerPart(); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetTrackVolume(JNIEnv* env, jclass, jint slot, jint index) {
  return trackValue(env, slot, index, 0, [](const TWInstrumentTrack& track) { return track.volume(); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetTrackPan(JNIEnv* env, jclass, jint slot, jint index) {
  return trackValue(env, slot, index, 0, [](const TWInstrumentTrack& track) { return track.pan(); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_GetTrackAlternateChannel(JNIEnv* env, jclass, jint slot,
                                                                           jint index) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    TWInstrumentTrack* track = hostTrack(slot, index);
    // A missing track answers false, the same as a track whose flag is off.
    return toHostBool(track != nullptr && track->useAlternateChannel());
  });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetTrackAlternateChannel(JNIEnv* env, jclass, jint slot, jint index,
                                                                       jboolean flag) {
  guarded(env, [&] {
    TWInstrumentTrack* track = hostTrack(slot, index);
    if (track == nullptr) return;
    // Undo is cleared after the track is found and before it changes, so a call that names no
    // track leaves the undo state alone.
    compositionsMgr().clearUndo();
    // JNI_TRUE alone turns the flag on; any other value turns it off.
    track->setUseAlternateChannel(flag == JNI_TRUE);
    // The channels follow at once, as they do when the composition is read.
    track->composition()->assignAlternateChannels();
    // The composition is marked as changed even when the flag already had this value, because the
    // old value is not compared.
    track->composition()->setDirty(true);
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_UsedChannel(JNIEnv* env, jclass, jint slot, jint channel) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    // The sign of the slot is not tested here, so a refused slot reaches composition() as a
    // negative number and the null test below has to cover it.
    TWComposition* held = compositionsMgr().composition(slotFromHost(slot));
    // The range is checked before the subtraction and the cast: channel 0 would otherwise become
    // 65535 as a 16-bit unsigned number. Channel 1 is looked up as 0, and channel 10 as 9.
    if (held == nullptr || channel < 1 || channel > TWComposition::kChannels) return jboolean{JNI_FALSE};
    return toHostBool(held->channelUsed(static_cast<std::uint16_t>(channel - 1), false));
  });
}

JNIEXPORT void JNICALL Java_PerformanceManager_ResetCompositionSa(JNIEnv* env, jclass, jint sa) {
  guarded(env, [&] {
    // Works on slot 0, the main composition, and does nothing when there is none. The other slots
    // keep their sa.
    if (TWComposition* main = compositionsMgr().composition(0)) {
      main->setSaOfAllTracks(sa);
      main->setDirty(true);
    }
  });
}

// ---------------------------------------------------------------- loops

JNIEXPORT jint JNICALL Java_PerformanceManager_GetLoopRepeats(JNIEnv* env, jclass, jint slot) {
  return guarded(env, jint{0}, [&] {
    TWComposition* held = compositionsMgr().composition(slotFromHost(slot));
    // Read straight from the composition, while SetLoopRepeats goes through the manager. A slot
    // without a composition gives 0.
    return held != nullptr ? static_cast<jint>(held->loopRepeats()) : jint{0};
  });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetLoopRepeats(JNIEnv* env, jclass, jint slot, jint repeats) {
  // Neither the slot nor the number of repeats is checked in this shim; both go to the manager as
  // they come.
  guarded(env, [&] { compositionsMgr().setLoopRepeats(slotFromHost(slot), repeats); });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetLoopPoints(JNIEnv* env, jclass, jint slot) {
  return guardedText(env, [&] { return ToHostString(env, compositionsMgr().loopPoints(slotFromHost(slot))); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetLoopPoints(JNIEnv* env, jclass, jint slot, jstring text) {
  guarded(env, [&] {
    HostString points(env, text);
    // A null text leaves the loop points as they were; other text goes to the manager unparsed.
    if (!points.isNull()) compositionsMgr().setLoopPoints(slotFromHost(slot), points.str());
  });
}

// ---------------------------------------------------------------- track items

JNIEXPORT jstring JNICALL Java_PerformanceManager_AddTrackItem(JNIEnv* env, jclass, jint track, jint beats) {
  // The host receives a handle for the item that the manager returns, and can pass it to the other
  // track item exports.
  return guarded(env, jstring{nullptr},
                 [&] { return toHostHandle(env, compositionsMgr().addTrackItem(track, beats)); });
}

// The item is identified by its handle alone; the two unnamed numbers are not used.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_RenameTrackItem(JNIEnv* env, jclass, jint, jstring item, jint,
                                                                  jstring name) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    // Undo is cleared before the handle is resolved, so no item pointer is held across that call.
    // It is therefore cleared even when the rename then fails.
    compositionsMgr().clearUndo();
    HostString text(env, name);
    TWRhythmicItem* named = itemFromHost(env, item);
    if (named == nullptr || text.isNull()) return jboolean{JNI_FALSE};
    bool renamed = compositionsMgr().renameItem(named, RWCString(text.str()));
    // The main composition is marked as changed only after a successful rename, and it may be
    // absent, so it is tested first.
    if (renamed && compositionsMgr().composition(0) != nullptr) compositionsMgr().composition(0)->setDirty(true);
    return toHostBool(renamed);
  });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetTrackItemDuration(JNIEnv* env, jclass, jint track, jstring item,
                                                                   jint n) {
  // The resolved item goes straight to the manager, so a handle that names nothing has to be
  // answered there. The braces refuse a result wider than jint at compile time.
  return guarded(env, jint{0},
                 [&] { return jint{compositionsMgr().trackItemDuration(track, itemFromHost(env, item), n)}; });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetTrackItemDuration(JNIEnv* env, jclass, jint track, jstring item,
                                                                   jint n, jint beats) {
  // The host gets no result from this call; it can read the duration that now holds with
  // GetTrackItemDuration.
  guarded(env, [&] { compositionsMgr().setTrackItemDuration(track, itemFromHost(env, item), n, beats); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_RemoveTrackItem(JNIEnv* env, jclass, jint track, jstring item,
                                                                  jint n) {
  return guarded(env, jboolean{JNI_FALSE},
                 [&] { return toHostBool(compositionsMgr().removeTrackItem(track, itemFromHost(env, item), n)); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_CreateLinkedCopies(JNIEnv* env, jclass, jint track, jstring item,
                                                                     jint n, jint count) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    // `count` is passed on without a range check here, so zero and negative numbers reach the
    // manager too.
    return toHostBool(compositionsMgr().createLinkedCopies(track, itemFromHost(env, item), n, count));
  });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_DetachLinkedCopy(JNIEnv* env, jclass, jint track, jstring item,
                                                                  jint n) {
  return guarded(env, jstring{nullptr}, [&] {
    // The result is a handle and not a flag: the manager answers with an item, and later calls can
    // address that item by this handle.
    return toHostHandle(env, compositionsMgr().detachLinkedCopy(track, itemFromHost(env, item), n));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_MoveTrackItem(JNIEnv* env, jclass, jint track, jstring item,
                                                                jint n, jint position) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    // One track is passed, so the call itself cannot name a different target track; CanMoveToTrack
    // takes both a source and a target.
    return toHostBool(compositionsMgr().moveTrackItem(track, itemFromHost(env, item), n, position));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_CanMoveToTrack(JNIEnv* env, jclass, jint fromTrack, jint position,
                                                                 jint toTrack, jstring item, jint n) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    // The position stands between the two tracks. All three are jint, so fromTrack 2, position 8,
    // toTrack 3 would still compile if given in another order.
    return toHostBool(compositionsMgr().canMoveToTrack(fromTrack, position, toTrack, itemFromHost(env, item), n));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_CanPasteToTrack(JNIEnv* env, jclass, jint track, jint position) {
  // Answers the question without pasting. PasteToTrack does not call this export first; it reports
  // the manager's own result.
  return guarded(env, jboolean{JNI_FALSE},
                 [&] { return toHostBool(compositionsMgr().canPasteToTrack(track, position)); });
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_PasteToTrack(JNIEnv* env, jclass, jint track, jint position) {
  return guarded(env, jboolean{JNI_FALSE}, [&] { return toHostBool(compositionsMgr().pasteToTrack(track, position)); });
}

// ---------------------------------------------------------------- volume curves

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetVolumePoints(JNIEnv* env, jclass, jstring item) {
  return guardedText(env, [&] {
    // The handle is resolved as a sequence, not as a general item; when that gives null, empty
    // text is returned.
    TWRhythmicSequence* sequence = sequenceFromHost(env, item);
    return ToHostString(env, sequence != nullptr ? TWCompositionsMgr::volumePoints(*sequence) : std::string());
  });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetVolumePoints(JNIEnv* env, jclass, jstring item, jstring points) {
  guarded(env, [&] {
    TWRhythmicSequence* sequence = sequenceFromHost(env, item);
    HostString text(env, points);
    // The curve is set when a sequence was found and the text is not null; otherwise the call ends
    // without reaching the manager.
    if (sequence != nullptr && !text.isNull()) compositionsMgr().setVolumePoints(*sequence, text.str());
  });
}

}  // extern "C"
