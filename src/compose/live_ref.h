// A reference to an object the core does not own that reads as null once
// the object is gone. It remembers the object's handle (its serial, which no
// later object takes) and asks the live-object registry on every use, so a
// new object built in the freed memory is never mistaken for the old one.
// Objects made in an unnamed scope are never registered and so never resolve.
#pragma once

#include <string>

#include "platform/handle_registry.h"

template <class T>
class TWLiveRef {
 public:
  TWLiveRef() = default;
  explicit TWLiveRef(T* object) { reset(object); }

  void reset(T* object = nullptr) {
    object_ = object;
    handle_ = object != nullptr ? handleText(object) : std::string();
  }
  // The object while it lives, else null.
  T* get() const {
    if (object_ == nullptr) return nullptr;
    return objectForHandle<T>(handle_) == object_ ? object_ : nullptr;
  }
  bool empty() const { return object_ == nullptr; }

 private:
  T* object_ = nullptr;
  std::string handle_;
};
