// Handles: how the host names objects of the core.
//
// Every object the host may name derives from TWHostNamed. The first time
// its handle is asked for (handleText, or serial) it draws a serial number
// that no other object of the process ever gets (a 64-bit counter that only
// counts up) and enters itself under that number in a process-wide registry
// of live objects; at destruction it leaves. Most objects are never named
// (a base load makes tens of thousands of them), so none of this is done
// until the host can know of the object. The host receives the serial as
// handle text (lower-case hexadecimal, no prefix, no leading zeros) and hands
// it back later. A handle therefore names one object for ever: once that
// object is gone the handle names nothing, even when a new object takes the
// old one's memory. Text from the host is never formed into a pointer: a
// handle resolves only when it parses strictly and names a registered object
// of the expected type, so a stale, forged or malformed handle resolves to
// null and the operation answers its neutral value (text that was never
// handed out names nothing, since no object has entered under it).
//
// Internal copies (the undo snapshot) are made inside a TWUnnamedScope: the
// objects built in it are never registered, so no handle ever resolves to
// them, not even the text of their own serial.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class TWHostNamed {
 public:
  TWHostNamed();
  // A copy is a different object with its own identity and serial.
  TWHostNamed(const TWHostNamed&);
  // Assignment copies contents, not identity: both objects keep their serials.
  TWHostNamed& operator=(const TWHostNamed&) { return *this; }
  virtual ~TWHostNamed();

  // The serial, drawn (and the object registered) on the first call.
  // Thread-safe.
  std::uint64_t serial() const {
    const std::uint64_t drawn = serial_.load(std::memory_order_acquire);
    return drawn != 0 ? drawn : name();
  }
  // Whether `object` is currently registered: live, named (not of an unnamed
  // scope) and its handle asked for. Thread-safe.
  static bool isLive(const TWHostNamed* object);

 private:
  // Draws the serial and registers a named object, once.
  std::uint64_t name() const;

  // 0 until drawn (0 is never drawn).
  mutable std::atomic<std::uint64_t> serial_{0};
  // Constructed outside any unnamed scope.
  bool named_;
};

// While one lives on a thread, TWHostNamed objects constructed on that thread
// are not registered, and stay unregistered for their whole life. Scopes nest.
class TWUnnamedScope {
 public:
  TWUnnamedScope();
  TWUnnamedScope(const TWUnnamedScope&) = delete;
  TWUnnamedScope& operator=(const TWUnnamedScope&) = delete;
  ~TWUnnamedScope();
};

// The handle text naming `object` (its serial in hex); empty for null (the
// boundary turns that into the host's null string).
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
