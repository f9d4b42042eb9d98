#include "platform/handle_registry.h"

#include <charconv>
#include <mutex>
#include <memory>
#include <unordered_map>

namespace {

// Live objects by serial. A list the host asks for (a folder's items, a
// cell's strokes) names many objects at once, and a hash table node per
// object, rehashed as the table grows, costs more than the list. Serials are
// drawn one after another, so objects named together have neighbouring
// serials: they share blocks of kBlock slots, found by serial / kBlock (the
// last block used is kept at hand), and a block goes when its last object
// does.
class SerialTable {
 public:
  void insert(std::uint64_t serial, TWHostNamed* object) {
    Block* block = blockOf(serial, true);
    TWHostNamed*& slot = block->objects[serial % kBlock];
    if (slot == nullptr) ++block->live;
    slot = object;
  }

  TWHostNamed* find(std::uint64_t serial) {
    Block* block = blockOf(serial, false);
    return block != nullptr ? block->objects[serial % kBlock] : nullptr;
  }

  void erase(std::uint64_t serial) {
    Block* block = blockOf(serial, false);
    if (block == nullptr) return;
    TWHostNamed*& slot = block->objects[serial % kBlock];
    if (slot == nullptr) return;
    slot = nullptr;
    if (--block->live != 0) return;
    if (block == last_) last_ = nullptr;
    blocks_.erase(serial / kBlock);
  }

  bool holds(const TWHostNamed* object) const {
    for (const auto& [number, block] : blocks_)
      for (const TWHostNamed* held : block->objects)
        if (held == object) return true;
    return false;
  }

 private:
  static constexpr std::uint64_t kBlock = 64;
  struct Block {
    TWHostNamed* objects[kBlock] = {};
    std::size_t live = 0;
  };

  Block* blockOf(std::uint64_t serial, bool make) {
    const std::uint64_t number = serial / kBlock;
    if (last_ != nullptr && lastNumber_ == number) return last_;
    auto found = blocks_.find(number);
    if (found == blocks_.end()) {
      if (!make) return nullptr;
      found = blocks_.emplace(number, std::make_unique<Block>()).first;
    }
    last_ = found->second.get();
    lastNumber_ = number;
    return last_;
  }

  std::unordered_map<std::uint64_t, std::unique_ptr<Block>> blocks_;
  Block* last_ = nullptr;
  std::uint64_t lastNumber_ = 0;
};

struct LiveObjects {
  std::mutex lock;
  SerialTable bySerial;
};

// Never destroyed: objects owned by function-local statics (the managers) are
// deleted during static destruction, possibly after a registry with static
// storage would already be gone.
LiveObjects& liveObjects() {
  static LiveObjects* const objects = new LiveObjects;
  return *objects;
}

// Serial 0 is never drawn, so the text "0" names nothing. Drawn under the
// registry's lock.
std::uint64_t lastSerial = 0;

thread_local int unnamedDepth = 0;

// 16 digits hold every serial.
constexpr std::size_t kMaxHandleDigits = 16;

}  // namespace

TWHostNamed::TWHostNamed() : named_(unnamedDepth == 0) {}

TWHostNamed::TWHostNamed(const TWHostNamed&) : named_(unnamedDepth == 0) {}

std::uint64_t TWHostNamed::name() const {
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  // Another thread may have named the object while this one waited.
  std::uint64_t serial = serial_.load(std::memory_order_relaxed);
  if (serial != 0) return serial;
  serial = ++lastSerial;
  if (named_) live.bySerial.insert(serial, const_cast<TWHostNamed*>(this));
  serial_.store(serial, std::memory_order_release);
  return serial;
}

TWHostNamed::~TWHostNamed() {
  const std::uint64_t serial = serial_.load(std::memory_order_acquire);
  if (serial == 0 || !named_) return;
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  live.bySerial.erase(serial);
}

bool TWHostNamed::isLive(const TWHostNamed* object) {
  if (object == nullptr) return false;
  LiveObjects& live = liveObjects();
  std::lock_guard guard(live.lock);
  // Compared by address only: a candidate that is not live is never read.
  return live.bySerial.holds(object);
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
  TWHostNamed* found = live.bySerial.find(serial);
  return found != nullptr ? cast(found) : nullptr;
}
