#include "platform/host_messages.h"

#include <memory>
#include <mutex>
#include <utility>

namespace {

struct SinkSlot {
  std::mutex lock;
  std::shared_ptr<const HostMessageSinks> sinks = std::make_shared<const HostMessageSinks>();
};

// Never destroyed: engine threads may still report while the process exits.
SinkSlot& sinkSlot() {
  static SinkSlot* const slot = new SinkSlot;
  return *slot;
}

// A caller holds its own reference, so replacing the sinks while a report is
// being delivered on another thread does not destroy the sink under it.
std::shared_ptr<const HostMessageSinks> currentSinks() {
  SinkSlot& slot = sinkSlot();
  std::lock_guard guard(slot.lock);
  return slot.sinks;
}

}  // namespace

HostMessageSinks installHostMessageSinks(HostMessageSinks sinks) {
  auto replacement = std::make_shared<const HostMessageSinks>(std::move(sinks));
  SinkSlot& slot = sinkSlot();
  std::shared_ptr<const HostMessageSinks> previous;
  {
    std::lock_guard guard(slot.lock);
    previous = std::exchange(slot.sinks, std::move(replacement));
  }
  return *previous;
}

void BroadcastCoreMessage(const std::string& text) {
  auto sinks = currentSinks();
  if (sinks->broadcastCoreMessage) sinks->broadcastCoreMessage(text);
}

void ShowCurrentlyPlayingElement(int layout, int element) {
  auto sinks = currentSinks();
  if (sinks->showCurrentlyPlayingElement) sinks->showCurrentlyPlayingElement(layout, element);
}

void StopPerformance() {
  auto sinks = currentSinks();
  if (sinks->stopPerformance) sinks->stopPerformance();
}

void SetStatusBarText(const std::string& text) {
  auto sinks = currentSinks();
  if (sinks->setStatusBarText) sinks->setStatusBarText(text);
}
