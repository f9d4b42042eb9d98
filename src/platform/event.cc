/*
 * Keeps one flag under a mutex, with a condition variable to wake waiters; a successful wait
 * clears the flag itself on an auto-reset event.
 */
#include "platform/event.h"

void Event::set() {
  {
    std::lock_guard guard(lock_);
    set_ = true;
  }
  if (manual_)
    changed_.notify_all();
  else
    changed_.notify_one();
}

void Event::reset() {
  std::lock_guard guard(lock_);
  set_ = false;
}

void Event::wait() {
  std::unique_lock guard(lock_);
  // Testing the flag covers spurious wakeups and an event set before the wait began.
  changed_.wait(guard, [this] { return set_; });
  if (!manual_) set_ = false;
}

bool Event::waitFor(std::chrono::milliseconds timeout) {
  std::unique_lock guard(lock_);
  if (!changed_.wait_for(guard, timeout, [this] { return set_; })) return false;
  if (!manual_) set_ = false;
  return true;
}

bool Event::isSet() const {
  std::lock_guard guard(lock_);
  return set_;
}
