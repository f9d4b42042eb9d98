// Feeds arbitrary bytes to the object stream reader with every persistent
// class registered: no input may crash it or trip a sanitizer.
//
//   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELA_FUZZ=ON -DVELA_JAVA_TESTS=OFF
//   cmake --build build-fuzz --target stream_fuzz
//   ASAN_OPTIONS=detect_leaks=0 build-fuzz/tools/fuzz/stream_fuzz -detect_leaks=0 corpus/
//
// Leak detection is off because a collection graph that reads cleanly and
// holds model objects has no owner this harness could name (library
// collections own nothing; see destroy below and docs/stream_format.md), so
// it is left; crashes and undefined behaviour are what this finds.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/class_registry.h"
#include "platform/rw_collections.h"
#include "platform/rw_stream.h"

namespace {

// Frees what a successful read returned: a model object frees what it owns;
// a graph of library collections, which own nothing, is gathered and freed
// one object at a time. False (nothing freed) for a collection graph that
// holds model objects.
bool destroy(RWCollectable* root) {
  if (root != nullptr && dynamic_cast<RWCollection*>(root) == nullptr) {
    delete root;
    return true;
  }
  std::unordered_set<RWCollectable*> seen;
  std::vector<RWCollectable*> pending{root};
  std::vector<RWCollectable*> order;
  while (!pending.empty()) {
    RWCollectable* object = pending.back();
    pending.pop_back();
    if (object == nullptr || !seen.insert(object).second) continue;
    order.push_back(object);
    // An object of another class may own members that the collections
    // also reach; which ones is its own business, so such a graph is left
    // alone rather than risk freeing an object twice.
    if (dynamic_cast<RWCollection*>(object) == nullptr && dynamic_cast<RWCollectableString*>(object) == nullptr &&
        dynamic_cast<RWCollectableInt*>(object) == nullptr)
      return false;
    if (auto* dictionary = dynamic_cast<RWHashDictionary*>(object)) {
      for (auto [key, value] : dictionary->pairs()) {
        pending.push_back(key);
        pending.push_back(value);
      }
    } else if (auto* collection = dynamic_cast<RWCollection*>(object)) {
      collection->forEach([&](RWCollectable* member) { pending.push_back(member); });
    }
  }
  for (RWCollectable* object : order)
    if (auto* collection = dynamic_cast<RWCollection*>(object)) collection->clear();
  for (RWCollectable* object : order) delete object;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (registerPersistentClasses(), true);
  (void)registered;
  std::istringstream bytes(std::string(reinterpret_cast<const char*>(data), size));
  RWpistream in(bytes);
  try {
    // One object: a second could refer back into the first, and freeing
    // them apart would free shared members twice.
    destroy(in.restorePointer());
  } catch (const RWStreamError&) {
  } catch (const std::exception&) {
    // Model readers may refuse values with their own error types.
  }
  return 0;
}
