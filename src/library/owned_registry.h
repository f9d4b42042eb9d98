// The objects a library owns, in the order it came to own them (so that
// anything built by walking them is the same from run to run).
//
// A load adopts every item and folder it reads and asks, for every cell and
// index member, whether the library owns what it names. A node-based map
// would allocate a node per object and miss the cache on each question, so
// the order is one array (an object that leaves leaves a null behind,
// squeezed out when the nulls outnumber the members) and the index the
// open-addressed table of address and position the streams use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/rw_identity_table.h"

template <class T>
class TWOwnedRegistry {
 public:
  // The members in order of adoption. Members that leave during a walk are
  // skipped; one that joins may squeeze the order, so a walk must not go on
  // past an insert.
  class Members {
   public:
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = T*;
      using difference_type = std::ptrdiff_t;
      using pointer = T* const*;
      using reference = T* const&;

      iterator() = default;
      reference operator*() const { return (*order_)[at_]; }
      iterator& operator++() {
        ++at_;
        skipLeft();
        return *this;
      }
      iterator operator++(int) {
        iterator before = *this;
        ++*this;
        return before;
      }
      bool operator==(const iterator& other) const { return at_ == other.at_; }

     private:
      friend class Members;
      iterator(const std::vector<T*>* order, std::size_t at, std::size_t end) : order_(order), at_(at), end_(end) {
        skipLeft();
      }
      void skipLeft() {
        while (at_ < end_ && (*order_)[at_] == nullptr) ++at_;
      }
      const std::vector<T*>* order_ = nullptr;
      std::size_t at_ = 0;
      std::size_t end_ = 0;
    };

    iterator begin() const { return iterator(order_, 0, end_); }
    iterator end() const { return iterator(order_, end_, end_); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

   private:
    friend class TWOwnedRegistry;
    Members(const std::vector<T*>* order, std::size_t size) : order_(order), end_(order->size()), size_(size) {}
    const std::vector<T*>* order_;
    std::size_t end_;
    std::size_t size_;
  };

  // Adds `object` (not null) at the end; nothing changes when it is held.
  void insert(T* object) {
    if (contains(object)) return;
    if (order_.size() - live_ > live_ && order_.size() >= kSqueezeFrom) squeeze();
    index_.insert(object, static_cast<std::uint32_t>(order_.size()));
    order_.push_back(object);
    ++live_;
  }

  void erase(T* object) {
    if (object == nullptr) return;
    const std::uint32_t position = index_.find(object);
    if (position == RWIdentityTable::kAbsent) return;
    order_[position] = nullptr;
    index_.erase(object);
    --live_;
  }

  // Makes room for `count` more members, so that adopting them grows
  // neither the order nor the index.
  void reserve(std::size_t count) {
    order_.reserve(order_.size() + count);
    index_.reserve(index_.size() + count);
  }

  // See RWIdentityTable::prefetch.
  void prefetch(const T* object) const { index_.prefetch(object); }

  bool contains(const T* object) const {
    return object != nullptr && index_.find(object) != RWIdentityTable::kAbsent;
  }

  Members members() const { return Members(&order_, live_); }
  std::size_t size() const { return live_; }

  // Empties the registry and hands over what it held, in order.
  std::vector<T*> take() {
    std::vector<T*> taken;
    taken.reserve(live_);
    for (T* object : order_)
      if (object != nullptr) taken.push_back(object);
    order_.clear();
    index_ = RWIdentityTable();
    live_ = 0;
    return taken;
  }

 private:
  // Below this many positions the nulls left behind are not worth a squeeze.
  static constexpr std::size_t kSqueezeFrom = 64;

  // Drops the nulls from the order and moves each index entry with it.
  void squeeze() {
    std::size_t kept = 0;
    for (T* object : order_) {
      if (object == nullptr) continue;
      order_[kept] = object;
      index_.update(object, static_cast<std::uint32_t>(kept));
      ++kept;
    }
    order_.resize(kept);
  }

  // Adopted objects in order; null where one left.
  std::vector<T*> order_;
  RWIdentityTable index_;
  std::size_t live_ = 0;
};
