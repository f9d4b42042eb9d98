// The objects a library owns, in the order it came to own them (so that
// anything built by walking them is the same from run to run).
//
// A load adopts every item and folder it reads and asks, for every cell and
// index member, whether the library owns what it names. A node-based map
// would allocate a node per object and miss the cache on each question, so
// the order is one array (an object that leaves leaves a null behind,
// squeezed out when the nulls outnumber the members) and the index one
// open-addressed table of address and position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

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
    if (slots_.empty() || (live_ + 1) * 2 > slots_.size()) grow();
    std::size_t at = home(object);
    for (;; at = (at + 1) & mask_) {
      if (slots_[at].object == object) return;
      if (slots_[at].object == nullptr) break;
    }
    if (order_.size() - live_ > live_ && order_.size() >= kSqueezeFrom) {
      squeeze();
      // Positions changed, not addresses: the free slot found is still free.
    }
    slots_[at] = Slot{object, static_cast<std::uint32_t>(order_.size())};
    order_.push_back(object);
    ++live_;
  }

  void erase(T* object) {
    if (slots_.empty() || object == nullptr) return;
    std::size_t at = home(object);
    for (;; at = (at + 1) & mask_) {
      if (slots_[at].object == object) break;
      if (slots_[at].object == nullptr) return;
    }
    order_[slots_[at].position] = nullptr;
    --live_;
    // Backward shift: each later slot of the run moves into the hole when
    // its home does not lie between the hole and itself, so every object
    // stays reachable from its home without tombstones.
    std::size_t hole = at;
    for (std::size_t next = (hole + 1) & mask_; slots_[next].object != nullptr; next = (next + 1) & mask_) {
      const std::size_t want = home(slots_[next].object);
      const bool between = hole <= next ? (hole < want && want <= next) : (hole < want || want <= next);
      if (between) continue;
      slots_[hole] = slots_[next];
      hole = next;
    }
    slots_[hole] = Slot{};
  }

  bool contains(const T* object) const {
    if (slots_.empty() || object == nullptr) return false;
    for (std::size_t at = home(object);; at = (at + 1) & mask_) {
      if (slots_[at].object == object) return true;
      if (slots_[at].object == nullptr) return false;
    }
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
    slots_.clear();
    mask_ = 0;
    shift_ = 64;
    live_ = 0;
    return taken;
  }

 private:
  struct Slot {
    T* object = nullptr;
    std::uint32_t position = 0;
  };
  // Below this many positions the nulls left behind are not worth a squeeze.
  static constexpr std::size_t kSqueezeFrom = 64;

  std::size_t home(const T* object) const {
    const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  // Doubles the table (16 slots at first) and enters every member again.
  void grow() {
    std::size_t count = slots_.empty() ? 16 : slots_.size() * 2;
    unsigned bits = 0;
    while ((std::size_t{1} << bits) < count) ++bits;
    slots_.assign(count, Slot{});
    mask_ = count - 1;
    shift_ = 64 - bits;
    for (std::size_t i = 0; i < order_.size(); ++i)
      if (order_[i] != nullptr) place(order_[i], i);
  }

  // Drops the nulls from the order and moves each slot's position with it.
  void squeeze() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < order_.size(); ++i) {
      T* object = order_[i];
      if (object == nullptr) continue;
      order_[kept] = object;
      for (std::size_t at = home(object);; at = (at + 1) & mask_)
        if (slots_[at].object == object) {
          slots_[at].position = static_cast<std::uint32_t>(kept);
          break;
        }
      ++kept;
    }
    order_.resize(kept);
  }

  void place(T* object, std::size_t position) {
    std::size_t at = home(object);
    while (slots_[at].object != nullptr) at = (at + 1) & mask_;
    slots_[at] = Slot{object, static_cast<std::uint32_t>(position)};
  }

  // Adopted objects in order; null where one left.
  std::vector<T*> order_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
  std::size_t live_ = 0;
};
