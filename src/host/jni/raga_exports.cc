// The exports of ragas: the description of the raga a folder belongs to,
// new ragas, changes and removal. A raga is named by the handle of any
// folder of it; the record is that of the folder's root.
//
// The host's argument order for AddNewRaga is its own: the three numbers
// thaat, jati, vadi, the three lists moods, aroha, avaroha, then samvadi and
// time.

#include <jni.h>

#include <cstdint>
#include <span>
#include <vector>

#include "compose/compositions_mgr.h"
#include "host/jni/guard.h"
#include "host/jni/host_arguments.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "library/raga_library.h"
#include "library/swar.h"

namespace {

// Copies the host's array, in order, into a vector that can be used after the HostIntArray wrapper
// has ended with this function.
std::vector<std::int32_t> numbers(JNIEnv* env, jintArray array) {
  HostIntArray values(env, array);
  std::vector<std::int32_t> read;
  // The elements come out unsigned; the cast brings the sign back, so 0xFFFFFFFF is stored as -1.
  for (unsigned v : values.values()) read.push_back(static_cast<std::int32_t>(v));
  return read;
}

// Goes from handle to folder to raga. The result can be null, so each caller in this file tests it
// before reading.
TWRaagProperties* ragaFromHost(JNIEnv* env, jstring handle) { return ragaOf(folderFromHost(env, handle)); }

// Shared body of the single-number getters: finds the raga and applies `read` to it. A handle
// without a raga gives 0, which the host cannot tell from a raga whose value is 0.
template <class F>
jint ragaValue(JNIEnv* env, jstring handle, F&& read) {
  return guarded(env, jint{0}, [&] {
    TWRaagProperties* raga = ragaFromHost(env, handle);
    // The braces refuse a narrowing conversion, so a reader that returned a 64-bit number would
    // not compile here.
    return raga != nullptr ? jint{read(*raga)} : jint{0};
  });
}

// The list counterpart of ragaValue. Without a raga `values` stays empty, and the empty span still
// goes through toHostIntArray.
template <class F>
jintArray ragaList(JNIEnv* env, jstring handle, F&& read) {
  return guardedIntArray(env, [&] {
    TWRaagProperties* raga = ragaFromHost(env, handle);
    std::vector<int> values;
    if (raga != nullptr) values = read(*raga);
    return toHostIntArray(env, std::span<const int>(values));
  });
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetRagaName(JNIEnv* env, jclass, jstring handle) {
  return guardedText(env, [&] {
    TWRaagProperties* raga = ragaFromHost(env, handle);
    // Both branches give a string view, so a missing raga is converted as empty text by the same
    // call as a real name.
    return ToHostString(env, raga != nullptr ? raga->name().view() : std::string_view());
  });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetRagaThaat(JNIEnv* env, jclass, jstring handle) {
  return ragaValue(env, handle, [](const TWRaagProperties& r) { return r.thaat(); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetRagaJati(JNIEnv* env, jclass, jstring handle) {
  return ragaValue(env, handle, [](const TWRaagProperties& r) { return r.jati(); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetRagaTime(JNIEnv* env, jclass, jstring handle) {
  return ragaValue(env, handle, [](const TWRaagProperties& r) { return r.time(); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetRagaVadi(JNIEnv* env, jclass, jstring handle) {
  // The vadi passes through notePosition before it reaches the host, as the samvadi does; thaat,
  // jati and time go out as stored.
  return ragaValue(env, handle, [](const TWRaagProperties& r) { return notePosition(r.vadi()); });
}

JNIEXPORT jint JNICALL Java_PerformanceManager_GetRagaSamvadi(JNIEnv* env, jclass, jstring handle) {
  return ragaValue(env, handle, [](const TWRaagProperties& r) { return notePosition(r.samvadi()); });
}

JNIEXPORT jintArray JNICALL Java_PerformanceManager_GetRagaMoods(JNIEnv* env, jclass, jstring handle) {
  return ragaList(env, handle, [](const TWRaagProperties& r) {
    std::vector<int> moods;
    // One number per mood, in stored order, so the index identifies the mood: true, false, true
    // becomes 1, 0, 1.
    for (bool mood : r.moods()) moods.push_back(mood ? 1 : 0);
    return moods;
  });
}

JNIEXPORT jintArray JNICALL Java_PerformanceManager_GetRagaAroha(JNIEnv* env, jclass, jstring handle) {
  return ragaList(env, handle, [](const TWRaagProperties& r) { return semitonesOf(r.aroha()); });
}

JNIEXPORT jintArray JNICALL Java_PerformanceManager_GetRagaAvaroha(JNIEnv* env, jclass, jstring handle) {
  return ragaList(env, handle, [](const TWRaagProperties& r) { return semitonesOf(r.avaroha()); });
}

// Samvadi and time follow the lists here but precede the moods in UpdateRaga. Neighbouring
// parameters share a type, so two swapped arguments would still compile.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_AddNewRaga(JNIEnv* env, jclass, jstring base, jstring name,
                                                              jint thaat, jint jati, jint vadi, jintArray moods,
                                                              jintArray aroha, jintArray avaroha, jint samvadi,
                                                              jint time) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    // The base is given by its name, whereas UpdateRaga and RemoveRaga take a folder handle.
    HostString baseName(env, base);
    HostString ragaName(env, name);
    TWRagaValues values;
    values.name = RWCString(ragaName.str());
    values.thaat = thaat;
    values.jati = jati;
    values.vadi = vadi;
    values.samvadi = samvadi;
    values.time = time;
    values.moods = numbers(env, moods);
    values.aroha = numbers(env, aroha);
    values.avaroha = numbers(env, avaroha);
    return toHostBool(compositionsMgr().addNewRaga(RWCString(baseName.str()), values));
  });
}

// Aroha and avaroha are not among the parameters, so those two lists in `values` stay as
// TWRagaValues constructs them.
JNIEXPORT jboolean JNICALL Java_PerformanceManager_UpdateRaga(JNIEnv* env, jclass, jstring handle, jstring name,
                                                              jint thaat, jint jati, jint vadi, jint samvadi,
                                                              jint time, jintArray moods) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    HostString ragaName(env, name);
    TWRagaValues values;
    values.name = RWCString(ragaName.str());
    values.thaat = thaat;
    values.jati = jati;
    values.vadi = vadi;
    values.samvadi = samvadi;
    values.time = time;
    values.moods = numbers(env, moods);
    // The manager receives the folder, not its raga, and no null test is made in this shim.
    return toHostBool(compositionsMgr().updateRaga(folderFromHost(env, handle), values));
  });
}

JNIEXPORT jboolean JNICALL Java_PerformanceManager_RemoveRaga(JNIEnv* env, jclass, jstring handle) {
  // As in UpdateRaga, the handle is resolved to a folder and the manager's answer decides the
  // result.
  return guarded(env, jboolean{JNI_FALSE},
                 [&] { return toHostBool(compositionsMgr().removeRaga(folderFromHost(env, handle))); });
}

}  // extern "C"
