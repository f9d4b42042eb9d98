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

#include "common/collection_graph.h"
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
  return vela_test::destroyGraph(root);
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
