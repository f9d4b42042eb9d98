#include "platform/thread.h"

#include <system_error>
#include <utility>

namespace {
void runGuarded(const std::function<void()>& body) {
  try {
    body();
  } catch (...) {
    // See the header: an exception must not leave the thread.
  }
}
}  // namespace

Thread::~Thread() {
  // A body that destroys its own Thread cannot join itself; let it finish alone.
  if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id())
    thread_.detach();
  else
    join();
}

bool Thread::start(std::function<void()> body) {
  if (thread_.joinable() || !body) return false;
  try {
    thread_ = std::thread([body = std::move(body)] { runGuarded(body); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void Thread::join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool Thread::startDetached(std::function<void()> body) {
  if (!body) return false;
  try {
    std::thread([body = std::move(body)] { runGuarded(body); }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}
