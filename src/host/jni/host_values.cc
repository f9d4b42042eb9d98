/*
 * Copies strings and int arrays between JNI and core types. Incoming data is read into a buffer by
 * a region call, so no JVM memory stays pinned and nothing has to be given back. Outgoing data is
 * converted first and then copied into a new host object, which the caller receives as a local
 * reference.
 */
#include "host/jni/host_values.h"

#include <climits>

#include "host/host_text.h"

namespace {

void failIfPending(JNIEnv* env, const char* what) {
  if (env->ExceptionCheck()) throw HostCallFailed(what);
}

jsize hostLength(std::size_t length) {
  // JNI lengths are signed 32-bit, so a larger size would turn negative or be cut by the cast.
  if (length > static_cast<std::size_t>(INT_MAX)) throw HostCallFailed("too long for the host");
  return static_cast<jsize>(length);
}

}  // namespace

HostString::HostString(JNIEnv* env, jstring text) : null_(text == nullptr) {
  // text_ stays empty here, which is what str() and orEmpty() show for null.
  if (null_) return;
  const jsize length = env->GetStringLength(text);
  failIfPending(env, "GetStringLength");
  std::vector<jchar> units(static_cast<std::size_t>(length));
  env->GetStringRegion(text, 0, length, units.data());
  failIfPending(env, "GetStringRegion");
  text_ = coreTextFromUtf16(std::u16string(units.begin(), units.end()));
}

HostIntArray::HostIntArray(JNIEnv* env, jintArray array) : null_(array == nullptr) {
  if (null_) return;
  const jsize length = env->GetArrayLength(array);
  failIfPending(env, "GetArrayLength");
  std::vector<jint> elements(static_cast<std::size_t>(length));
  env->GetIntArrayRegion(array, 0, length, elements.data());
  failIfPending(env, "GetIntArrayRegion");
  // An element of -1 becomes 4294967295.
  values_.assign(elements.begin(), elements.end());
}

jstring ToHostString(JNIEnv* env, std::string_view text) {
  jstring result;
  if (text.empty()) {
    // NewStringUTF expects modified UTF-8, which differs from UTF-8 for characters outside the
    // basic plane; other texts therefore go through UTF-16 and NewString.
    result = env->NewStringUTF("");
  } else {
    const std::u16string units = utf16FromCoreText(text);
    const std::vector<jchar> chars(units.begin(), units.end());
    result = env->NewString(chars.data(), hostLength(chars.size()));
  }
  if (!result) throw HostCallFailed("NewString");
  return result;
}

jstring ToHostString(JNIEnv* env, const char* text) {
  return ToHostString(env, std::string_view(text ? text : ""));
}

jstring toHostHandle(JNIEnv* env, const TWHostNamed* object) {
  return object ? ToHostString(env, handleText(object)) : nullptr;
}

jintArray toHostIntArray(JNIEnv* env, std::span<const int> values) {
  const jsize length = hostLength(values.size());
  jintArray array = env->NewIntArray(length);
  if (!array) throw HostCallFailed("NewIntArray");
  if (length > 0) {
    const std::vector<jint> elements(values.begin(), values.end());
    env->SetIntArrayRegion(array, 0, length, elements.data());
    failIfPending(env, "SetIntArrayRegion");
  }
  return array;
}

jintArray toHostIntArray(JNIEnv* env, std::span<const unsigned> values) {
  std::vector<int> elements;
  elements.reserve(values.size());
  // The bits are kept: 4294967295 goes out as -1.
  for (unsigned value : values) elements.push_back(static_cast<int>(value));
  return toHostIntArray(env, std::span<const int>(elements));
}

jintArray toHostFractionPair(JNIEnv* env, std::int32_t numerator, std::uint32_t denominator) {
  int pair[2] = {0, 0};
  // 7/2 gives {7, 2}; a denominator of 2147483648 leaves both elements 0, the numerator included.
  if (denominator <= static_cast<std::uint32_t>(INT32_MAX)) {
    pair[0] = numerator;
    pair[1] = static_cast<int>(denominator);
  }
  return toHostIntArray(env, std::span<const int>(pair));
}
