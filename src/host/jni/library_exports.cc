// The exports on the folder trees of the loaded bases and on their items:
// the folder and item lists, adding, renaming and deleting folders and items,
// the texts of items, the selection of the current item, and what the cells
// of the current sequence play. Folders and items are named by handles,
// resolved only to live objects (host/handle_registry.h).

#include <jni.h>

#include <string>

#include "compose/compositions_mgr.h"
#include "host/jni/guard.h"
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

TWInstrument* baseFromHost(JNIEnv* env, jstring base) {
  HostString name(env, base);
  return name.isNull() ? nullptr : componentsMgr().findBase(RWCString(name.str()));
}

TWFolder* folderFromHost(JNIEnv* env, jstring handle) {
  TWFolder* folder = objectFromHost<TWFolder>(env, handle);
  return folder != nullptr && folder->factory() != nullptr ? folder : nullptr;
}

TWRhythmicItem* itemFromHost(JNIEnv* env, jstring handle) {
  TWRhythmicItem* item = objectFromHost<TWRhythmicItem>(env, handle);
  return item != nullptr && item->library() != nullptr ? item : nullptr;
}

// The roots of every library of the base, library by library.
std::string rootList(const TWInstrument& base) {
  std::string list;
  for (std::size_t i = 0; i < base.libraryCount(); ++i) list += base.libraryAt(i)->listFolders(nullptr);
  return list;
}

// A text result about an item; "" for a handle naming none.
template <class F>
jstring itemText(JNIEnv* env, jstring handle, F&& read) {
  return guardedText(env, [&] {
    TWRhythmicItem* item = itemFromHost(env, handle);
    return ToHostString(env, item != nullptr ? RWCString(read(*item)).view() : std::string_view());
  });
}

// Sets a text of an item that is not a sequence.
template <class F>
void setStrokeItemText(JNIEnv* env, jstring handle, jstring value, F&& write) {
  guarded(env, [&] {
    TWRhythmicItem* item = itemFromHost(env, handle);
    HostString text(env, value);
    if (item == nullptr || item->isSequence()) return;
    RWCString written(text.str());
    if (auto* bol = dynamic_cast<TWJoinedStroke*>(item)) write(*bol, written);
    else if (auto* note = dynamic_cast<TWMelodicStroke*>(item)) write(*note, written);
  });
}

// A value of the sequence an item handle names; `neutral` otherwise.
template <class F>
jint sequenceValue(JNIEnv* env, jstring handle, F&& read) {
  return guarded(env, jint{0}, [&] {
    auto* sequence = dynamic_cast<TWRhythmicSequence*>(itemFromHost(env, handle));
    return sequence != nullptr ? jint{read(*sequence)} : jint{0};
  });
}

std::size_t cellIndex(jint cell) { return cell < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(cell); }

}  // namespace

extern "C" {

// ---------------------------------------------------------------- lists

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetRootFolders(JNIEnv* env, jclass, jstring base) {
  return guardedText(env, [&] {
    TWInstrument* instrument = baseFromHost(env, base);
    return ToHostString(env, instrument != nullptr ? rootList(*instrument) : std::string());
  });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetSubFolders(JNIEnv* env, jclass, jstring base, jstring folder) {
  return guardedText(env, [&] {
    if (objectFromHost<TWFolder>(env, folder) == nullptr) {
      TWInstrument* instrument = baseFromHost(env, base);
      return ToHostString(env, instrument != nullptr ? rootList(*instrument) : std::string());
    }
    TWFolder* parent = folderFromHost(env, folder);
    return ToHostString(env, parent != nullptr ? parent->factory()->listFolders(parent) : std::string());
  });
}

// The items of the folder and of the folders of the same path in the base's
// other libraries (a base merged from several files), library by library.
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItems__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jstring base, jstring folder) {
  return guardedText(env, [&] {
    TWInstrument* instrument = baseFromHost(env, base);
    TWFolder* shown = folderFromHost(env, folder);
    std::string list;
    if (instrument != nullptr && shown != nullptr) {
      const int mode = preferences().applicationMode;
      bool listed = false;
      for (std::size_t i = 0; i < instrument->libraryCount(); ++i) {
        TWFactory* library = instrument->libraryAt(i);
        TWFolder* here = library == shown->factory() ? shown : library->findFolder(shown->path());
        if (here == nullptr) continue;
        list += library->listItems(here, mode);
        listed = listed || here == shown;
      }
      // A folder of another base (a track's copy) still lists its own items.
      if (!listed) list += shown->factory()->listItems(shown, mode);
    }
    return ToHostString(env, list);
  });
}

// Placeholders the host does not rely on.
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItems__Ljava_lang_String_2(JNIEnv* env, jclass, jstring) {
  return guardedText(env, [&] { return ToHostString(env, "Composer1\xC2\xA7" "Comp2\xC2\xA7"); });
}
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
    if (renamed == nullptr || text.isNull()) return jboolean{JNI_FALSE};
    return toHostBool(renamed->factory()->renameFolder(renamed, RWCString(text.str())));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_DeleteFolder(JNIEnv* env, jclass, jstring folder) {
  return guarded(env, jboolean{JNI_FALSE},
                 [&] { return toHostBool(compositionsMgr().deleteFolder(folderFromHost(env, folder))); });
}

// ---------------------------------------------------------------- items

JNIEXPORT jboolean JNICALL Java_PerformanceManager_RenameItem(JNIEnv* env, jclass, jstring item, jstring name) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    TWRhythmicItem* renamed = itemFromHost(env, item);
    HostString text(env, name);
    if (renamed == nullptr || text.isNull() || renamed->folder() == nullptr) return jboolean{JNI_FALSE};
    TWFactory* library = renamed->library();
    if (!library->isFreeItemPath(renamed->folder()->path() + text.str())) return jboolean{JNI_FALSE};
    return toHostBool(library->renameItem(renamed, RWCString(text.str())));
  });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_DeleteItem(JNIEnv* env, jclass, jstring item) {
  return guardedText(env, [&] { return ToHostString(env, compositionsMgr().deleteItem(itemFromHost(env, item))); });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_ExistingItem(JNIEnv* env, jclass, jstring folder, jstring name) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    TWFolder* holder = folderFromHost(env, folder);
    HostString text(env, name);
    if (holder == nullptr) return jboolean{JNI_FALSE};
    return toHostBool(holder->factory()->findItem(holder->path() + text.str()) != nullptr);
  });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItemName(JNIEnv* env, jclass, jstring item) {
  return itemText(env, item, [](TWRhythmicItem& found) { return found.name(); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItemAlias(JNIEnv* env, jclass, jstring item) {
  return itemText(env, item, [](TWRhythmicItem& found) { return found.alias(0); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItemVernacularAlias(JNIEnv* env, jclass, jstring item) {
  return itemText(env, item, [](TWRhythmicItem& found) { return found.vernacularAlias(0); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetItemComments(JNIEnv* env, jclass, jstring item) {
  return itemText(env, item, [](TWRhythmicItem& found) { return found.comments(); });
}

JNIEXPORT void JNICALL Java_PerformanceManager_SetItemAlias(JNIEnv* env, jclass, jstring item, jstring text) {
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
    if (found != nullptr) found->setComments(RWCString(value.str()));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_isSequence(JNIEnv* env, jclass, jstring item) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    TWRhythmicItem* found = itemFromHost(env, item);
    return toHostBool(found != nullptr && found->isSequence());
  });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetNrOfBeats(JNIEnv* env, jclass, jstring item) {
  return sequenceValue(env, item, [](TWRhythmicSequence& found) { return found.NrOfBeats().integerPart(); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetSam(JNIEnv* env, jclass, jstring item) {
  return sequenceValue(env, item, [](TWRhythmicSequence& found) {
    auto* cycle = dynamic_cast<TWRhythmicCycle*>(&found);
    // Only a cycle has a sam; any other sequence starts on beat 1.
    return cycle != nullptr ? cycle->sam().integerPart() : 1;
  });
}

// ---------------------------------------------------------------- selection

// Playback is stopped and the undo copy dropped here once they exist.
JNIEXPORT void JNICALL Java_PerformanceManager_SetCurrentItem(JNIEnv* env, jclass, jstring, jstring item) {
  guarded(env, [&] {
    TWCompositionsMgr& compositions = compositionsMgr();
    compositions.setCurrentItem(itemFromHost(env, item));
    compositions.setCurrentFolder(nullptr);
  });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetCurrentItem(JNIEnv* env, jclass) {
  return guarded(env, jstring{nullptr}, [&] { return toHostHandle(env, compositionsMgr().currentItem()); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetCurrentFolder(JNIEnv* env, jclass) {
  return guarded(env, jstring{nullptr}, [&] { return toHostHandle(env, compositionsMgr().currentFolder()); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetSelectedItemPath(JNIEnv* env, jclass) {
  return guardedText(env, [&] { return ToHostString(env, compositionsMgr().selectedItemPath().view()); });
}

// ---------------------------------------------------------------- cells of the current item

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAncestor(JNIEnv* env, jclass, jint cell) {
  return guarded(env, jstring{nullptr}, [&] {
    TWRhythmicItem* item = compositionsMgr().ancestor(cellIndex(cell));
    return item != nullptr ? toHostHandle(env, item) : ToHostString(env, "0");
  });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAncestorPath(JNIEnv* env, jclass, jint cell) {
  return guardedText(env, [&] { return ToHostString(env, compositionsMgr().ancestorPath(cellIndex(cell)).view()); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAncestorFullPath(JNIEnv* env, jclass, jint cell) {
  return guardedText(env, [&] { return ToHostString(env, compositionsMgr().ancestorPath(cellIndex(cell)).view()); });
}

}  // extern "C"
