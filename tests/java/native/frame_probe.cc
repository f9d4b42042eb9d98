// Natives of the JVM test class FrameProbe: entry points that exercise the
// call frame (conversions, guard, callbacks from foreign threads, handles)
// and exist only in the test variant of the library.

#include <jni.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/handle_registry.h"
#include "platform/host_messages.h"
#include "host/jni/guard.h"
#include "host/jni/host_callbacks.h"
#include "host/jni/host_values.h"

namespace {

// Lets Java tests drive both directions of the JNI boundary: values converted in and out, and core
// callbacks raised on various threads. Each export hands its work as a lambda to a guard function,
// together with a fallback value where the variant takes one. Most exports stand alone, but two
// kinds of state outlast a call. Objects made by the two factory exports live on the heap until
// their handle text comes back to the release export. Forgetting the VM changes the callback
// registration that later broadcasts rely on.
struct ProbeObject : TWHostNamed {};
// Shares only its base with ProbeObject: isLive looks a handle up as ProbeObject, while release
// looks it up as TWHostNamed.
struct OtherProbeObject : TWHostNamed {};

// A core text written in the core's own code page, not obtained from the host.
constexpr const char* kCoreSample = "धा तिरकिट ధ ñ 𝄞";

// Runs body on a new native thread. An exception must not escape body, because the caller's guard
// cannot catch across threads and std::terminate would end the process.
template <class Body>
void onForeignThread(Body body) {
  std::thread thread(body);
  // Waiting here keeps the locals that body captured by reference alive while it runs.
  thread.join();
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_FrameProbe_echo(JNIEnv* env, jclass, jstring text) {
  return guardedText(env, [&] { return ToHostString(env, HostString(env, text).str()); });
}

JNIEXPORT jboolean JNICALL Java_FrameProbe_isNull(JNIEnv* env, jclass, jstring text) {
  return guarded(env, jboolean{JNI_FALSE}, [&] { return toHostBool(HostString(env, text).isNull()); });
}

// Counts bytes of the converted core string, not Java chars, so non-ASCII text can differ from
// String.length(). An empty string gives 0, distinct from the fallback -1.
JNIEXPORT jint JNICALL Java_FrameProbe_byteLength(JNIEnv* env, jclass, jstring text) {
  return guarded(env, jint{-1}, [&] { return static_cast<jint>(HostString(env, text).str().size()); });
}

JNIEXPORT jstring JNICALL Java_FrameProbe_coreSample(JNIEnv* env, jclass) {
  return guardedText(env, [&] { return ToHostString(env, kCoreSample); });
}

JNIEXPORT jstring JNICALL Java_FrameProbe_emptyString(JNIEnv* env, jclass) {
  return guardedText(env, [&] { return ToHostString(env, ""); });
}

JNIEXPORT jstring JNICALL Java_FrameProbe_nullHandle(JNIEnv* env, jclass) {
  return guarded(env, jstring{}, [&] { return toHostHandle(env, nullptr); });
}

JNIEXPORT jintArray JNICALL Java_FrameProbe_echoInts(JNIEnv* env, jclass, jintArray values) {
  return guardedIntArray(env, [&] { return toHostIntArray(env, HostIntArray(env, values).values()); });
}

JNIEXPORT jintArray JNICALL Java_FrameProbe_fractionPair(JNIEnv* env, jclass, jint numerator,
                                                         jlong denominator) {
  return guardedFraction(env, [&] {
    // Java has no unsigned int, hence the jlong. 4294967295 passes, while -1 and 4294967296 throw
    // before the cast could wrap them to 4294967295 and 0. Zero is let through.
    if (denominator < 0 || denominator > jlong{UINT32_MAX}) throw std::range_error("denominator");
    return toHostFractionPair(env, numerator, static_cast<std::uint32_t>(denominator));
  });
}

JNIEXPORT void JNICALL Java_FrameProbe_broadcastFromForeignThread(JNIEnv* env, jclass, jstring text) {
  guarded(env, [&] {
    // Converted before the thread starts, since env and the local reference text are valid only on
    // the calling thread.
    const std::string message = HostString(env, text).str();
    onForeignThread([&] { BroadcastCoreMessage(message); });
  });
}

// Sends threads times each messages: 2 and 3 give "0:0" to "1:2". Order holds within a thread, not
// between threads.
JNIEXPORT void JNICALL Java_FrameProbe_broadcastFromForeignThreads(JNIEnv* env, jclass, jint threads,
                                                                   jint each) {
  guarded(env, [&] {
    std::vector<std::thread> running;
    for (jint t = 0; t < threads; ++t) {
      // Captures t by value because the loop goes on changing it while the thread runs.
      running.emplace_back([t, each] {
        for (jint i = 0; i < each; ++i) BroadcastCoreMessage(std::to_string(t) + ":" + std::to_string(i));
      });
    }
    // Destroying a joinable std::thread calls std::terminate, so each is joined before the vector
    // goes.
    for (auto& thread : running) thread.join();
  });
}

// Reports on the calling host thread and answers whether the thread is still
// attached afterwards (a callback must not detach a thread it did not attach).
JNIEXPORT jboolean JNICALL Java_FrameProbe_broadcastOnHostThread(JNIEnv* env, jclass, jstring text) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    BroadcastCoreMessage(HostString(env, text).str());
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK) return toHostBool(false);
    JNIEnv* current = nullptr;
    // GetEnv does not attach: on a detached thread it returns JNI_EDETACHED, which gives false
    // here.
    return toHostBool(vm->GetEnv(reinterpret_cast<void**>(&current), JNI_VERSION_1_8) == JNI_OK &&
                      current == env);
  });
}

JNIEXPORT void JNICALL Java_FrameProbe_showElementFromForeignThread(JNIEnv* env, jclass, jint layout,
                                                                    jint element) {
  guarded(env, [&] { onForeignThread([&] { ShowCurrentlyPlayingElement(layout, element); }); });
}

JNIEXPORT void JNICALL Java_FrameProbe_stopFromForeignThread(JNIEnv* env, jclass) {
  guarded(env, [] { onForeignThread([] { StopPerformance(); }); });
}

JNIEXPORT void JNICALL Java_FrameProbe_statusText(JNIEnv* env, jclass, jclass performanceManager,
                                                  jstring text) {
  guarded(env, [&] {
    // Stays alive until the lambda ends, so the text is set within the scope;
    // statusTextOutsideStartUp makes the same call without one.
    StatusBarScope scope(env, performanceManager);
    SetStatusBarText(HostString(env, text).str());
  });
}

JNIEXPORT void JNICALL Java_FrameProbe_statusTextOutsideStartUp(JNIEnv* env, jclass, jstring text) {
  guarded(env, [&] { SetStatusBarText(HostString(env, text).str()); });
}

// Drops the registered VM, as if RegisterSelf had never been called.
JNIEXPORT void JNICALL Java_FrameProbe_forgetVm(JNIEnv* env, jclass) {
  guarded(env, [] {
    releaseHostCallbacks();
    installHostCallbacks();
  });
}

JNIEXPORT jstring JNICALL Java_FrameProbe_newObject(JNIEnv* env, jclass) {
  // No pointer is kept here, so the returned handle is the only way back to the object.
  return guarded(env, jstring{}, [&] { return toHostHandle(env, new ProbeObject); });
}

JNIEXPORT jstring JNICALL Java_FrameProbe_newOtherObject(JNIEnv* env, jclass) {
  return guarded(env, jstring{}, [&] { return toHostHandle(env, new OtherProbeObject); });
}

JNIEXPORT jboolean JNICALL Java_FrameProbe_isLive(JNIEnv* env, jclass, jstring handle) {
  return guarded(env, jboolean{JNI_FALSE},
                 [&] { return toHostBool(objectFromHost<ProbeObject>(env, handle) != nullptr); });
}

JNIEXPORT jboolean JNICALL Java_FrameProbe_release(JNIEnv* env, jclass, jstring handle) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    TWHostNamed* object = objectFromHost<TWHostNamed>(env, handle);
    // Deleting null does nothing, so a handle that resolves to no object just gives false.
    delete object;
    return toHostBool(object != nullptr);
  });
}

JNIEXPORT jint JNICALL Java_FrameProbe_throwingExport(JNIEnv* env, jclass) {
  // The explicit return type is needed: a lambda that only throws would deduce void.
  return guarded(env, jint{-1}, []() -> jint { throw std::runtime_error("refused"); });
}

JNIEXPORT jstring JNICALL Java_FrameProbe_throwingTextExport(JNIEnv* env, jclass) {
  return guardedText(env, []() -> jstring { throw std::bad_alloc(); });
}

JNIEXPORT jintArray JNICALL Java_FrameProbe_throwingArrayExport(JNIEnv* env, jclass) {
  // An int is no std::exception, so only a catch-all handler can stop it.
  return guardedIntArray(env, []() -> jintArray { throw 42; });
}

// Leaves a Java exception pending (a failed lookup) without throwing in C++.
JNIEXPORT jint JNICALL Java_FrameProbe_pendingJavaExceptionExport(JNIEnv* env, jclass) {
  return guarded(env, jint{-1}, [&] {
    // FindClass returns null and leaves the Java error pending, yet the lambda still ends normally
    // with 1, not the fallback -1.
    env->FindClass("no/such/HostClass");
    return jint{1};
  });
}

}  // extern "C"
