// Readers meet damaged and forged files: every input here must end in an
// RWStreamError (or read cleanly), never in a crash, an unbounded allocation
// or, for truncations of a well-formed graph, a leak.
#include "platform/rw_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "platform/rw_collections.h"
#include "platform/test_objects.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELA_HAS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELA_HAS_ASAN 1
#endif
#ifdef VELA_HAS_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using vela_test::Bytes;
using vela_test::TestNode;

// Reads one object from `bytes`; true when it read cleanly. The object read
// is freed as a graph of library collections.
bool readsCleanly(const std::string& bytes) {
  std::istringstream stream(bytes);
  RWpistream in(stream);
  try {
    RWCollectable* object = in.restorePointer();
    if (auto* node = dynamic_cast<TestNode*>(object))
      delete node;
    else
      vela_test::destroyGraph(object);
    return true;
  } catch (const RWStreamError&) {
    return false;
  }
}

TEST(RWStreamHostileTest, EveryTruncationOfATreeThrowsAndLeaksNothing) {
  std::unique_ptr<TestNode> tree = vela_test::makeTree();
  std::string whole = vela_test::bytesOf(tree.get());
  ASSERT_TRUE(readsCleanly(whole));
  for (std::size_t length = 0; length < whole.size(); ++length) {
    std::istringstream stream(whole.substr(0, length));
    RWpistream in(stream);
    EXPECT_THROW(in.restoreOwned<TestNode>(), RWStreamError) << "truncated at " << length;
  }
}

// Library collections own nothing, so a graph of them that reads cleanly
// but holds model objects (damaged bytes can make one) has no owner a test
// could name; readsCleanly leaves such graphs. Where damaged graphs are read,
// the tests look for crashes and undefined behaviour, not for those leaks.
class IgnoreLeaks {
#ifdef VELA_HAS_ASAN
 public:
  IgnoreLeaks() { __lsan_disable(); }
  ~IgnoreLeaks() { __lsan_enable(); }
  IgnoreLeaks(const IgnoreLeaks&) = delete;
  IgnoreLeaks& operator=(const IgnoreLeaks&) = delete;
#endif
};

// Every library class, a string shared by three collections, a null member
// and a cycle back to the root.
std::string libraryGraphBytes() {
  auto* shared = new RWCollectableString("shared");
  auto* root = new RWOrdered;
  auto* set = new RWSet;
  set->insert(shared);
  set->insert(new RWCollectableInt(3));
  auto* bag = new RWBag;
  bag->insert(shared);
  bag->insert(new RWCollectableString("twice"));
  bag->insert(new RWCollectableString("twice"));
  auto* dictionary = new RWHashDictionary;
  dictionary->insertKeyAndValue(new RWCollectableString("k"), shared);
  dictionary->insertKeyAndValue(new RWCollectableInt(1), nullptr);
  auto* inner = new RWOrdered;
  inner->append(root);
  inner->append(nullptr);
  inner->append(set);
  root->append(set);
  root->append(bag);
  root->append(dictionary);
  root->append(inner);
  std::string bytes = vela_test::bytesOf(root);
  vela_test::destroyGraph(root);
  return bytes;
}

TEST(RWStreamHostileTest, EveryTruncationOfACollectionGraphThrows) {
  [[maybe_unused]] IgnoreLeaks ignore;
  std::string whole = libraryGraphBytes();
  ASSERT_TRUE(readsCleanly(whole));
  for (std::size_t length = 0; length < whole.size(); ++length)
    EXPECT_FALSE(readsCleanly(whole.substr(0, length))) << "truncated at " << length;
}

// A library collection owns none of its members, so the members new in the
// stream that a thrown-away collection was read with (an enclosing read
// failed, or a reader wanted another class there) once went with nobody. The
// stream now destroys them along with the collection, nested ones too.
TEST(RWStreamHostileTest, ThrownAwayCollectionsTakeTheirNewMembersAlong) {
  const std::string whole = libraryGraphBytes();
  for (std::size_t length = 0; length < whole.size(); ++length)
    EXPECT_FALSE(readsCleanly(whole.substr(0, length))) << "truncated at " << length;
  std::istringstream stream(whole);
  RWpistream in(stream);
  EXPECT_THROW(in.restoreTyped<RWCollectableString>(), RWWrongClassError);
}

TEST(RWStreamHostileTest, BitFlipsAndRandomBytesNeverCrash) {
  [[maybe_unused]] IgnoreLeaks ignore;
  std::mt19937 random(42);
  std::unique_ptr<TestNode> tree = vela_test::makeTree();
  const std::string sources[] = {vela_test::bytesOf(tree.get()), libraryGraphBytes()};
  for (const std::string& source : sources) {
    for (int round = 0; round < 1500; ++round) {
      std::string damaged = source;
      int flips = 1 + round % 4;
      for (int i = 0; i < flips; ++i) {
        std::size_t at = random() % damaged.size();
        damaged[at] = static_cast<char>(damaged[at] ^ (1u << (random() % 8)));
      }
      readsCleanly(damaged);
    }
  }
  // Random buffers, each starting with a plausible tag and class so that the
  // reader gets past the first byte most of the time.
  const RWClassID ids[] = {rwids::kOrdered, rwids::kSet, rwids::kBag, rwids::kHashDictionary,
                           rwids::kCollectableString, rwids::kCollectableInt, TestNode::kClassId};
  for (int round = 0; round < 3000; ++round) {
    Bytes start;
    start.newObject(ids[random() % std::size(ids)]);
    std::string buffer = start.str();
    std::size_t length = random() % 64;
    for (std::size_t i = 0; i < length; ++i) buffer.push_back(static_cast<char>(random() % 4 == 0 ? random() % 4 : random()));
    readsCleanly(buffer);
  }
}

TEST(RWStreamHostileTest, ForgedCountsAndLengthsFailFast) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"huge list count", Bytes().newObject(rwids::kOrdered).u32(0xFFFFFFFFu).str()},
      {"huge list count, some members", Bytes().newObject(rwids::kOrdered).u32(0xFFFFFFFFu).null().null().str()},
      {"huge dictionary count", Bytes().newObject(rwids::kHashDictionary).u32(0xFFFFFFFFu).str()},
      {"string length beyond the limit", Bytes().newObject(rwids::kCollectableString).u32(0xFFFFFFF0u).str()},
      {"string length within the limit, bytes missing",
       Bytes().newObject(rwids::kCollectableString).u32(RWvistream::kMaxStringLength).u32(0).str()},
      {"null member of a set", Bytes().newObject(rwids::kSet).u32(1).null().str()},
      {"null key", Bytes().newObject(rwids::kHashDictionary).u32(1).null().null().str()},
      {"bad tag", Bytes().u8(9).str()},
      {"in-place tag where a pointer is read", Bytes().u8(3).u16(rwids::kCollectableInt).u32(1).str()},
      {"back reference with nothing read", Bytes().backReference(0).str()},
      {"forward back reference",
       Bytes().newObject(rwids::kOrdered).u32(2).newObject(rwids::kCollectableInt).u32(1).backReference(5).str()},
      {"equal members of a set",
       Bytes().newObject(rwids::kSet).u32(2).newObject(rwids::kCollectableInt).u32(1)
           .newObject(rwids::kCollectableInt).u32(1).str()},
      {"duplicate dictionary key",
       Bytes().newObject(rwids::kHashDictionary).u32(2).newObject(rwids::kCollectableInt).u32(1).null()
           .newObject(rwids::kCollectableInt).u32(1).newObject(rwids::kCollectableString).text("v").str()},
      {"child that is a back reference to its parent",
       Bytes().newObject(TestNode::kClassId).u32(0).u8(3).u16(rwids::kCollectableString).text("")
           .u8(3).u16(rwids::kSet).u32(0).u8(3).u16(rwids::kHashDictionary).u32(0).null().null()
           .u32(1).backReference(0).str()},
  };
  for (const auto& c : cases) EXPECT_FALSE(readsCleanly(c.bytes)) << c.what;
}

TEST(RWStreamHostileTest, SelfReferenceIsACycleNotACrash) {
  // A list that holds itself: the index is taken before the members are read.
  std::istringstream bytes(Bytes().newObject(rwids::kOrdered).u32(2).backReference(0).null().str());
  RWpistream in(bytes);
  std::unique_ptr<RWOrdered> list(in.restoreTyped<RWOrdered>());
  ASSERT_EQ(list->entries(), 2u);
  EXPECT_EQ((*list)[0], list.get());
  EXPECT_EQ((*list)[1], nullptr);
}

RWOrdered* nestedLists(int depth) {
  auto* outer = new RWOrdered;
  RWOrdered* current = outer;
  for (int i = 1; i < depth; ++i) {
    auto* next = new RWOrdered;
    current->append(next);
    current = next;
  }
  return outer;
}

TEST(RWStreamHostileTest, NestingBeyondTheLimitIsRefused) {
  for (int depth : {RWvistream::kMaxNesting, RWvistream::kMaxNesting + 1, 5000}) {
    RWOrdered* lists = nestedLists(depth);
    std::string bytes = vela_test::bytesOf(lists);
    vela_test::destroyGraph(lists);
    EXPECT_EQ(readsCleanly(bytes), depth <= RWvistream::kMaxNesting) << depth;
  }
}

// Every kind of reference takes a level of nesting, also those the reader
// settles without reading an object (null, a back reference), and so does
// an object read in place: one level past the limit is refused, whichever
// reference or member stands there.
TEST(RWStreamHostileTest, EveryKindOfReadAtTheNestingLimitIsRefused) {
  enum class Innermost { null, backReference, newObject, inPlace };
  struct Case {
    Innermost innermost;
    const char* name;
  };
  const Case cases[] = {{Innermost::null, "null"},
                        {Innermost::backReference, "back reference"},
                        {Innermost::newObject, "new object"},
                        {Innermost::inPlace, "in place"}};
  for (const Case& c : cases) {
    // `levels` objects around the innermost read, which is one level deeper.
    for (int levels : {RWvistream::kMaxNesting - 1, RWvistream::kMaxNesting}) {
      std::string bytes;
      if (c.innermost == Innermost::inPlace) {
        // Nodes inside nodes; the innermost node's label is read in place.
        auto root = std::make_unique<TestNode>();
        TestNode* node = root.get();
        for (int i = 1; i < levels; ++i) node = node->addChild(i);
        bytes = vela_test::bytesOf(root.get());  // a label is a node's first field read in place
      } else {
        Bytes lists;
        for (int i = 0; i < levels; ++i) lists.newObject(rwids::kOrdered).u32(1);
        if (c.innermost == Innermost::null) lists.null();
        if (c.innermost == Innermost::backReference) lists.backReference(0);
        if (c.innermost == Innermost::newObject) lists.newObject(rwids::kCollectableInt).u32(7);
        bytes = lists.str();
      }
      std::istringstream stream(bytes);
      RWpistream in(stream);
      try {
        RWCollectable* object = in.restorePointer();
        EXPECT_LT(levels, RWvistream::kMaxNesting) << c.name;
        if (auto* node = dynamic_cast<TestNode*>(object))
          delete node;
        else
          vela_test::destroyGraph(object);
      } catch (const RWCorruptStreamError& error) {
        EXPECT_EQ(levels, RWvistream::kMaxNesting) << c.name;
        EXPECT_STREQ(error.what(), "objects nested too deeply") << c.name;
      }
    }
  }
}

// Reads a kind and a count, then that many objects of the kind: in place,
// as a member of a known class, or new by pointer (destroyed at once).
class Flood : public RWCollectable {
 public:
  static constexpr RWClassID kClassId = 0x7E06;
  RWClassID isA() const override { return kClassId; }
  void restoreGuts(RWvistream& in) override {
    std::uint32_t kind;
    std::uint32_t count;
    in >> kind >> count;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (kind == 0)
        in.restoreInPlace(plain_);
      else if (kind == 1)
        in.restoreMember(number_);
      else
        delete in.restorePointer();
    }
  }
  using RWCollectable::restoreGuts;

 private:
  RWCollectable plain_;
  RWCollectableInt number_;
};

// A stream holds at most kMaxObjects objects, the outermost one included,
// whichever way they are read; one more is refused, and the stream with it.
TEST(RWStreamHostileTest, OneObjectPastTheLimitIsRefusedHoweverItIsRead) {
  rwAddToFactory([]() -> RWCollectable* { return new Flood(); }, Flood::kClassId, "Flood");
  const std::string heads[] = {Bytes().u8(3).u16(rwids::kCollectable).str(),
                               Bytes().u8(3).u16(rwids::kCollectableInt).u32(5).str(),
                               Bytes().newObject(rwids::kCollectableInt).u32(5).str()};
  constexpr auto kMost = static_cast<std::uint32_t>(RWvistream::kMaxObjects);
  for (std::uint32_t kind = 0; kind < std::size(heads); ++kind) {
    for (std::uint32_t inside : {kMost - 1, kMost}) {
      std::string bytes = Bytes().newObject(Flood::kClassId).u32(kind).u32(inside).str();
      bytes.reserve(bytes.size() + inside * heads[kind].size() + 16);
      for (std::uint32_t i = 0; i < inside; ++i) bytes += heads[kind];
      bytes += Bytes().newObject(rwids::kCollectableInt).u32(1).str();
      std::istringstream stream(bytes);
      RWpistream in(stream);
      if (inside < kMost) {
        std::unique_ptr<RWCollectable> flood(in.restorePointer());
        EXPECT_NE(dynamic_cast<Flood*>(flood.get()), nullptr) << kind;
        // A later outermost read still counts the objects of the first.
        EXPECT_THROW(in.restorePointer(), RWCorruptStreamError) << kind;
        continue;
      }
      try {
        delete in.restorePointer();
        ADD_FAILURE() << "read " << kind;
      } catch (const RWCorruptStreamError& error) {
        EXPECT_STREQ(error.what(), "too many objects") << kind;
      }
      EXPECT_THROW(in.restorePointer(), RWStreamError) << kind;
    }
  }
  rwRemoveFromFactory(Flood::kClassId);
}

}  // namespace
