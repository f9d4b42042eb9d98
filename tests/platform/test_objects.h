// Persistent objects for the platform tests: a node that owns its children
// the way model objects own theirs, and stream bytes built by hand (destroyGraph,
// which frees a graph of library collections, is in common/collection_graph.h).
#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/collection_graph.h"
#include "platform/rw_collections.h"
#include "platform/rw_factory.h"
#include "platform/rw_stream.h"

namespace vela_test {

// Owns its label, tags, attributes and children; refers to a shared string
// and to its parent without owning them.
class TestNode : public RWCollectable {
 public:
  // Registered by hand: the node owns unique children and is not copyable.
  static constexpr RWClassID kClassId = 0x7E01;
  static constexpr const char* kClassName = "TestNode";
  RWCollectable* newSpecies() const override { return new TestNode(); }
  RWClassID isA() const override { return kClassId; }

  TestNode() = default;
  TestNode(const TestNode&) = delete;
  TestNode& operator=(const TestNode&) = delete;
  ~TestNode() override {
    tags.clearAndDestroy();
    attributes.clearAndDestroy();
  }

  TestNode* addChild(std::int32_t childValue) {
    children.push_back(std::make_unique<TestNode>());
    children.back()->value = childValue;
    children.back()->parent = this;
    return children.back().get();
  }

  void saveGuts(RWvostream& out) const override {
    RWCollectable::saveGuts(out);
    out << value;
    label.recursiveSaveOn(out);
    tags.recursiveSaveOn(out);
    attributes.recursiveSaveOn(out);
    out << shared << parent;
    out << static_cast<std::uint32_t>(children.size());
    for (const auto& child : children) out << child.get();
  }

  void restoreGuts(RWvistream& in) override {
    RWCollectable::restoreGuts(in);
    in >> value;
    label.recursiveRestoreFrom(in);
    tags.restoreOwnedFrom(in);
    attributes.restoreOwnedFrom(in);
    in >> shared;
    parent = in.restoreTyped<TestNode>();
    std::uint32_t count;
    in >> count;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::unique_ptr<TestNode> child = in.restoreOwned<TestNode>();
      if (child == nullptr) throw RWCorruptStreamError("null child");
      children.push_back(std::move(child));
    }
  }
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  std::int32_t value = 0;
  RWCollectableString label;
  RWSet tags;
  RWHashDictionary attributes;
  RWCollectableString* shared = nullptr;
  TestNode* parent = nullptr;
  std::vector<std::unique_ptr<TestNode>> children;
};

inline const bool kTestClassesRegistered =
    (rwAddToFactory([]() -> RWCollectable* { return new TestNode(); }, TestNode::kClassId, TestNode::kClassName),
     true);

// A three-level tree: every node shares the root's "shared" tag and points
// back at its parent, so the stream holds back references and a cycle.
inline std::unique_ptr<TestNode> makeTree() {
  auto root = std::make_unique<TestNode>();
  root->value = 1;
  root->label = "root";
  auto* shared = new RWCollectableString("shared");
  root->tags.insert(shared);
  root->tags.insert(new RWCollectableString("x"));
  root->attributes.insertKeyAndValue(new RWCollectableString("tempo"), new RWCollectableInt(120));
  root->attributes.insertKeyAndValue(new RWCollectableString("none"), nullptr);
  root->shared = shared;
  for (int i = 0; i < 3; ++i) {
    TestNode* child = root->addChild(10 + i);
    child->label = "child";
    child->shared = shared;
    child->tags.insert(new RWCollectableString("c" + std::to_string(i)));
    for (int j = 0; j < 2; ++j) {
      TestNode* grandchild = child->addChild(100 + 10 * i + j);
      grandchild->shared = (j == 0) ? shared : nullptr;
      grandchild->attributes.insertKeyAndValue(new RWCollectableInt(j), new RWCollectableString("v"));
    }
  }
  return root;
}

inline std::string bytesOf(const RWCollectable* object) {
  std::ostringstream bytes;
  RWpostream out(bytes);
  out << object;
  return bytes.str();
}


// Little-endian stream bytes written by hand, for inputs no writer makes.
class Bytes {
 public:
  Bytes& u8(std::uint8_t v) { return put(v, 1); }
  Bytes& u16(std::uint16_t v) { return put(v, 2); }
  Bytes& u32(std::uint32_t v) { return put(v, 4); }
  Bytes& text(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    bytes_ += s;
    return *this;
  }
  Bytes& newObject(RWClassID id) { return u8(1).u16(id); }
  Bytes& backReference(std::uint32_t index) { return u8(2).u32(index); }
  Bytes& null() { return u8(0); }
  const std::string& str() const { return bytes_; }

 private:
  Bytes& put(std::uint64_t v, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  std::string bytes_;
};

}  // namespace vela_test
