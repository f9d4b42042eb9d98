// Conversions between host (JNI) values and core values, for the export shims.
//
// Arguments: HostString (a host string, null-aware), HostIntArray (a host int
// array as unsigned values), fromHostBool, objectFromHost (a handle argument
// resolved through the registry of live objects). Results: ToHostString,
// toHostHandle, toHostIntArray, toHostFractionPair, toHostBool.
//
// A JNI call that fails (the JVM is out of memory, the argument is not what
// its type says) throws HostCallFailed with the Java exception left pending;
// the export's guard clears it and answers the neutral value.
//
// Texts: the core's texts are UTF-8 (host/host_text.h). A host string is
// converted to UTF-8 on entry and back to UTF-16 on return, so a text made from
// a host string comes back unchanged.
#pragma once

#include <jni.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle_registry.h"

struct HostCallFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A host string argument as a core text for the duration of the call. The host
// passes null for "no object"; that is kept apart from the empty string and is
// never handed to a JNI string function.
class HostString {
 public:
  HostString(JNIEnv* env, jstring text);
  HostString(const HostString&) = delete;
  HostString& operator=(const HostString&) = delete;

  bool isNull() const { return null_; }
  // The text, or null when the host passed null.
  const char* get() const { return null_ ? nullptr : text_.c_str(); }
  // The text; empty when the host passed null.
  const std::string& str() const { return text_; }
  const char* orEmpty() const { return text_.c_str(); }

 private:
  std::string text_;
  bool null_;
};

// A host int array argument, copied in order into unsigned values (negative
// elements wrap, as the core's unsigned arrays hold them). A null array reads
// as empty; isNull tells the two apart.
class HostIntArray {
 public:
  HostIntArray(JNIEnv* env, jintArray array);
  HostIntArray(const HostIntArray&) = delete;
  HostIntArray& operator=(const HostIntArray&) = delete;

  bool isNull() const { return null_; }
  const std::vector<unsigned>& values() const { return values_; }

 private:
  std::vector<unsigned> values_;
  bool null_;
};

// Non-zero is true.
inline bool fromHostBool(jboolean value) { return value != JNI_FALSE; }
inline jboolean toHostBool(bool value) { return value ? JNI_TRUE : JNI_FALSE; }

// The live object of type T named by a handle argument; null for a null,
// malformed, stale or forged handle, or an object of another type.
template <class T>
T* objectFromHost(JNIEnv* env, jstring handle) {
  HostString text(env, handle);
  return objectForHandle<T>(text.get());
}

// A new host string holding `text` (UTF-8, see host/host_text.h). An empty or
// null text gives an empty host string, never null.
jstring ToHostString(JNIEnv* env, std::string_view text);
jstring ToHostString(JNIEnv* env, const char* text);

// The handle text of `object` as a host string; null when there is no object.
jstring toHostHandle(JNIEnv* env, const TWHostNamed* object);

// A new host int array holding `values` in order (unsigned values above
// INT32_MAX wrap to negative ints, as the host reads them).
jintArray toHostIntArray(JNIEnv* env, std::span<const unsigned> values);
jintArray toHostIntArray(JNIEnv* env, std::span<const int> values);

// A fraction as the two-element host array {numerator, denominator}. A
// denominator above INT32_MAX cannot be shown to the host and gives {0, 0},
// the failure value; so does toHostFractionPair(env, 0, 0).
jintArray toHostFractionPair(JNIEnv* env, std::int32_t numerator, std::uint32_t denominator);
