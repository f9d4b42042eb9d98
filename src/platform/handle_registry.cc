#include "platform/handle_registry.h"

#include <charconv>
#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace {

struct LiveObjects {
  std::mutex lock;
  std::unordered_set<std::uintptr_t> addresses;
};

// Never destroyed: objects owned by function-local statics (the managers) are
// deleted during static destruction, possibly after a registry with static
// storage would already be gone.
LiveObjects& liveObjects() {
  static LiveObjects* const objects = new LiveObjects;
  return *objects;
}

std::uintptr_t addressOf(const void* object) { return reinterpret_cast<std::uintptr_t>(object); }

void enter(const TWHostNamed* object) {
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  live.addresses.insert(addressOf(object));
}

// 16 on the 64-bit targets; anything longer cannot be an address.
constexpr std::size_t kMaxHandleDigits = 2 * sizeof(std::uintptr_t);

}  // namespace

TWHostNamed::TWHostNamed() { enter(this); }

TWHostNamed::TWHostNamed(const TWHostNamed&) { enter(this); }

TWHostNamed::~TWHostNamed() {
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  live.addresses.erase(addressOf(this));
}

bool TWHostNamed::isLive(const void* object) {
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  return live.addresses.count(addressOf(object)) != 0;
}

std::string handleText(const TWHostNamed* object) {
  if (!object) return {};
  char digits[kMaxHandleDigits];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, addressOf(object), 16);
  (void)error;  // the buffer holds every uintptr_t in hex
  return std::string(digits, end);
}

void* handle_detail::resolve(std::string_view text, void* (*cast)(TWHostNamed*)) {
  if (text.empty() || text.size() > kMaxHandleDigits) return nullptr;
  std::uintptr_t address = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return nullptr;
    }
    address = address << 4 | digit;
  }
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  if (live.addresses.count(address) == 0) return nullptr;
  return cast(reinterpret_cast<TWHostNamed*>(address));
}
