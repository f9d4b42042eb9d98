// The exports of the clipboard and of undo: copying and cutting items,
// folders and cells, pasting them, and undoing the last change of an item.
// Each is a shim over one compositions manager method; handles resolve only
// to live objects held by their libraries.

#include <jni.h>

#include "compose/compositions_mgr.h"
#include "host/jni/guard.h"
#include "host/jni/host_arguments.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"

extern "C" {

// Hands the host's copy, cut, paste and undo requests to the compositions manager, which holds all
// the state; nothing is kept here between calls. Arguments are converted inside the guarded body,
// so a failure there is caught just like one in the manager. An export with a result then returns
// its neutral value, while a void one simply returns. The cell exports take indexes instead of
// handles.
JNIEXPORT void JNICALL Java_PerformanceManager_CancelCopy(JNIEnv* env, jclass) {
  guarded(env, [] { compositionsMgr().cancelCopy(); });
}

JNIEXPORT void JNICALL Java_PerformanceManager_SetCopyItem(JNIEnv* env, jclass, jstring item) {
  guarded(env, [&] { compositionsMgr().setCopyItem(itemFromHost(env, item)); });
}
// Answers true on every path, even when the body throws, so the host cannot learn from it whether
// the cut took effect. A handle that does not resolve reaches the manager as null.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_SetCutItem(JNIEnv* env, jclass, jstring item) {
  return guarded(env, jboolean{JNI_TRUE}, [&] {
    compositionsMgr().setCutItem(itemFromHost(env, item));
    return jboolean{JNI_TRUE};
  });
}

JNIEXPORT void JNICALL Java_PerformanceManager_SetCopyFolder(JNIEnv* env, jclass, jstring folder) {
  guarded(env, [&] { compositionsMgr().setCopyFolder(folderFromHost(env, folder)); });
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_SetCutFolder(JNIEnv* env, jclass, jstring folder) {
  return guarded(env, jboolean{JNI_TRUE}, [&] {
    compositionsMgr().setCutFolder(folderFromHost(env, folder));
    return jboolean{JNI_TRUE};
  });
}

JNIEXPORT void JNICALL Java_PerformanceManager_SetCopyCells(JNIEnv* env, jclass, jint first, jint last) {
  guarded(env, [&] { compositionsMgr().setCopyCells(cellIndexFromHost(first), cellIndexFromHost(last)); });
}
// Unlike the item and folder cuts, this reports the manager's own answer, and false when the body
// fails. A negative bound becomes kNoCell, so (-1, 3) arrives as (kNoCell, 3); the bounds are not
// reordered here.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_SetCutCells(JNIEnv* env, jclass, jint first, jint last) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    return toHostBool(compositionsMgr().setCutCells(cellIndexFromHost(first), cellIndexFromHost(last)));
  });
}

JNIEXPORT void JNICALL Java_PerformanceManager_ToggleMoveFlag(JNIEnv* env, jclass, jboolean flag) {
  // Passes on the host's value instead of flipping a stored one: two calls with true both send
  // true.
  guarded(env, [&] { compositionsMgr().setMoveFlag(flag == JNI_TRUE); });
}

// Items are pasted through PasteFolder.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_CanPasteItem(JNIEnv*, jclass, jstring) { return JNI_FALSE; }
JNIEXPORT jboolean JNICALL Java_PerformanceManager_PasteItem(JNIEnv*, jclass, jstring) { return JNI_FALSE; }

JNIEXPORT jboolean JNICALL Java_PerformanceManager_CanPasteFolder(JNIEnv* env, jclass, jstring folder) {
  return guarded(env, jboolean{JNI_FALSE},
                 [&] { return toHostBool(compositionsMgr().canPasteFolder(folderFromHost(env, folder))); });
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_PasteFolder(JNIEnv* env, jclass, jstring folder) {
  return guarded(env, jboolean{JNI_FALSE},
                 [&] { return toHostBool(compositionsMgr().pasteFolder(folderFromHost(env, folder))); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_CanPasteCells(JNIEnv* env, jclass, jintArray indexes) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    // A local of the body, so whatever values() refers to stays alive until the manager has
    // answered.
    HostIntArray selected(env, indexes);
    return toHostBool(compositionsMgr().canPasteCells(selected.values()));
  });
}
// The suffix is the JNI encoding of the overload's parameters: two underscores, then the
// signature, with "[" written as _3. This one takes int[], the next a single int. Changing it
// would stop the virtual machine from finding the method by name.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_PasteCells___3I(JNIEnv* env, jclass, jintArray indexes) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostIntArray selected(env, indexes);
    return toHostBool(compositionsMgr().pasteCells(selected.values()));
  });
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_PasteCells__I(JNIEnv* env, jclass, jint index) {
  return guarded(env, jboolean{JNI_FALSE},
                 [&] { return toHostBool(compositionsMgr().pasteCellsAt(cellIndexFromHost(index))); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_CanUndo(JNIEnv* env, jclass) {
  return guarded(env, jboolean{JNI_FALSE}, [] { return toHostBool(compositionsMgr().canUndo()); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_Undo(JNIEnv* env, jclass) {
  // Zero is also the neutral value, so a failed undo looks the same as one that returned 0.
  return guarded(env, jint{0}, [] { return jint{compositionsMgr().undo()}; });
}

}  // extern "C"
