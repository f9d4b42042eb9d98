/*
 * Resolves handles, names and numbers from the host, giving null or an out-of-range marker for
 * what does not qualify. Items and folders pass two steps: the handle must resolve to the type,
 * then the owner must confirm it holds the object. Sequences reuse the item check.
 */
#include "host/jni/host_arguments.h"

#include "compose/compositions_mgr.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "instruments/instrument.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/any_stroke.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_item.h"
#include "model/rhythmic_sequence.h"

std::int64_t slotFromHost(jint slot) { return TWCompositionsMgr::practiceSlot(slot); }

// Without the test, the cast would still turn -1 into kNoCell, but -2 into kNoCell - 1.
std::size_t cellIndexFromHost(jint cell) { return cell < 0 ? kNoCell : static_cast<std::size_t>(cell); }

TWRhythmicItem* itemFromHost(JNIEnv* env, jstring handle) {
  TWRhythmicItem* item = objectFromHost<TWRhythmicItem>(env, handle);
  if (item == nullptr || item->library() == nullptr) return nullptr;
  return item->library()->ownsItem(item) ? item : nullptr;
}

TWRhythmicSequence* sequenceFromHost(JNIEnv* env, jstring handle) {
  // The cast of null is null, so an unresolved handle and an item of another kind look alike to
  // the caller.
  return dynamic_cast<TWRhythmicSequence*>(itemFromHost(env, handle));
}

TWFolder* folderFromHost(JNIEnv* env, jstring handle) {
  TWFolder* folder = objectFromHost<TWFolder>(env, handle);
  if (folder == nullptr || folder->factory() == nullptr) return nullptr;
  return folder->factory()->ownsFolder(folder) ? folder : nullptr;
}

TWInstrument* instrumentFromHost(JNIEnv* env, jstring handle) { return objectFromHost<TWInstrument>(env, handle); }

TWInstrument* baseNamedByHost(JNIEnv* env, jstring name) {
  HostString text(env, name);
  // Only a null name is refused here; an empty one is still looked up.
  return text.isNull() ? nullptr : componentsMgr().findBase(RWCString(text.str()));
}

TWMultiStroke* strokesFromHost(JNIEnv* env, jstring handle) { return objectFromHost<TWMultiStroke>(env, handle); }

TWAnyStroke* strokeFromHost(JNIEnv* env, jstring handle) { return objectFromHost<TWAnyStroke>(env, handle); }
