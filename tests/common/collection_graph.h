// Freeing a graph of library collections read from a stream. The collections
// own nothing, so whoever reads such a graph gathers it and frees each
// object once. Used by the stream tests and the stream fuzzer.
#pragma once

#include <unordered_set>
#include <vector>

#include "platform/rw_collections.h"

namespace vela_test {

// Frees everything reachable from `root` through library collections, each
// object once (the collections themselves own nothing). False, with nothing
// freed, when the graph holds objects of other classes.
inline bool destroyGraph(RWCollectable* root) {
  std::unordered_set<RWCollectable*> seen;
  std::vector<RWCollectable*> pending{root};
  while (!pending.empty()) {
    RWCollectable* object = pending.back();
    pending.pop_back();
    if (object == nullptr || !seen.insert(object).second) continue;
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
  for (RWCollectable* object : seen) {
    if (auto* collection = dynamic_cast<RWCollection*>(object)) collection->clear();
  }
  for (RWCollectable* object : seen) delete object;
  return true;
}

}  // namespace vela_test
