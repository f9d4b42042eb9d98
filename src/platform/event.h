// An event threads wait on: set, reset, and wait with or without a time
// limit. A manual-reset event stays set until reset and releases every
// waiter; an auto-reset event releases one waiter and resets itself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class Event {
 public:
  enum class Reset { kManual, kAuto };

  explicit Event(Reset reset = Reset::kAuto, bool initiallySet = false)
      : manual_(reset == Reset::kManual), set_(initiallySet) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void set();
  void reset();
  // Waits until the event is set, without a time limit.
  void wait();
  // Waits at most `timeout`; true when the event was set (and, for an
  // auto-reset event, consumed), false on timeout.
  bool waitFor(std::chrono::milliseconds timeout);
  // True when set, without waiting or consuming it.
  bool isSet() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  const bool manual_;
  bool set_;
};
