/*
 * Checks each index against the size before touching the vector; reads and writes share one
 * throwing helper.
 */
#include "platform/uint_array.h"

#include <stdexcept>
#include <string>

namespace {
[[noreturn]] void outOfRange(std::size_t i, std::size_t size) {
  throw std::out_of_range("UIntArray index " + std::to_string(i) + " out of range (" + std::to_string(size) +
                          " elements)");
}
}  // namespace

std::size_t UIntArray::add(unsigned value) {
  values_.push_back(value);
  return values_.size() - 1;
}

unsigned UIntArray::getAt(std::size_t i) const {
  if (i >= values_.size()) outOfRange(i, values_.size());
  return values_[i];
}

void UIntArray::setAt(std::size_t i, unsigned value) { (*this)[i] = value; }

// setAt() relies on this check too. The reference becomes invalid once add() or setSize()
// reallocates the vector.
unsigned& UIntArray::operator[](std::size_t i) {
  if (i >= values_.size()) outOfRange(i, values_.size());
  return values_[i];
}
