// A single-producer single-consumer queue without locks, of fixed capacity,
// for what the audio callback tells a thread that may block: the callback
// pushes, one other thread pops, and neither ever waits for the other. The
// storage is allocated once, at construction, never by push or pop.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

template <class T>
class CVelaSpscFifo {
 public:
  // Holds up to `capacity` entries (at least 1).
  explicit CVelaSpscFifo(std::size_t capacity)
      : size_(capacity + 1), slots_(std::make_unique<T[]>(capacity + 1)) {}
  CVelaSpscFifo(const CVelaSpscFifo&) = delete;
  CVelaSpscFifo& operator=(const CVelaSpscFifo&) = delete;

  // Producer side. False, and nothing stored, when the queue is full.
  bool push(const T& value) noexcept {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t next = tail + 1 == size_ ? 0 : tail + 1;
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = value;
    tail_.store(next, std::memory_order_release);
    return true;
  }

  // Consumer side. False when the queue is empty.
  bool pop(T& value) noexcept {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    value = slots_[head];
    head_.store(head + 1 == size_ ? 0 : head + 1, std::memory_order_release);
    return true;
  }

 private:
  const std::size_t size_;
  std::unique_ptr<T[]> slots_;
  // Apart, so that producer and consumer do not share a cache line.
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};
