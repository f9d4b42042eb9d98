// The exports on the folder trees of the loaded bases and on their items:
// the folder and item lists, adding, renaming and deleting folders and items,
// the texts of items, the selection of the current item, and what the cells
// of the current sequence play. Folders and items are named by handles,
// resolved only to live objects (host/handle_registry.h).

#include <jni.h>

#include <string>

#include "compose/compositions_mgr.h"
#include "host/jni/guard.h"
#include "host/jni/host_arguments.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "settings/preferences.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/joined_stroke.h"
#include "model/melodic_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_item.h"
#include "model/rhythmic_sequence.h"
#include "instruments/instrument.h"

namespace {


// A text result about an item; "" for a handle naming none.
template <class F>
jstring itemText(JNIEnv* env, jstring handle, F&& read) {
  // Resolving the handle, reading and converting all happen inside the lambda, so a HostCallFailed
  // meets the guard and does not unwind into the JVM. The exports below keep to the same pattern.
  return guardedText(env, [&] {
    TWRhythmicItem* item = itemFromHost(env, handle);
    // The temporary RWCString lives until the end of this full expression, so its view is still
    // valid while ToHostString reads it. Storing the view in a variable first would leave it
    // dangling.
    return ToHostString(env, item != nullptr ? RWCString(read(*item)).view() : std::string_view());
  });
}

// Sets a text of an item that is not a sequence.
template <class F>
void setStrokeItemText(JNIEnv* env, jstring handle, jstring value, F&& write) {
  guarded(env, [&] {
    TWRhythmicItem* item = itemFromHost(env, handle);
    HostString text(env, value);
    // A null value is not refused: it reads as the empty text and is written as such.
    if (item == nullptr || item->isSequence()) return;
    RWCString written(text.str());
    // `write` is a generic lambda, instantiated once for each of the two classes, so both need the
    // setter it calls. An item of neither class is left unchanged.
    if (auto* bol = dynamic_cast<TWJoinedStroke*>(item)) write(*bol, written);
    else if (auto* note = dynamic_cast<TWMelodicStroke*>(item)) write(*note, written);
  });
}

// A value of the sequence an item handle names; `neutral` otherwise.
template <class F>
jint sequenceValue(JNIEnv* env, jstring handle, F&& read) {
  return guarded(env, jint{0}, [&] {
    // dynamic_cast of a null pointer gives null, so one test covers both a handle naming no item
    // and an item that is not a sequence.
    auto* sequence = dynamic_cast<TWRhythmicSequence*>(itemFromHost(env, handle));
    return sequence != nullptr ? jint{read(*sequence)} : jint{0};
  });
}


}  // namespace

extern "C" {

// ---------------------------------------------------------------- lists

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetRootFolders(JNIEnv* env, jclass, jstring base) {
  // The base argument is resolved inside the guard too, since reading a host string can throw.
  return guardedText(
      env, [&] { return ToHostString(env, compositionsMgr().listRootFolders(baseNamedByHost(env, base))); });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetSubFolders(JNIEnv* env, jclass, jstring base, jstring folder) {
  return guardedText(env, [&] {
    return ToHostString(env,
                        compositionsMgr().listSubFolders(baseNamedByHost(env, base), folderFromHost(env, folder)));
  });
}

// The items of the folder and of the folders of the same path in the base's
// other libraries (a base merged from several files), library by library.
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItems__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jstring base, jstring folder) {
  return guardedText(env, [&] {
    return ToHostString(env, compositionsMgr().listItems(baseNamedByHost(env, base), folderFromHost(env, folder)));
  });
}

// Placeholders the host does not rely on.
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItems__Ljava_lang_String_2(JNIEnv* env, jclass, jstring) {
  // The literal is split because a hex escape takes in all hex digits that follow: joined up, the
  // C of Comp2 would become part of \xA7. The two bytes are the UTF-8 form of the section sign,
  // which ends both names.
  return guardedText(env, [&] { return ToHostString(env, "Composer1\xC2\xA7" "Comp2\xC2\xA7"); });
}
// GetItems is overloaded, so JNI needs the argument types in the symbol after the double
// underscore, where _2 stands for a semicolon and _ for a slash. The JVM finds the function by
// this name, and a changed parameter list needs a changed suffix.
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItems__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jstring, jstring, jstring) {
  return guardedText(env, [&] { return ToHostString(env, "Composer1\xC2\xA7" "Comp2\xC2\xA7"); });
}

// ---------------------------------------------------------------- folders

JNIEXPORT jstring JNICALL Java_PerformanceManager_AddSubFolder(JNIEnv* env, jclass, jstring parent) {
  return guardedText(env, [&] { return ToHostString(env, compositionsMgr().addSubFolder(folderFromHost(env, parent))); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_RenameFolder(JNIEnv* env, jclass, jstring folder, jstring name) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    TWFolder* renamed = folderFromHost(env, folder);
    HostString text(env, name);
    // A null name is refused, while an empty one goes on to the manager, whose answer becomes the
    // result. False can therefore mean a bad handle, a null name or a refusal.
    if (renamed == nullptr || text.isNull()) return jboolean{JNI_FALSE};
    return toHostBool(compositionsMgr().renameFolder(renamed, RWCString(text.str())));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_DeleteFolder(JNIEnv* env, jclass, jstring folder) {
  // The resolved folder is passed on without a null test here, so deleteFolder has to be ready for
  // a null pointer.
  return guarded(env, jboolean{JNI_FALSE},
                 [&] { return toHostBool(compositionsMgr().deleteFolder(folderFromHost(env, folder))); });
}

// ---------------------------------------------------------------- items

JNIEXPORT jboolean JNICALL Java_PerformanceManager_RenameItem(JNIEnv* env, jclass, jstring item, jstring name) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    TWRhythmicItem* renamed = itemFromHost(env, item);
    HostString text(env, name);
    // The same rule as in RenameFolder: null is refused here, and an empty name is left to the
    // manager.
    if (renamed == nullptr || text.isNull()) return jboolean{JNI_FALSE};
    return toHostBool(compositionsMgr().renameItem(renamed, RWCString(text.str())));
  });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_DeleteItem(JNIEnv* env, jclass, jstring item) {
  // The text comes from the manager and is passed on as it is, so this export reports more than
  // the yes or no of DeleteFolder.
  return guardedText(env, [&] { return ToHostString(env, compositionsMgr().deleteItem(itemFromHost(env, item))); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_ExistingItem(JNIEnv* env, jclass, jstring folder, jstring name) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    TWFolder* holder = folderFromHost(env, folder);
    HostString text(env, name);
    if (holder == nullptr) return jboolean{JNI_FALSE};
    // The name is appended straight to the path with no separator added, so the lookup relies on
    // how path() ends. A null name is looked up as the bare path. The search runs in the factory
    // of this folder, not across the base's other libraries as GetItems does.
    return toHostBool(holder->factory()->findItem(holder->path() + text.str()) != nullptr);
  });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItemName(JNIEnv* env, jclass, jstring item) {
  return itemText(env, item, [](TWRhythmicItem& found) { return found.name(); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItemAlias(JNIEnv* env, jclass, jstring item) {
  // Works for any item, sequences included, whereas SetItemAlias leaves a sequence unchanged.
  return itemText(env, item, [](TWRhythmicItem& found) { return found.alias(0); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItemVernacularAlias(JNIEnv* env, jclass, jstring item) {
  return itemText(env, item, [](TWRhythmicItem& found) { return found.vernacularAlias(0); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItemComments(JNIEnv* env, jclass, jstring item) {
  return itemText(env, item, [](TWRhythmicItem& found) { return found.comments(); });
}

JNIEXPORT void JNICALL Java_PerformanceManager_SetItemAlias(JNIEnv* env, jclass, jstring item, jstring text) {
  // The parameter is auto because the helper passes either a TWJoinedStroke or a TWMelodicStroke.
  setStrokeItemText(env, item, text, [](auto& found, const RWCString& value) { found.setAlias(value); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetItemVernacularAlias(JNIEnv* env, jclass, jstring item,
                                                                      jstring text) {
  setStrokeItemText(env, item, text, [](auto& found, const RWCString& value) { found.setVernacularAlias(value); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetItemComments(JNIEnv* env, jclass, jstring item, jstring text) {
  guarded(env, [&] {
    TWRhythmicItem* found = itemFromHost(env, item);
    HostString value(env, text);
    // Comments can be set on sequences too, so this does not go through setStrokeItemText. A null
    // text is written as an empty one.
    if (found != nullptr) found->setComments(RWCString(value.str()));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_isSequence(JNIEnv* env, jclass, jstring item) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    TWRhythmicItem* found = itemFromHost(env, item);
    // False also covers a handle that names no item; the host cannot tell the two apart from this
    // result.
    return toHostBool(found != nullptr && found->isSequence());
  });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetNrOfBeats(JNIEnv* env, jclass, jstring item) {
  // Only the integer part reaches the host, so a length of 7 1/2 beats is reported as 7. A result
  // of 0 also stands for no item or an item that is not a sequence.
  return sequenceValue(env, item, [](TWRhythmicSequence& found) { return found.NrOfBeats().integerPart(); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetSam(JNIEnv* env, jclass, jstring item) {
  return guarded(env, jint{0}, [&] {
    TWRhythmicItem* found = itemFromHost(env, item);
    // 0 is kept for a handle naming no item, which sets it apart from the 1 of an item that is not
    // a cycle.
    if (found == nullptr) return jint{0};
    // Only a cycle has a sam; any other item starts on beat 1.
    auto* cycle = dynamic_cast<TWRhythmicCycle*>(found);
    return cycle != nullptr ? jint{cycle->sam().integerPart()} : jint{1};
  });
}

// ---------------------------------------------------------------- selection

// The compositions manager stops the performance before the selection
// changes.
JNIEXPORT void JNICALL Java_PerformanceManager_SetCurrentItem(JNIEnv* env, jclass, jstring, jstring item) {
  guarded(env, [&] {
    TWCompositionsMgr& compositions = compositionsMgr();
    // The first string argument is unnamed and ignored; the item handle alone decides the
    // selection. A handle naming no item is passed on as null.
    compositions.setCurrentItem(itemFromHost(env, item));
    // Selecting an item also resets the current folder, so a folder chosen earlier does not stay
    // current beside the new item.
    compositions.setCurrentFolder(nullptr);
  });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetCurrentItem(JNIEnv* env, jclass) {
  // With no current item the result is null and not an empty string, because toHostHandle maps a
  // null object to null. A failure gives null as well.
  return guarded(env, jstring{nullptr}, [&] { return toHostHandle(env, compositionsMgr().currentItem()); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetCurrentFolder(JNIEnv* env, jclass) {
  return guarded(env, jstring{nullptr}, [&] { return toHostHandle(env, compositionsMgr().currentFolder()); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetSelectedItemPath(JNIEnv* env, jclass) {
  // Unlike the two handle getters above, this returns a text and so uses guardedText.
  return guardedText(env, [&] { return ToHostString(env, compositionsMgr().selectedItemPath().view()); });
}

// ---------------------------------------------------------------- cells of the current item

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAncestor(JNIEnv* env, jclass, jint cell) {
  return guarded(env, jstring{nullptr}, [&] {
    TWRhythmicItem* item = compositionsMgr().ancestor(cellIndexFromHost(cell));
    // No ancestor is reported as the text "0", while null is left for a failed call, so the host
    // can tell the two apart. It must compare with "0" before using the result as a handle.
    return item != nullptr ? toHostHandle(env, item) : ToHostString(env, "0");
  });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAncestorPath(JNIEnv* env, jclass, jint cell) {
  return guardedText(env, [&] { return ToHostString(env, compositionsMgr().ancestorPath(cellIndexFromHost(cell)).view()); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAncestorFullPath(JNIEnv* env, jclass, jint cell) {
  // Gives the same text as GetAncestorPath, as both ask ancestorPath for the same cell. A change
  // meant for one of them has to be made in its own body.
  return guardedText(env, [&] { return ToHostString(env, compositionsMgr().ancestorPath(cellIndexFromHost(cell)).view()); });
}

}  // extern "C"
