// A growable array of unsigned integers: the integer lists the core hands to
// the host (element indexes, note numbers, positions). Every index is checked;
// an index out of range throws std::out_of_range instead of reading past the
// end.
#pragma once

#include <cstddef>
#include <vector>

class UIntArray {
 public:
  UIntArray() = default;

  std::size_t getSize() const { return values_.size(); }
  bool isEmpty() const { return values_.empty(); }
  // Grows (new elements are 0) or shrinks to exactly `size` elements.
  void setSize(std::size_t size) { values_.resize(size, 0u); }
  // Appends `value`; returns its index.
  std::size_t add(unsigned value);
  // Throws std::out_of_range for `i` at or beyond getSize().
  unsigned getAt(std::size_t i) const;
  void setAt(std::size_t i, unsigned value);
  unsigned& operator[](std::size_t i);
  unsigned operator[](std::size_t i) const { return getAt(i); }
  void removeAll() { values_.clear(); }

  const unsigned* data() const { return values_.data(); }
  std::vector<unsigned>::const_iterator begin() const { return values_.begin(); }
  std::vector<unsigned>::const_iterator end() const { return values_.end(); }

 private:
  std::vector<unsigned> values_;
};
