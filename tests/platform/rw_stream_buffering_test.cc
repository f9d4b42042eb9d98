// The streams' own buffers: values gathered while an object is written and
// read ahead while one is read must leave the bytes, the stream positions
// and the error states as they were when every value went straight through.
// And the writer's rule for never-shared classes, which keeps no identity
// for them but must keep the indexes in step with the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/rw_collections.h"
#include "platform/rw_factory.h"
#include "platform/rw_stream.h"
#include "platform/test_objects.h"

namespace {

using vela_test::TestNode;

// Hands out `bytes` at most `chunk` at a time, as a pipe or a small file
// buffer would, so that values straddle the ends of what is buffered.
class ChunkedInput : public std::streambuf {
 public:
  ChunkedInput(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::size_t position() const { return at_ - static_cast<std::size_t>(egptr() - gptr()); }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (at_ == bytes_.size()) return traits_type::eof();
    const std::size_t part = std::min(chunk_, bytes_.size() - at_);
    char* begin = bytes_.data() + at_;
    setg(begin, begin, begin + part);
    at_ += part;
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

// Takes `limit` bytes, then fails every write.
class FailingOutput : public std::streambuf {
 public:
  explicit FailingOutput(std::size_t limit) : limit_(limit) {}
  const std::string& taken() const { return taken_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (taken_.size() >= limit_) return traits_type::eof();
    taken_.push_back(traits_type::to_char_type(c));
    return c;
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    const std::size_t room = limit_ - std::min(limit_, taken_.size());
    const std::size_t part = std::min(room, static_cast<std::size_t>(count));
    taken_.append(bytes, part);
    return static_cast<std::streamsize>(part);
  }

 private:
  std::size_t limit_;
  std::string taken_;
};

// Many strings (longer than the writer's buffer), one shared by every tenth
// place, and an integer after the list as a separate top-level value.
std::string listThenValue(RWOrdered& list, std::uint32_t after) {
  std::ostringstream bytes;
  RWpostream out(bytes);
  out << &list << after;
  return bytes.str();
}

struct OwnedList {
  RWOrdered list;
  RWCollectableString shared{"shared"};
  OwnedList() {
    for (int i = 0; i < 3000; ++i) {
      if (i % 10 == 0)
        list.append(&shared);
      else
        list.append(new RWCollectableString("member " + std::to_string(i)));
    }
  }
  ~OwnedList() {
    for (std::size_t i = 0; i < list.entries(); ++i)
      if (list.at(i) != &shared) delete list.at(i);
  }
};

TEST(RWStreamBufferingTest, ReadAheadGivesBackWhatItDidNotUseAtEveryChunkSize) {
  OwnedList source;
  const std::string bytes = listThenValue(source.list, 0xA1B2C3D4u);
  ASSERT_GT(bytes.size(), 20000u);
  for (std::size_t chunk : {1u, 2u, 3u, 5u, 4095u, 4096u, 4097u, 100000u}) {
    ChunkedInput buffer(bytes, chunk);
    std::istream stream(&buffer);
    RWpistream in(stream);
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    auto* list = dynamic_cast<RWOrdered*>(read.get());
    ASSERT_NE(list, nullptr) << chunk;
    // The bytes stand just after the object: the next value is read from
    // the byte stream itself, as a caller reading on would.
    EXPECT_EQ(buffer.position(), bytes.size() - 4) << chunk;
    std::uint32_t after = 0;
    in >> after;
    EXPECT_EQ(after, 0xA1B2C3D4u) << chunk;
    ASSERT_EQ(list->entries(), 3000u);
    EXPECT_EQ(*static_cast<RWCollectableString*>(list->at(2999)), "member 2999");
    for (std::size_t i = 10; i < 3000; i += 10) ASSERT_EQ(list->at(i), list->at(0)) << chunk << " at " << i;
    for (std::size_t i = 0; i < 3000; ++i)
      if (i % 10 != 0) delete list->at(i);
    delete list->at(0);
  }
}

TEST(RWStreamBufferingTest, AStreamCutInsideAValueFailsAtEveryChunkSize) {
  std::unique_ptr<TestNode> tree = vela_test::makeTree();
  const std::string whole = vela_test::bytesOf(tree.get());
  for (std::size_t chunk : {1u, 3u, 4096u}) {
    for (std::size_t length = 0; length < whole.size(); ++length) {
      ChunkedInput buffer(whole.substr(0, length), chunk);
      std::istream stream(&buffer);
      RWpistream in(stream);
      EXPECT_THROW(in.restoreOwned<TestNode>(), RWStreamError) << chunk << " cut at " << length;
      EXPECT_TRUE(stream.fail()) << chunk << " cut at " << length;
    }
  }
}

// Top-level values go straight through, and what an object wrote is in the
// byte stream when the write returns, while the object stream lives on.
TEST(RWStreamBufferingTest, WrittenBytesReachTheByteStreamAsEachWriteReturns) {
  OwnedList source;
  std::ostringstream bytes;
  RWpostream out(bytes);
  out << std::uint32_t{7};
  EXPECT_EQ(bytes.str().size(), 4u);
  out << &source.list;
  const std::size_t withList = bytes.str().size();
  EXPECT_GT(withList, 20000u);
  out << RWCString("tail");
  EXPECT_EQ(bytes.str().size(), withList + 8);
  EXPECT_EQ(bytes.str().substr(withList), std::string("\x04\0\0\0tail", 8));
}

TEST(RWStreamBufferingTest, AWriteThatFailsAnywhereMakesTheStreamBad) {
  OwnedList source;
  const std::string whole = listThenValue(source.list, 1);
  for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{8191},
                            std::size_t{8192}, std::size_t{8193}, whole.size() - 5, whole.size() - 1, whole.size()}) {
    FailingOutput buffer(limit);
    std::ostream bytes(&buffer);
    RWpostream out(bytes);
    out << &source.list;
    // Known before good() is asked: the byte stream itself is bad already.
    EXPECT_EQ(bytes.good(), limit >= whole.size() - 4) << limit;
    out << std::uint32_t{1};
    EXPECT_EQ(out.good(), limit >= whole.size()) << limit;
    EXPECT_EQ(buffer.taken(), whole.substr(0, std::min(limit, whole.size()))) << limit;
  }
}

// ---------------------------------------------------------------- objects waiting outside the tables

// Writes its steps, each an object by pointer or in place, as its fields.
class Steps : public RWCollectable {
 public:
  static constexpr RWClassID kClassId = 0x7E04;
  RWClassID isA() const override { return kClassId; }
  void saveGuts(RWvostream& out) const override {
    for (const auto& [object, byPointer] : steps) {
      if (byPointer)
        out << object;
      else
        object->recursiveSaveOn(out);
    }
  }
  using RWCollectable::saveGuts;
  std::vector<std::pair<const RWCollectable*, bool>> steps;
};

const bool kStepsRegistered =
    (rwAddToFactory([]() -> RWCollectable* { return new Steps(); }, Steps::kClassId, "Steps"), true);

std::string bytesOf(const RWCollectable& object, const RWStreamExtent* reserved = nullptr,
                    RWStreamExtent* extent = nullptr) {
  std::ostringstream bytes;
  RWpostream out(bytes);
  if (reserved != nullptr) out.reserve(*reserved);
  out << &object;
  if (extent != nullptr) *extent = out.extent();
  return bytes.str();
}

// Strings written in place wait outside their class's table until a pointer
// to a string is not found in it. A pointer found there (to a string written
// by pointer) leaves them waiting; a pointer to a waiting string names its
// first index, also when it was written in place twice.
TEST(RWStreamWaitingTest, PointersToObjectsWrittenInPlaceNameTheirFirstIndex) {
  ASSERT_TRUE(kStepsRegistered);
  RWCollectableString byPointer("p"), inPlace("i"), twice("t"), fresh("f"), after("a");
  Steps writer;
  writer.steps = {{&byPointer, true}, {&inPlace, false}, {&twice, false}, {&byPointer, true},
                  {&twice, false},    {&inPlace, true},  {&after, false}, {&fresh, true},
                  {&after, true},     {&twice, true},    {&fresh, true}};
  const auto inPlaceString = [](vela_test::Bytes& bytes, const std::string& text) -> vela_test::Bytes& {
    return bytes.u8(3).u16(rwids::kCollectableString).text(text);
  };
  vela_test::Bytes expected;
  expected.newObject(Steps::kClassId);                  // index 0
  expected.newObject(rwids::kCollectableString).text("p");  // 1
  inPlaceString(expected, "i");                         // 2
  inPlaceString(expected, "t");                         // 3
  expected.backReference(1);
  inPlaceString(expected, "t");                         // 4
  expected.backReference(2);
  inPlaceString(expected, "a");                         // 5
  expected.newObject(rwids::kCollectableString).text("f");  // 6
  expected.backReference(5).backReference(3).backReference(6);
  RWStreamExtent extent;
  EXPECT_EQ(bytesOf(writer, nullptr, &extent), expected.str());
  // Reserved from its own last write, or from figures that fit it badly,
  // the stream writes the same bytes.
  EXPECT_EQ(bytesOf(writer, &extent), expected.str());
  RWStreamExtent small{{{rwids::kCollectableString, 1, 1}, {Steps::kClassId, 0, 0}, {0x7E05, 3, 3}}};
  EXPECT_EQ(bytesOf(writer, &small), expected.str());
  RWStreamExtent large{{{rwids::kCollectableString, 5000, 5000}}};
  EXPECT_EQ(bytesOf(writer, &large), expected.str());
}

// A write reserved from the last one writes what it wrote then, and says
// it held as much: its tables would have grown many times over.
TEST(RWStreamWaitingTest, AWriteReservedFromTheLastOneWritesTheSameBytes) {
  OwnedList source;
  std::vector<std::unique_ptr<RWCollectableString>> names;
  RWOrdered pointers;
  for (int i = 0; i < 5000; ++i) {
    names.push_back(std::make_unique<RWCollectableString>("name " + std::to_string(i)));
    pointers.append(names.back().get());
  }
  Steps writer;
  writer.steps.emplace_back(&source.list, true);
  writer.steps.emplace_back(&pointers, true);
  for (const auto& name : names) writer.steps.emplace_back(name.get(), false);
  RWStreamExtent first;
  const std::string bytes = bytesOf(writer, nullptr, &first);
  RWStreamExtent second;
  EXPECT_EQ(bytesOf(writer, &first, &second), bytes);
  const auto strings = [](const RWStreamExtent& extent) {
    for (const RWStreamExtent::Class& known : extent.classes)
      if (known.id == rwids::kCollectableString) return std::pair(known.entered, known.waiting);
    return std::pair(std::size_t{0}, std::size_t{0});
  };
  // Every string of the lists entered the table; the names written in
  // place after them waited, since no pointer to a string followed.
  EXPECT_EQ(strings(first), std::pair(std::size_t{2701 + 5000}, std::size_t{5000}));
  EXPECT_EQ(strings(second), strings(first));
}

// ---------------------------------------------------------------- never-shared classes

// A value owned by one owner, registered as never shared.
class Leaf : public RWCollectable {
 public:
  static constexpr RWClassID kClassId = 0x7E03;
  RWClassID isA() const override { return kClassId; }
  explicit Leaf(std::int32_t v = 0) : value(v) {}
  void saveGuts(RWvostream& out) const override { out << value; }
  void restoreGuts(RWvistream& in) override { in >> value; }
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;
  std::int32_t value;
};

const bool kLeafRegistered =
    (rwAddToFactory([]() -> RWCollectable* { return new Leaf(); }, Leaf::kClassId, "Leaf", RWSharing::neverShared),
     true);

std::string bytesOf(const RWCollectable& object, bool trackEvery) {
  std::ostringstream bytes;
  RWpostream out(bytes);
  out.setTrackEveryObject(trackEvery);
  out << &object;
  return bytes.str();
}

TEST(RWStreamNeverSharedTest, BackReferencesAfterManyLeavesNameTheRightObjects) {
  ASSERT_TRUE(kLeafRegistered);
  // Strings between runs of leaves, each string referred to again later,
  // some leaves in place inside a collection of their own.
  std::vector<std::unique_ptr<RWCollectable>> owned;
  RWOrdered list;
  std::vector<RWCollectableString*> strings;
  for (int run = 0; run < 50; ++run) {
    for (int i = 0; i < 40; ++i) {
      owned.push_back(std::make_unique<Leaf>(run * 100 + i));
      list.append(owned.back().get());
    }
    owned.push_back(std::make_unique<RWCollectableString>("s" + std::to_string(run)));
    strings.push_back(static_cast<RWCollectableString*>(owned.back().get()));
    list.append(strings.back());
  }
  for (auto it = strings.rbegin(); it != strings.rend(); ++it) list.append(*it);

  // With or without identity for the leaves, the bytes are the same.
  const std::string bytes = bytesOf(list, false);
  EXPECT_EQ(bytes, bytesOf(list, true));

  std::istringstream stream(bytes);
  RWpistream in(stream);
  std::unique_ptr<RWOrdered> read(in.restoreTyped<RWOrdered>());
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->entries(), list.entries());
  for (std::size_t i = 0; i < 50 * 41; ++i) {
    if (i % 41 == 40) {
      const auto* text = dynamic_cast<RWCollectableString*>(read->at(i));
      ASSERT_NE(text, nullptr) << i;
      EXPECT_EQ(*text, "s" + std::to_string(i / 41)) << i;
      EXPECT_EQ(read->at(50 * 41 + (49 - i / 41)), text) << i;
    } else {
      const auto* leaf = dynamic_cast<Leaf*>(read->at(i));
      ASSERT_NE(leaf, nullptr) << i;
      EXPECT_EQ(leaf->value, static_cast<std::int32_t>((i / 41) * 100 + i % 41)) << i;
    }
  }
  for (std::size_t i = 0; i < 50 * 41; ++i) delete read->at(i);
}

// What the rule costs a writer that breaks it: the object is written in
// full each time, and reads back as two objects.
TEST(RWStreamNeverSharedTest, ALeafWrittenTwiceIsWrittenInFullTwice) {
  Leaf leaf(9);
  RWOrdered list;
  list.append(&leaf);
  list.append(&leaf);
  EXPECT_NE(bytesOf(list, false), bytesOf(list, true));
  std::istringstream stream(bytesOf(list, false));
  RWpistream in(stream);
  std::unique_ptr<RWOrdered> read(in.restoreTyped<RWOrdered>());
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->entries(), 2u);
  EXPECT_NE(read->at(0), read->at(1));
  delete read->at(0);
  delete read->at(1);
}

}  // namespace
