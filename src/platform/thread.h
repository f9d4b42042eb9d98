// A thread of the core: the engine's notification waits and the message
// tools run on their own threads. A Thread object runs one function and is
// joined by its owner (at the latest by its destructor); a detached thread
// runs to its end on its own.
//
// An exception escaping the function would end the whole process; it is
// caught at the thread's edge and dropped, so functions report their failures
// themselves.
#pragma once

#include <functional>
#include <thread>

class Thread {
 public:
  Thread() = default;
  // Joins a thread still running.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Runs `body` on a new thread. False when a thread is already running
  // (joined or not) or the system refuses a new thread.
  bool start(std::function<void()> body);
  // Waits for the thread to end; does nothing when none was started.
  void join();
  bool joinable() const { return thread_.joinable(); }

  // Runs `body` on a new thread that nobody joins; false when the system
  // refuses a new thread.
  static bool startDetached(std::function<void()> body);

 private:
  std::thread thread_;
};
