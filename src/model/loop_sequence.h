// A record of the oldest file generation: two values attached to a range of
// cells of a sequence. It is only read, copied and written back; the two
// values answer the legacy-value queries of the cells it covers.
//
// Which cells a record covers is not recorded anywhere else; this system
// takes the range as `count` cells from cell `keyNumber` on (numberC, 1 by
// default, being the count).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"

class TWLoopSequence : public RWCollectable {
  VELA_COLLECTABLE(TWLoopSequence, 156)

 public:
  TWLoopSequence() = default;
  TWLoopSequence(const TWLoopSequence&) = default;
  TWLoopSequence& operator=(const TWLoopSequence&) = default;

  // Orders by keyNumber, then orderNumber; equal when both are; hashes by
  // keyNumber.
  int compareTo(const RWCollectable* other) const override;
  unsigned hash() const override { return keyNumber_; }
  bool isEqual(const RWCollectable* other) const override;
  // keyNumber, numberB, numberC (unsigned 32-bit), intB then intA, orderNumber.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  std::uint32_t keyNumber() const { return keyNumber_; }
  std::uint32_t numberB() const { return numberB_; }
  std::uint32_t numberC() const { return numberC_; }
  std::uint32_t orderNumber() const { return orderNumber_; }
  void setKeyNumber(std::uint32_t n) { keyNumber_ = n; }
  void setNumberC(std::uint32_t n) { numberC_ = n; }
  void setOrderNumber(std::uint32_t n) { orderNumber_ = n; }
  // The first and second legacy value (intB, intA).
  std::int32_t valueA() const { return intB_.value(); }
  std::int32_t valueB() const { return intA_.value(); }
  void setValues(std::int32_t a, std::int32_t b) {
    intB_.value(a);
    intA_.value(b);
  }

  // Whether cell `index` lies in the record's range.
  bool covers(std::size_t index) const;

 private:
  std::uint32_t keyNumber_ = 0;
  std::uint32_t numberB_ = 0;
  std::uint32_t numberC_ = 1;
  RWCollectableInt intA_{16777215};
  RWCollectableInt intB_{0};
  std::uint32_t orderNumber_ = 1;
};
