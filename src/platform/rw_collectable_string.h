// A string and an integer that are also persistent objects; both hash,
// compare and test equal by value, so they serve as keys in hashed collections.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/rw_collectable.h"
#include "platform/rw_cstring.h"

class RWCollectableString : public RWCollectable, public RWCString {
  VELA_COLLECTABLE(RWCollectableString, rwids::kCollectableString)

 public:
  RWCollectableString() = default;
  RWCollectableString(const char* text) : RWCString(text) {}  // NOLINT: implicit by design
  RWCollectableString(const RWCString& text) : RWCString(text) {}  // NOLINT
  RWCollectableString(RWCString&& text) : RWCString(std::move(text)) {}  // NOLINT

  int compareTo(const RWCollectable* other) const override;
  unsigned hash() const override { return RWCString::hash(); }
  bool isEqual(const RWCollectable* other) const override;
  void restoreGuts(RWvistream& in) override;
  void saveGuts(RWvostream& out) const override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;
};

class RWCollectableInt : public RWCollectable {
  VELA_COLLECTABLE(RWCollectableInt, rwids::kCollectableInt)

 public:
  RWCollectableInt() = default;
  explicit RWCollectableInt(std::int32_t value) : value_(value) {}

  std::int32_t value() const { return value_; }
  void value(std::int32_t v) { value_ = v; }

  int compareTo(const RWCollectable* other) const override;
  unsigned hash() const override { return static_cast<unsigned>(value_); }
  bool isEqual(const RWCollectable* other) const override;
  void restoreGuts(RWvistream& in) override;
  void saveGuts(RWvostream& out) const override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  std::int32_t value_ = 0;
};
