// Handles: how the host names objects of the core.
//
// The host receives an object as handle text (the object's address in
// lower-case hexadecimal, no prefix, no leading zeros) and hands it back later
// to name the same object. Text from the host is never trusted as a pointer:
// every object that may be named derives from TWHostNamed, which keeps its own
// address in a process-wide registry of live objects, and a handle is resolved
// only when it parses strictly and names a registered object of the expected
// type. A stale, forged or malformed handle therefore resolves to null and the
// operation answers its neutral value instead of dereferencing garbage.
#pragma once

#include <string>
#include <string_view>

class TWHostNamed {
 public:
  TWHostNamed();
  // A copy is a different object with its own identity, so it registers too.
  TWHostNamed(const TWHostNamed&);
  // Assignment copies contents, not identity: both objects stay registered.
  TWHostNamed& operator=(const TWHostNamed&) { return *this; }
  virtual ~TWHostNamed();

  // Whether `object` is currently registered. Takes the address as a number
  // so that a candidate is never formed into a pointer before it is known to
  // be live. Thread-safe.
  static bool isLive(const void* object);
};

// The handle text naming `object`; empty for null (the boundary turns that
// into the host's null string).
std::string handleText(const TWHostNamed* object);

namespace handle_detail {
// Resolves handle text to a live registered object, or null when the text is
// null, empty, longer than 16 digits, holds anything but [0-9a-f], or names no
// live object. The dynamic type check happens under the registry lock so the
// object cannot be unregistered in between.
void* resolve(std::string_view text, void* (*cast)(TWHostNamed*));
}  // namespace handle_detail

// The live object of type T named by `text`, or null (see handle_detail::resolve;
// also null when the object is live but not a T).
template <class T>
T* objectForHandle(std::string_view text) {
  return static_cast<T*>(handle_detail::resolve(
      text, [](TWHostNamed* object) -> void* { return dynamic_cast<T*>(object); }));
}

template <class T>
T* objectForHandle(const char* text) {
  return text ? objectForHandle<T>(std::string_view(text)) : nullptr;
}
