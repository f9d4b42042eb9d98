// The exports of cell editing: the cells of the current item (typing bols,
// insert, delete, merge, split, resize, rows, groups), restoring and
// propagating, the texts and strokes of a cell, the strokes of multi-strokes
// named by handle, new stroke items and cycles, and the numeric properties
// of a sequence. Each is a shim over one compositions manager method.
//
// Host integers are read unsigned where they name cells (a negative index
// is out of range, and the manager refuses it); counts and sizes are passed
// as they are and checked by the manager.

#include <jni.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "compose/compositions_mgr.h"
#include "host/jni/guard.h"
#include "host/jni/host_arguments.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/names_list.h"
#include "library/symbol_manager.h"
#include "library/swar_manager.h"
#include "model/any_stroke.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_item.h"
#include "model/rhythmic_sequence.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"

namespace {


// The span borrows from the array and owns nothing, so the HostIntArray has to outlive every use
// of it. The exports below therefore keep it as a named local until the manager call has returned.
std::span<const unsigned> cells(const HostIntArray& array) { return array.values(); }


// The handle of an object, or "0" for none.
jstring handleOrZero(JNIEnv* env, const TWHostNamed* object) {
  // "No object" is the text "0", whereas the exports using this hand the guard a null string,
  // which keeps the two answers apart.
  return object != nullptr ? toHostHandle(env, object) : ToHostString(env, "0");
}

// A value of the sequence a handle names; 0 otherwise.
template <class F>
jint sequenceValue(JNIEnv* env, jstring handle, F&& read) {
  // `read` runs only once the handle has led to a sequence, so the lambdas passed in can take a
  // reference and skip the null test. The host can't tell a stored 0 from a handle that names no
  // sequence.
  return guarded(env, jint{0}, [&] {
    TWRhythmicSequence* sequence = sequenceFromHost(env, handle);
    return sequence != nullptr ? jint{read(*sequence)} : jint{0};
  });
}

// A value of the stroke a handle names; 0 otherwise.
template <class F>
jint strokeValue(JNIEnv* env, jstring handle, F&& read) {
  // Works like sequenceValue, with strokes in place of sequences. The braces around the value make
  // a reader that returns a type wider than jint fail to compile instead of being cut silently.
  return guarded(env, jint{0}, [&] {
    TWAnyStroke* stroke = strokeFromHost(env, handle);
    return stroke != nullptr ? jint{read(*stroke)} : jint{0};
  });
}

// A text of the stroke a handle names; empty when it names none. The value is wrapped in an
// RWCString, a temporary that lives until the end of the return expression, so the view taken from
// it is still valid while ToHostString reads it.
template <class F>
jstring strokeText(JNIEnv* env, jstring handle, F&& read) {
  return guardedText(env, [&] {
    TWAnyStroke* stroke = strokeFromHost(env, handle);
    return ToHostString(env, stroke != nullptr ? RWCString(read(*stroke)).view() : std::string_view());
  });
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- structure of the cells

JNIEXPORT jboolean JNICALL Java_PerformanceManager_UpdateCells__IILjava_lang_String_2(JNIEnv* env, jclass, jint first,
                                                                                     jint last, jstring text) {
  // The part of the name after the double underscore is the JNI encoding of the argument types:
  // two ints and a String, with _2 standing for the semicolon. It is needed because UpdateCells is
  // overloaded; the form with two ints only is near the end. Changing the Java signature means
  // changing this name.
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostString typed(env, text);
    return toHostBool(compositionsMgr().updateCells(cellIndexFromHost(first), cellIndexFromHost(last), RWCString(typed.str())));
  });
}

// The index and the count are treated differently: an index of -1 is read as 4294967295 and so
// lies beyond the last cell, while a count of -1 reaches the manager as -1.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_InsertCells(JNIEnv* env, jclass, jint index, jint count) {
  return guarded(env, jboolean{JNI_FALSE},
                 [&] { return toHostBool(compositionsMgr().insertCells(cellIndexFromHost(index), count)); });
}

// In the name, _3 encodes the opening bracket of a Java array type, so ___3I is the double
// underscore followed by "[I", an int array.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_DeleteCells___3I(JNIEnv* env, jclass, jintArray indexes) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostIntArray selected(env, indexes);
    return toHostBool(compositionsMgr().deleteCells(cells(selected)));
  });
}

// Takes the two ends of a range, unlike DeleteCells and SplitCells, which take a list of indexes.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_MergeCells(JNIEnv* env, jclass, jint first, jint last) {
  return guarded(env, jboolean{JNI_FALSE},
                 [&] { return toHostBool(compositionsMgr().mergeCells(cellIndexFromHost(first), cellIndexFromHost(last))); });
}

// One `n` serves the whole selection. It goes on as a signed number without a test here, so a 0 or
// a negative value is for the manager to judge.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_SplitCells(JNIEnv* env, jclass, jintArray indexes, jint n) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostIntArray selected(env, indexes);
    return toHostBool(compositionsMgr().splitCells(cells(selected), n));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_CellWidth(JNIEnv* env, jclass, jint first, jint last,
                                                             jint numerator, jint denominator) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    // The fraction is passed as two separate integers and is not built here, so a denominator of 0
    // reaches the manager before an LMFraction is made from it by this export.
    return toHostBool(compositionsMgr().setCellWidth(cellIndexFromHost(first), cellIndexFromHost(last), numerator, denominator));
  });
}

JNIEXPORT jintArray JNICALL Java_PerformanceManager_GetCellWidth(JNIEnv* env, jclass, jint first, jint last) {
  return guardedFraction(env, [&] {
    std::optional<LMFraction> width = compositionsMgr().cellWidth(cellIndexFromHost(first), cellIndexFromHost(last));
    // A width of 1/2 goes out as the pair 1, 2. When the manager has no width to give, the pair is
    // 0, 0, which can't be mistaken for a real width because no fraction has the denominator 0.
    return width ? toHostFractionPair(env, width->numerator(), width->denominator()) : toHostFractionPair(env, 0, 0);
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_AppendRows(JNIEnv* env, jclass, jint n) {
  return guarded(env, jboolean{JNI_FALSE}, [&] { return toHostBool(compositionsMgr().appendRows(n)); });
}

JNIEXPORT jintArray JNICALL Java_PerformanceManager_GetBoundCells(JNIEnv* env, jclass, jint index) {
  return guardedIntArray(env, [&] {
    // The vector is kept in a local because the span passed on the next line only points into it.
    std::vector<unsigned> group = compositionsMgr().boundCells(cellIndexFromHost(index));
    return toHostIntArray(env, std::span<const unsigned>(group));
  });
}

// ---------------------------------------------------------------- restore and propagate

JNIEXPORT void JNICALL Java_PerformanceManager_RestoreCells___3I(JNIEnv* env, jclass, jintArray indexes) {
  // Restoring and propagating return nothing to the host, so a selection the manager refuses looks
  // the same from outside as one it carried out.
  guarded(env, [&] {
    HostIntArray selected(env, indexes);
    compositionsMgr().restoreCells(cells(selected));
  });
}

JNIEXPORT void JNICALL Java_PerformanceManager_PropagateCells___3I(JNIEnv* env, jclass, jintArray indexes) {
  guarded(env, [&] {
    HostIntArray selected(env, indexes);
    compositionsMgr().propagateCells(cells(selected));
  });
}

JNIEXPORT void JNICALL Java_PerformanceManager_RestoreItem(JNIEnv* env, jclass, jstring item) {
  // The handle is resolved inside the guarded body, and the resulting pointer is passed on without
  // a test here. PropagateItem does the same.
  guarded(env, [&] { compositionsMgr().restoreItem(itemFromHost(env, item)); });
}

JNIEXPORT void JNICALL Java_PerformanceManager_PropagateItem(JNIEnv* env, jclass, jstring item) {
  guarded(env, [&] { compositionsMgr().propagateItem(itemFromHost(env, item)); });
}

JNIEXPORT void JNICALL Java_PerformanceManager_RemoveUselessSpecifics(JNIEnv* env, jclass, jint index) {
  // Works on a single cell by index, where RestoreCells and PropagateCells take a selection.
  guarded(env, [&] { compositionsMgr().removeUselessSpecifics(cellIndexFromHost(index)); });
}

// ---------------------------------------------------------------- texts of a cell

#define VELA_CELL_TEXT_EXPORTS(Name, getter, setter)                                                        \
  JNIEXPORT jstring JNICALL Java_PerformanceManager_Get##Name(JNIEnv* env, jclass, jint index) {            \
    return guardedText(env, [&] { return ToHostString(env, compositionsMgr().getter(cellIndexFromHost(index)).view()); }); \
  }                                                                                                         \
  JNIEXPORT void JNICALL Java_PerformanceManager_Set##Name(JNIEnv* env, jclass, jint index, jstring text) { \
    guarded(env, [&] {                                                                                      \
      HostString value(env, text);                                                                          \
      compositionsMgr().setter(cellIndexFromHost(index), RWCString(value.str()));                                   \
    });                                                                                                     \
  }

// Each use defines two exports. This one makes GetCellAlias, which calls cellAlias, and
// SetCellAlias, which calls setCellAlias. The first argument becomes part of the exported symbol
// and must match the Java method name exactly. No semicolon follows, as the expansion consists of
// complete function definitions.
VELA_CELL_TEXT_EXPORTS(CellAlias, cellAlias, setCellAlias)
VELA_CELL_TEXT_EXPORTS(CellVernacularAlias, cellVernacularAlias, setCellVernacularAlias)
VELA_CELL_TEXT_EXPORTS(CellComments, cellComments, setCellComments)

#undef VELA_CELL_TEXT_EXPORTS

// ---------------------------------------------------------------- strokes of a cell

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetMultiStroke__I(JNIEnv* env, jclass, jint index) {
  // This overload names a cell by its index, and so depends on which item is current; the next one
  // takes an item handle and does not.
  return guarded(env, jstring{nullptr},
                 [&] { return handleOrZero(env, compositionsMgr().cellStrokes(cellIndexFromHost(index))); });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetMultiStroke__Ljava_lang_String_2(JNIEnv* env, jclass,
                                                                                     jstring item) {
  // itemStrokes is a static function, so this path needs neither the manager instance nor a
  // current item.
  return guarded(env, jstring{nullptr},
                 [&] { return handleOrZero(env, TWCompositionsMgr::itemStrokes(itemFromHost(env, item))); });
}

// This setter and the three after it address the strokes of a cell through its index. The value is
// handed on as it came, with no range applied here, and the host gets no answer.
JNIEXPORT void JNICALL Java_PerformanceManager_SetCellStrokesEmphasis(JNIEnv* env, jclass, jint index, jint value) {
  guarded(env, [&] { compositionsMgr().setCellStrokesEmphasis(cellIndexFromHost(index), value); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetCellStrokesPitch(JNIEnv* env, jclass, jint index, jint value) {
  guarded(env, [&] { compositionsMgr().setCellStrokesPitch(cellIndexFromHost(index), value); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetCellStrokesOctave(JNIEnv* env, jclass, jint index, jint value) {
  guarded(env, [&] { compositionsMgr().setCellStrokesOctave(cellIndexFromHost(index), value); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetCellStrokesStyle(JNIEnv* env, jclass, jint index, jstring style) {
  guarded(env, [&] {
    HostString value(env, style);
    compositionsMgr().setCellStrokesStyle(cellIndexFromHost(index), RWCString(value.str()));
  });
}

// ---------------------------------------------------------------- strokes of a multi-stroke

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetSingleStrokes(JNIEnv* env, jclass, jstring strokes) {
  return guardedText(env, [&] {
    TWMultiStroke* set = strokesFromHost(env, strokes);
    // The separator is the shared kNamesSeparator, the same one the list of available strokes
    // uses. A handle that names no set gives an empty text, not the "0" that handleOrZero would
    // give.
    return ToHostString(env, set != nullptr ? set->list(std::string(kNamesSeparator)) : std::string());
  });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetSingleStrokeName(JNIEnv* env, jclass, jstring stroke) {
  // The lambda has no declared return type, so it returns a copy even if name() gives a reference.
  // strokeText thus never holds a reference into the stroke.
  return strokeText(env, stroke, [](const TWAnyStroke& found) { return found.name(); });
}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetSingleStrokeStyle(JNIEnv* env, jclass, jstring stroke) {
  return strokeText(env, stroke, [](const TWAnyStroke& found) { return found.style(); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetSingleStrokeEmphasis(JNIEnv* env, jclass, jstring stroke) {
  // As strokeValue answers 0 for an unknown handle, a 0 from this export or the two below does not
  // prove that the stroke exists.
  return strokeValue(env, stroke, [](const TWAnyStroke& found) { return found.emphasis(); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetSingleStrokePitch(JNIEnv* env, jclass, jstring stroke) {
  return strokeValue(env, stroke, [](const TWAnyStroke& found) { return found.pitch(); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetSingleStrokeOctave(JNIEnv* env, jclass, jstring stroke) {
  return strokeValue(env, stroke, [](const TWAnyStroke& found) { return found.octave(); });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_AddSingleStroke(JNIEnv* env, jclass, jstring strokes, jstring sound,
                                                                  jint emphasis, jint pitch, jint octave,
                                                                  jstring style) {
  return guarded(env, jstring{nullptr}, [&] {
    // The set may be null when the handle names none; it is passed on untested, and a null result
    // comes back to the host as "0". Emphasis, pitch and octave are three plain integers in a row,
    // so the compiler would not notice if two were swapped.
    TWMultiStroke* set = strokesFromHost(env, strokes);
    HostString soundText(env, sound);
    HostString styleText(env, style);
    TWAnyStroke* added = compositionsMgr().addSingleStroke(set, swarManager(), RWCString(soundText.str()), emphasis,
                                                           pitch, octave, RWCString(styleText.str()));
    return handleOrZero(env, added);
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_RemoveSingleStroke(JNIEnv* env, jclass, jstring strokes,
                                                                     jstring stroke) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    // C++ does not fix which of the two handles is looked up first, so neither lookup may depend
    // on the other.
    return toHostBool(compositionsMgr().removeSingleStroke(strokesFromHost(env, strokes),
                                                           strokeFromHost(env, stroke)));
  });
}

JNIEXPORT void JNICALL Java_PerformanceManager_RemoveAllSingleStrokes(JNIEnv* env, jclass, jstring strokes) {
  // The set itself stays addressed by its handle; only the manager is told to empty it, and no
  // result is reported.
  guarded(env, [&] { compositionsMgr().removeAllSingleStrokes(strokesFromHost(env, strokes)); });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAllStrokeStyles(JNIEnv* env, jclass, jstring instrument) {
  // The style list comes from a static function and depends only on the instrument passed in, not
  // on the current selection.
  return guardedText(
      env, [&] { return ToHostString(env, TWCompositionsMgr::strokeStyleList(instrumentFromHost(env, instrument))); });
}

// ---------------------------------------------------------------- new items

JNIEXPORT jstring JNICALL Java_PerformanceManager_AddStroke(JNIEnv* env, jclass, jstring instrument, jstring folder,
                                                            jstring name, jstring alias, jstring vernacularAlias,
                                                            jstring comments) {
  return guarded(env, jstring{nullptr}, [&] {
    // The host's texts are converted in separate statements before the call, so their order is
    // fixed; the instrument and folder lookups inside the argument list have no fixed order.
    HostString nameText(env, name);
    HostString aliasText(env, alias);
    HostString vernacularText(env, vernacularAlias);
    HostString commentsText(env, comments);
    // The silence stroke is fetched from the strokes manager and passed in with the texts. A null
    // result, when no item was made, becomes "0".
    TWMultiStroke* strokes = compositionsMgr().addStroke(
        instrumentFromHost(env, instrument), folderFromHost(env, folder), RWCString(nameText.str()),
        RWCString(aliasText.str()), RWCString(vernacularText.str()), RWCString(commentsText.str()),
        strokesManager().silence());
    return handleOrZero(env, strokes);
  });
}

// The first string is unnamed because it is unused. It can't be dropped, as JNI passes arguments
// by position and the folder would then receive the wrong one.
JNIEXPORT jstring JNICALL Java_PerformanceManager_AddSequence(JNIEnv* env, jclass, jstring, jstring folder,
                                                              jstring name, jstring comments, jint beats,
                                                              jint wrapAt, jint rows, jint sam) {
  return guarded(env, jstring{nullptr}, [&] {
    HostString nameText(env, name);
    HostString commentsText(env, comments);
    // The four numbers share one type, so their order (beats, wrapAt, rows, sam) is a matter of
    // care: a swap would still compile.
    TWRhythmicSequence* cycle = compositionsMgr().addSequence(
        folderFromHost(env, folder), RWCString(nameText.str()), RWCString(commentsText.str()), beats, wrapAt, rows,
        sam);
    return handleOrZero(env, cycle);
  });
}

// ---------------------------------------------------------------- properties of a sequence

JNIEXPORT jint JNICALL Java_PerformanceManager_GetWrapAt(JNIEnv* env, jclass, jstring item) {
  // The host receives whole numbers only: a wrap of 15/2 is reported as 7. The number of rows is
  // cut in the same way, whereas the tempos below are passed on without such a step.
  return sequenceValue(env, item, [](TWRhythmicSequence& found) { return found.WrapAt().integerPart(); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetNrOfRows(JNIEnv* env, jclass, jstring item) {
  return sequenceValue(env, item, [](TWRhythmicSequence& found) { return found.NrOfRows().integerPart(); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetFromTempo(JNIEnv* env, jclass, jstring item) {
  return sequenceValue(env, item, [](TWRhythmicSequence& found) { return found.fromTempo(); });
}
JNIEXPORT jint JNICALL Java_PerformanceManager_GetToTempo(JNIEnv* env, jclass, jstring item) {
  return sequenceValue(env, item, [](TWRhythmicSequence& found) { return found.toTempo(); });
}

JNIEXPORT void JNICALL Java_PerformanceManager_SetNrOfBeats(JNIEnv* env, jclass, jstring item, jint n) {
  // This setter passes on whatever pointer the handle lookup yields, without the null test that
  // sequenceValue makes for the getters.
  guarded(env, [&] { compositionsMgr().setNrOfBeats(sequenceFromHost(env, item), n); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetWrapAt(JNIEnv* env, jclass, jstring item, jint n) {
  guarded(env, [&] { compositionsMgr().setWrapAt(sequenceFromHost(env, item), n); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetNrOfRows(JNIEnv* env, jclass, jstring item, jint n) {
  guarded(env, [&] { compositionsMgr().setNrOfRows(sequenceFromHost(env, item), n); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetSam(JNIEnv* env, jclass, jstring item, jint n) {
  // The handle is looked up as an item here, while the neighbouring setters look theirs up as a
  // sequence.
  guarded(env, [&] { compositionsMgr().setSam(itemFromHost(env, item), n); });
}
JNIEXPORT void JNICALL Java_PerformanceManager_SetTempoRange(JNIEnv* env, jclass, jstring item, jint from, jint to) {
  // Both ends travel in one call, so the manager can judge them together; their order is not
  // checked here.
  guarded(env, [&] { compositionsMgr().setTempoRange(sequenceFromHost(env, item), from, to); });
}

// ---------------------------------------------------------------- operations that do nothing

JNIEXPORT jboolean JNICALL Java_PerformanceManager_AddNewNote(JNIEnv*, jclass, jint, jint) { return JNI_FALSE; }
// The answer is false whatever the arguments. The symbol is still exported because the JVM looks
// native methods up by name, and calling one it can't find throws UnsatisfiedLinkError.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_DeleteNote(JNIEnv*, jclass, jint, jint) { return JNI_FALSE; }
// Not to be confused with the overload that takes a text: this one changes no cells.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_UpdateCells__II(JNIEnv*, jclass, jint, jint) { return JNI_FALSE; }
JNIEXPORT jboolean JNICALL Java_PerformanceManager_MoveCellsBoundaries__II(JNIEnv*, jclass, jint, jint) {
  return JNI_FALSE;
}
// The name's ending, Lfraction_2, encodes an object of the Java class `fraction` from the default
// package. The object is never looked at.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_MoveCellsBoundaries__IILfraction_2(JNIEnv*, jclass, jint, jint,
                                                                                     jobject) {
  return JNI_FALSE;
}
JNIEXPORT jboolean JNICALL Java_PerformanceManager_MoveNote(JNIEnv*, jclass, jint, jint, jint, jint) {
  return JNI_FALSE;
}
JNIEXPORT void JNICALL Java_PerformanceManager_AddSingleStrokes(JNIEnv*, jclass, jstring, jstring, jint, jint, jint) {}
JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAllSingleStrokes(JNIEnv* env, jclass, jstring) {
  // The bytes C2 A7 are U+00A7 in UTF-8 and end each name, the last one included. The literal is
  // split after the escape because a hex escape takes in every hex digit that follows, so a name
  // beginning with A to F would otherwise be swallowed.
  return guardedText(env, [&] { return ToHostString(env, "Stroke1\xC2\xA7" "Stroke2\xC2\xA7"); });
}

}  // extern "C"
