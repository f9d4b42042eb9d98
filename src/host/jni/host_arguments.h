// The host's arguments as core values: one conversion for each kind of
// argument, with one meaning everywhere, so that every export checks its
// arguments the same way before any state changes.
//
// Objects named by handles resolve only to live objects that the host may
// name (platform/handle_registry.h): an item or folder must also be held by
// the library it names as its own, so an internal copy that still points at
// a library (the undo snapshot) is never taken for one of its items.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>

class TWAnyStroke;
class TWFolder;
class TWInstrument;
class TWMultiStroke;
class TWRhythmicItem;
class TWRhythmicSequence;

// A composition slot 0 to 3, or -1 for any other number.
std::int64_t slotFromHost(jint slot);

// A cell index; kNoCell (past every sequence's end) for a negative number.
inline constexpr std::size_t kNoCell = static_cast<std::size_t>(-1);
std::size_t cellIndexFromHost(jint cell);

// An item held by its library; null otherwise.
TWRhythmicItem* itemFromHost(JNIEnv* env, jstring handle);
// A sequence (cycle, pattern, composed sequence) held by its library.
TWRhythmicSequence* sequenceFromHost(JNIEnv* env, jstring handle);
// A folder held by its library.
TWFolder* folderFromHost(JNIEnv* env, jstring handle);
// A base's instrument, by the handle the base lists give.
TWInstrument* instrumentFromHost(JNIEnv* env, jstring handle);
// A base's instrument, by its name.
TWInstrument* baseNamedByHost(JNIEnv* env, jstring name);
// A multi-stroke or a single stroke, by the handles the cell exports give.
TWMultiStroke* strokesFromHost(JNIEnv* env, jstring handle);
TWAnyStroke* strokeFromHost(JNIEnv* env, jstring handle);
