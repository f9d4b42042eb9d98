#include "platform/handle_registry.h"

#include <atomic>
#include <charconv>
#include <mutex>
#include <unordered_map>

namespace {

struct LiveObjects {
  std::mutex lock;
  std::unordered_map<std::uint64_t, TWHostNamed*> bySerial;
};

// Never destroyed: objects owned by function-local statics (the managers) are
// deleted during static destruction, possibly after a registry with static
// storage would already be gone.
LiveObjects& liveObjects() {
  static LiveObjects* const objects = new LiveObjects;
  return *objects;
}

// Serial 0 is never drawn, so the text "0" names nothing.
std::atomic<std::uint64_t> lastSerial{0};

thread_local int unnamedDepth = 0;

// 16 digits hold every serial.
constexpr std::size_t kMaxHandleDigits = 16;

}  // namespace

TWHostNamed::TWHostNamed() : serial_(++lastSerial) { enter(); }

TWHostNamed::TWHostNamed(const TWHostNamed&) : serial_(++lastSerial) { enter(); }

void TWHostNamed::enter() {
  if (unnamedDepth > 0) return;
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  live.bySerial.emplace(serial_, this);
  registered_ = true;
}

TWHostNamed::~TWHostNamed() {
  if (!registered_) return;
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  live.bySerial.erase(serial_);
}

bool TWHostNamed::isLive(const TWHostNamed* object) {
  if (object == nullptr) return false;
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  // Compared by address only: a candidate that is not live is never read.
  for (const auto& [serial, named] : live.bySerial)
    if (named == object) return true;
  return false;
}

TWUnnamedScope::TWUnnamedScope() { ++unnamedDepth; }

TWUnnamedScope::~TWUnnamedScope() { --unnamedDepth; }

std::string handleText(const TWHostNamed* object) {
  if (!object) return {};
  char digits[kMaxHandleDigits];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, object->serial(), 16);
  (void)error;  // the buffer holds every 64-bit serial in hex
  return std::string(digits, end);
}

void* handle_detail::resolve(std::string_view text, void* (*cast)(TWHostNamed*)) {
  if (text.empty() || text.size() > kMaxHandleDigits) return nullptr;
  std::uint64_t serial = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return nullptr;
    }
    serial = serial << 4 | digit;
  }
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  auto found = live.bySerial.find(serial);
  if (found == live.bySerial.end()) return nullptr;
  return cast(found->second);
}
