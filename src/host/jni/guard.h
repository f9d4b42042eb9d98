// The guard around every export: no C++ exception and no Java exception
// raised by the core leaves an export.
//
// An export is written as
//   return guarded(env, neutral, [&] { ...convert, call one method, convert... });
// When the body throws anything, or leaves a Java exception pending (a failed
// JNI call, see host_values.h), the pending exception is cleared and the
// neutral value (false, 0, -1, a null string, ...) is returned. The variants
// below build neutral host objects (an empty string, an empty array, {0, 0})
// only when they are needed.
#pragma once

#include <jni.h>

#include <utility>

#include "host/jni/host_values.h"

namespace guard_detail {
inline void clearPending(JNIEnv* env) noexcept {
  if (env && env->ExceptionCheck()) env->ExceptionClear();
}

inline bool pending(JNIEnv* env) noexcept { return env && env->ExceptionCheck(); }

// Runs makeNeutral after clearing; if even that fails, null.
template <class R, class M>
R neutralObject(JNIEnv* env, M&& makeNeutral) noexcept {
  clearPending(env);
  if (!env) return nullptr;
  try {
    return std::forward<M>(makeNeutral)();
  } catch (...) {
    clearPending(env);
    return nullptr;
  }
}
}  // namespace guard_detail

template <class R, class F>
R guarded(JNIEnv* env, R neutral, F&& body) noexcept {
  try {
    R result = std::forward<F>(body)();
    if (!guard_detail::pending(env)) return result;
  } catch (...) {
  }
  guard_detail::clearPending(env);
  return neutral;
}

// For exports with no result.
template <class F>
void guarded(JNIEnv* env, F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (...) {
  }
  guard_detail::clearPending(env);
}

// A text result whose neutral value is the empty string.
template <class F>
jstring guardedText(JNIEnv* env, F&& body) noexcept {
  try {
    jstring result = std::forward<F>(body)();
    if (!guard_detail::pending(env)) return result;
  } catch (...) {
  }
  return guard_detail::neutralObject<jstring>(env, [env] { return ToHostString(env, ""); });
}

// An integer-list result whose neutral value is the empty array.
template <class F>
jintArray guardedIntArray(JNIEnv* env, F&& body) noexcept {
  try {
    jintArray result = std::forward<F>(body)();
    if (!guard_detail::pending(env)) return result;
  } catch (...) {
  }
  return guard_detail::neutralObject<jintArray>(
      env, [env] { return toHostIntArray(env, std::span<const int>()); });
}

// A fraction result whose neutral value is {0, 0}.
template <class F>
jintArray guardedFraction(JNIEnv* env, F&& body) noexcept {
  try {
    jintArray result = std::forward<F>(body)();
    if (!guard_detail::pending(env)) return result;
  } catch (...) {
  }
  return guard_detail::neutralObject<jintArray>(env, [env] { return toHostFractionPair(env, 0, 0); });
}
