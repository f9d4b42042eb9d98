#include "platform/rw_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rw_collections.h"
#include "platform/rw_factory.h"
#include "platform/test_objects.h"

namespace {

using vela_test::Bytes;
using vela_test::TestNode;

TEST(RWStreamTest, ValuesRoundTripLittleEndian) {
  std::stringstream bytes;
  RWpostream out(bytes);
  out << std::int32_t{-2} << std::uint32_t{0x01020304u} << std::int16_t{-3} << std::uint16_t{0xABCD}
      << RWCString("VN309") << RWCString();
  EXPECT_TRUE(out.good());
  // Offset 4 skips the four bytes of -2, so this is the second value: 0x01020304 with its lowest
  // byte, 04, first.
  EXPECT_EQ(bytes.str().substr(4, 4), std::string("\x04\x03\x02\x01", 4));
  RWpistream in(bytes);
  std::int32_t a;
  std::uint32_t b;
  std::int16_t c;
  std::uint16_t d;
  // A non-empty start value shows that reading the empty string really overwrites the target.
  RWCString tag, empty("x");
  in >> a >> b >> c >> d >> tag >> empty;
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, 0x01020304u);
  EXPECT_EQ(c, -3);
  EXPECT_EQ(d, 0xABCD);
  EXPECT_EQ(tag, "VN309");
  EXPECT_TRUE(empty.isNull());
}

// The example of docs/stream_format.md, byte for byte.
TEST(RWStreamTest, DocumentedEncodingOfASharedMember) {
  // The list holds the same stack string twice, so it must not be emptied with clearAndDestroy.
  RWCollectableString hi("hi");
  RWOrdered list;
  list.append(&hi);
  list.append(&hi);
  const std::string expected = Bytes()
                                   .newObject(rwids::kOrdered)
                                   .u32(2)
                                   .newObject(rwids::kCollectableString)
                                   .text("hi")
                                   .backReference(1)
                                   .str();
  // The length is given because the literal contains zeros. It adds up as 3 + 4 for the list and
  // its count, 3 + 4 + 2 for the string and 5 for the back reference, 21 in all. The list has
  // index 0 and the string index 1, hence the reference to 1.
  EXPECT_EQ(expected, std::string("\x01\x03\x80\x02\0\0\0\x01\x01\x80\x02\0\0\0hi\x02\x01\0\0\0", 21));
  EXPECT_EQ(vela_test::bytesOf(&list), expected);
}

TEST(RWStreamTest, TreeRoundTripKeepsIdentity) {
  std::unique_ptr<TestNode> tree = vela_test::makeTree();
  std::istringstream bytes(vela_test::bytesOf(tree.get()));
  RWpistream in(bytes);
  // The caller owns the restored root, and the root owns its children, tags and attributes, so
  // this one pointer frees the whole copy.
  std::unique_ptr<TestNode> copy(in.restoreTyped<TestNode>());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->label, "root");
  ASSERT_EQ(copy->children.size(), 3u);
  // The shared tag is one object, held by the root's set and referred to by
  // every node that referred to it.
  RWCollectableString key("shared");
  // The lookup key is a different object with the same text, so the set finds its entry by value,
  // while the checks below compare addresses.
  RWCollectable* held = copy->tags.find(&key);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(copy->shared, held);
  for (const auto& child : copy->children) {
    EXPECT_EQ(child->shared, held);
    EXPECT_EQ(child->parent, copy.get());
    EXPECT_EQ(child->children[0]->shared, held);
    EXPECT_EQ(child->children[1]->shared, nullptr);  // a null reference stays null
    EXPECT_EQ(child->children[1]->parent, child.get());
  }
  EXPECT_EQ(copy->parent, nullptr);
  RWCollectableString tempo("tempo"), none("none");
  auto* value = dynamic_cast<RWCollectableInt*>(copy->attributes.findValue(&tempo));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->value(), 120);
  // A null from findValue would not tell a key with a null value from a missing key, so contains
  // is asked as well.
  EXPECT_TRUE(copy->attributes.contains(&none));
  EXPECT_EQ(copy->attributes.findValue(&none), nullptr);
  // Writing the copy gives the same bytes: save -> load -> save is stable.
  EXPECT_EQ(vela_test::bytesOf(copy.get()), vela_test::bytesOf(tree.get()));
}

TEST(RWStreamTest, SharedStringInTwoCollectionsComesBackAsOneObject) {
  RWCollectableString shared("sa");
  RWOrdered first, second;
  first.append(&shared);
  // This extra string shifts the positions: the first list is 0, "sa" 1, the second list 2 and
  // "re" 3, so the last entry goes back to 1, across the two top-level objects.
  second.append(new RWCollectableString("re"));
  second.append(&shared);
  std::stringstream bytes;
  {
    RWpostream out(bytes);
    out << &first << &second;
  }
  // Only "re" is on the heap. It has to live until the lists are written, and "sa" must not be
  // deleted.
  delete second.removeAt(0);
  RWpistream in(bytes);
  std::unique_ptr<RWOrdered> a(in.restoreTyped<RWOrdered>());
  std::unique_ptr<RWOrdered> b(in.restoreTyped<RWOrdered>());
  ASSERT_EQ(a->entries(), 1u);
  ASSERT_EQ(b->entries(), 2u);
  EXPECT_EQ((*a)[0], (*b)[1]);
  EXPECT_TRUE((*a)[0]->isEqual(&shared));
  // The "sa" object is in both restored lists but may be freed once: b gives up its own "re" here,
  // and a then destroys the shared entry.
  delete b->removeAt(0);
  a->clearAndDestroy();
}

// Far more objects than the reader's table first holds: back references to
// the first, the last and everything between, out of order, each name the
// object read at that index.
TEST(RWStreamTest, BackReferencesAcrossManyObjectsNameTheRightOnes) {
  constexpr int kCount = 20000;
  RWOrdered written;
  std::vector<std::unique_ptr<RWCollectableInt>> numbers;
  for (int i = 0; i < kCount; ++i) {
    numbers.push_back(std::make_unique<RWCollectableInt>(i));
    written.append(numbers.back().get());
  }
  for (int i = kCount - 1; i >= 0; i -= 3) written.append(numbers[static_cast<std::size_t>(i)].get());
  for (int i = 0; i < kCount; i += 7) written.append(numbers[static_cast<std::size_t>(i)].get());
  std::stringstream bytes;
  {
    RWpostream out(bytes);
    out << &written;
  }
  written.clear();
  RWpistream in(bytes);
  std::unique_ptr<RWOrdered> read(in.restoreTyped<RWOrdered>());
  ASSERT_EQ(read->entries(), static_cast<std::size_t>(kCount + (kCount + 2) / 3 + (kCount + 6) / 7));
  for (int i = 0; i < kCount; ++i)
    ASSERT_EQ(static_cast<RWCollectableInt*>((*read)[static_cast<std::size_t>(i)])->value(), i);
  std::size_t at = kCount;
  for (int i = kCount - 1; i >= 0; i -= 3) ASSERT_EQ((*read)[at++], (*read)[static_cast<std::size_t>(i)]) << i;
  for (int i = 0; i < kCount; i += 7) ASSERT_EQ((*read)[at++], (*read)[static_cast<std::size_t>(i)]) << i;
  while (read->entries() > static_cast<std::size_t>(kCount)) read->removeLast();
  read->clearAndDestroy();
}

// An object's address already written as a pointer, then written in place,
// took no index on the writing side but one on the reading side: every later
// back reference then named the wrong object.
TEST(RWStreamTest, RegressionInPlaceObjectSeenBeforeKeepsIndexesInStep) {
  RWCollectableString once("once");
  RWCollectableString later("later");
  std::stringstream bytes;
  {
    RWpostream out(bytes);
    out << &once;
    // Written in place, the string is stored in full again and takes index 1 after the pointer's
    // 0, so "later" gets 2. If one side did not count it, the writer would refer to 1 and the
    // reader would return the embedded string.
    once.recursiveSaveOn(out);
    out << &later << &later;
  }
  RWpistream in(bytes);
  std::unique_ptr<RWCollectable> first(in.restorePointer());
  RWCollectableString embedded;
  embedded.recursiveRestoreFrom(in);
  bool created = false;
  std::unique_ptr<RWCollectable> third(in.restorePointer(created));
  EXPECT_TRUE(created);
  // A plain pointer, because third already owns this object and a second owner would free it
  // twice.
  RWCollectable* fourth = in.restorePointer(created);
  EXPECT_FALSE(created);
  EXPECT_EQ(fourth, third.get());
  EXPECT_EQ(embedded, "once");
}

// Old layouts read fields only to throw them away; a forged or old stream may
// still refer back to such a field later on.
TEST(RWStreamTest, RegressionBackReferenceToADiscardedFieldStaysValid) {
  RWCollectableInt dropped(7);
  std::stringstream bytes;
  {
    RWpostream out(bytes);
    // The in-place save records the address of the object, so the pointer written next becomes a
    // back reference to index 0.
    dropped.recursiveSaveOn(out);
    out << &dropped;
  }
  RWpistream in(bytes);
  // The value read here is dropped by the caller, yet the object must outlive the call, since the
  // back reference below returns it.
  auto skipField = [&in] { in.restoreDiscarded<RWCollectableInt>(); };
  skipField();
  bool created = true;
  auto* later = dynamic_cast<RWCollectableInt*>(in.restorePointer(created));
  EXPECT_FALSE(created);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->value(), 7);
}

// Values thrown away are kept side by side in the stream's blocks: many of
// them, of more than one size, stay readable through back references until
// the stream ends, are told apart from objects the reader owns, and are all
// freed with the stream (a leak under the address sanitizer otherwise).
TEST(RWStreamTest, ManyDiscardedValuesStayValidUntilTheStreamEnds) {
  std::vector<std::unique_ptr<RWCollectable>> values;
  for (int i = 0; i < 600; ++i) {
    if (i % 3 == 0)
      values.push_back(std::make_unique<RWCollectableInt>(i));
    else
      values.push_back(std::make_unique<RWCollectableString>("value " + std::to_string(i) + std::string(30, 'x')));
  }
  RWCollectableString owned("owned");
  std::stringstream bytes;
  {
    RWpostream out(bytes);
    for (const auto& value : values) value->recursiveSaveOn(out);
    out << values.front().get() << values[301].get() << values.back().get() << &owned;
  }
  RWpistream in(bytes);
  for (int i = 0; i < 600; ++i) {
    if (i % 3 == 0)
      in.restoreDiscarded<RWCollectableInt>();
    else
      in.restoreDiscarded<RWCollectableString>();
  }
  for (int i : {0, 301, 599}) {
    bool created = true;
    RWCollectable* later = in.restorePointer(created);
    EXPECT_FALSE(created);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(later->isEqual(values[i].get())) << i;
    EXPECT_TRUE(in.isDiscarded(later)) << i;
  }
  std::unique_ptr<RWCollectable> fresh(in.restorePointer());
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(in.isDiscarded(fresh.get()));
  EXPECT_TRUE(fresh->isEqual(&owned));
}

TEST(RWStreamTest, UnregisteredClassIsRefusedOnBothSides) {
  class Unregistered : public RWCollectable {
   public:
    RWClassID isA() const override { return 0x7EEE; }
  };
  Unregistered object;
  std::stringstream bytes;
  RWpostream out(bytes);
  EXPECT_THROW(out << &object, RWStreamError);

  // The writer refuses this class id, so the input for the reading side is made by hand.
  std::istringstream stored(Bytes().newObject(0x7EEE).str());
  RWpistream in(stored);
  // The exception is caught by hand because its class id is checked too, which EXPECT_THROW alone
  // does not allow.
  try {
    in.restorePointer();
    FAIL() << "no exception";
  } catch (const RWUnknownClassError& e) {
    EXPECT_EQ(e.classId(), 0x7EEE);
  }
}

// A stream remembers which classes it found registered; a change of the
// factory while it writes is still seen.
TEST(RWStreamTest, AClassRemovedWhileAStreamWritesIsRefusedFromThenOn) {
  class Passing : public RWCollectable {
   public:
    RWClassID isA() const override { return 0x7EED; }
  };
  rwAddToFactory([]() -> RWCollectable* { return new Passing(); }, 0x7EED, "Passing");
  // Three objects are needed: writing the first one again would give a back reference, which
  // carries no class id.
  Passing first, second, third;
  std::stringstream bytes;
  RWpostream out(bytes);
  EXPECT_NO_THROW(out << &first);
  rwRemoveFromFactory(0x7EED);
  EXPECT_THROW(out << &second, RWStreamError);
  rwAddToFactory([]() -> RWCollectable* { return new Passing(); }, 0x7EED, "Passing");
  // The refusal is not remembered either: once the class is registered again, the same stream
  // accepts it.
  EXPECT_NO_THROW(out << &third);
  // The factory outlives this test, so the class is taken out again.
  rwRemoveFromFactory(0x7EED);
}

TEST(RWStreamTest, WrongClassInTypedExtractionLeavesNullAndLeaksNothing) {
  RWCollectableInt number(5);
  std::istringstream bytes(vela_test::bytesOf(&number));
  RWpistream in(bytes);
  RWCollectableString before("before");
  // Starts as a non-null pointer, so the null at the end proves that the failed extraction cleared
  // it.
  RWCollectableString* text = &before;
  try {
    in >> text;
    FAIL() << "no exception";
  } catch (const RWWrongClassError& e) {
    EXPECT_EQ(e.foundId(), rwids::kCollectableInt);
  }
  EXPECT_EQ(text, nullptr);
}

// Typed reads remember which classes derived from the wanted one they have
// met; what they remembered must not let another class through.
TEST(RWStreamTest, TypedReadOfABaseClassRefusesOtherClassesAfterDerivedOnes) {
  RWOrdered list;
  RWSet set;
  RWCollectableInt number(5);
  std::stringstream bytes;
  {
    RWpostream out(bytes);
    out << static_cast<const RWCollectable*>(&list) << static_cast<const RWCollectable*>(&set)
        << static_cast<const RWCollectable*>(&list) << static_cast<const RWCollectable*>(&number);
  }
  RWpistream in(bytes);
  std::unique_ptr<RWCollection> first(in.restoreTyped<RWCollection>());
  std::unique_ptr<RWCollection> second(in.restoreTyped<RWCollection>());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->isA(), rwids::kOrdered);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->isA(), rwids::kSet);
  // A back reference to a collection read before is one again.
  EXPECT_EQ(in.restoreTyped<RWCollection>(), first.get());
  bool created = false;
  try {
    in.restoreTyped<RWCollection>(created);
    FAIL() << "an integer was read as a collection";
  } catch (const RWWrongClassError& e) {
    EXPECT_EQ(e.foundId(), rwids::kCollectableInt);
  }
  EXPECT_FALSE(created);
}

// An object whose fields are whatever a test writes and reads: for reads
// that only happen inside an object read (back references settled there).
class ScriptedHolder : public RWCollectable {
 public:
  static constexpr RWClassID kClassId = 0x7E07;
  RWClassID isA() const override { return kClassId; }
  void saveGuts(RWvostream& out) const override { save(out); }
  void restoreGuts(RWvistream& in) override { restore(in); }
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;
  static inline std::function<void(RWvostream&)> save;
  static inline std::function<void(RWvistream&)> restore;
};
const bool kScriptedHolderRegistered =
    (rwAddToFactory([]() -> RWCollectable* { return new ScriptedHolder(); }, ScriptedHolder::kClassId,
                    "ScriptedHolder"),
     true);

// A back reference read as a typed pointer inside an object read has its
// class settled from what the stream noted as the object was read (new, in
// place, thrown away): the same objects pass and fail as by the object's
// own class, a class derived from the wanted one passes, a class that passed
// as one T is not let through as another, and a forgotten object reads as null.
TEST(RWStreamTest, TypedBackReferencesInsideAnObjectReadKeepTheirClass) {
  ASSERT_TRUE(kScriptedHolderRegistered);
  RWOrdered list;
  RWSet set;
  RWCollectableInt number(5);
  RWCollectableInt member(6);
  RWCollectableInt dropped(7);
  RWCollectableString text("gone");
  ScriptedHolder holder;
  ScriptedHolder::save = [&](RWvostream& out) {
    out << static_cast<const RWCollectable*>(&list) << static_cast<const RWCollectable*>(&set) << &number
        << &text;
    member.recursiveSaveOn(out);
    dropped.recursiveSaveOn(out);
    out << static_cast<const RWCollectable*>(&list) << static_cast<const RWCollectable*>(&set)
        << static_cast<const RWCollectable*>(&list) << &number << &member << &dropped << &text << &member
        << &number;
  };
  std::stringstream bytes;
  {
    RWpostream out(bytes);
    out << &holder;
  }
  std::vector<std::unique_ptr<RWCollectable>> owned;
  RWCollectableInt readMember;
  bool refused = false;
  ScriptedHolder::restore = [&](RWvistream& in) {
    for (int i = 0; i < 3; ++i) owned.emplace_back(in.restorePointer());
    RWCollectable* forgotten = in.restorePointer();
    in.forget(forgotten);
    delete forgotten;
    in.restoreMember(readMember);
    RWCollectableInt& readDropped = in.restoreDiscarded<RWCollectableInt>();

    bool created = true;
    EXPECT_EQ(in.restoreTyped<RWCollection>(created), owned[0].get());
    EXPECT_FALSE(created);
    EXPECT_EQ(in.restoreTyped<RWCollection>(), owned[1].get());
    EXPECT_EQ(in.restoreTyped<RWOrdered>(), owned[0].get());
    EXPECT_EQ(in.restoreTyped<RWCollectableInt>(), owned[2].get());
    EXPECT_EQ(in.restoreTyped<RWCollectableInt>(), &readMember);
    EXPECT_EQ(in.restoreTyped<RWCollectableInt>(), &readDropped);
    EXPECT_EQ(in.restoreTyped<RWCollectableString>(), nullptr);
    // An integer member as a collection, though collections passed before.
    try {
      in.restoreTyped<RWCollection>(created);
      ADD_FAILURE() << "an integer was read as a collection";
    } catch (const RWWrongClassError& e) {
      EXPECT_EQ(e.foundId(), rwids::kCollectableInt);
      EXPECT_FALSE(created);
      refused = true;
    }
    // The stream has failed: the last reference is refused as ever.
    EXPECT_THROW(in.restoreTyped<RWCollectableInt>(), RWStreamError);
    throw RWCorruptStreamError("done");
  };
  RWpistream in(bytes);
  EXPECT_THROW(in.restorePointer(), RWCorruptStreamError);
  EXPECT_TRUE(refused);
  // Nothing read was destroyed by the refusals: what was handed out is intact.
  ASSERT_EQ(owned.size(), 3u);
  EXPECT_EQ(owned[0]->isA(), rwids::kOrdered);
  EXPECT_EQ(owned[1]->isA(), rwids::kSet);
  EXPECT_EQ(static_cast<RWCollectableInt*>(owned[2].get())->value(), 5);
  EXPECT_EQ(readMember.value(), 6);
  ScriptedHolder::save = nullptr;
  ScriptedHolder::restore = nullptr;
}

TEST(RWStreamTest, WrongClassInPlaceIsRefused) {
  RWCollectableInt number(5);
  std::stringstream bytes;
  {
    RWpostream out(bytes);
    number.recursiveSaveOn(out);
  }
  RWpistream in(bytes);
  RWCollectableString text("kept");
  EXPECT_THROW(text.recursiveRestoreFrom(in), RWWrongClassError);
  // The class is checked before the contents are touched, so a refused read leaves the old text.
  EXPECT_EQ(text, "kept");
}

// The failed typed read destroyed the object it created, but its slot stayed
// in the table: a later back reference handed out the freed object.
TEST(RWStreamTest, RegressionBackReferenceAfterFailedReadIsRefused) {
  // The integer takes index 0 and is destroyed when the typed read fails, so the reference to 0
  // that follows names an object that is gone.
  std::istringstream bytes(
      Bytes().newObject(rwids::kCollectableInt).u32(5).backReference(0).str());
  RWpistream in(bytes);
  RWCollectableString* text = nullptr;
  EXPECT_THROW(in >> text, RWWrongClassError);
  EXPECT_THROW(in.restorePointer(), RWStreamError);
  RWCollectableString target;
  EXPECT_THROW(target.recursiveRestoreFrom(in), RWStreamError);
}

TEST(RWStreamTest, OwnedReadRefusesBackReferences) {
  RWCollectableString s("x");
  std::stringstream bytes;
  {
    RWpostream out(bytes);
    // The null is cast because a bare nullptr does not name the class whose pointer is to be
    // written.
    out << &s << &s << static_cast<const RWCollectable*>(nullptr);
  }
  RWpistream in(bytes);
  std::unique_ptr<RWCollectableString> first = in.restoreOwned<RWCollectableString>();
  ASSERT_NE(first, nullptr);
  // The second entry refers back to the string that first owns. Returning it as owned would give
  // it two owners and free it twice.
  EXPECT_THROW(in.restoreOwned<RWCollectableString>(), RWCorruptStreamError);
}

TEST(RWStreamTest, VersionTagsCompareAsText) {
  const struct {
    const char* file;
    const char* branch;
    bool newer;
  } cases[] = {
      {"VN300", "VN304", false}, {"VN309", "VN304", true},  {"VN304", "VN304", true},
      {"VN3000", "VN300", true}, {"VN3000", "VN304", false}, {"VN300", "VN3000", false},
      {"VN309", "VN306", true},  {"VN306", "VN308", false}, {"", "VN300", false},
      {"VN300", "", true},       {"", "", true},          {"VN3\xC0", "VN30", true},
      {"VN\x01", "VN\xFF", false}, {"VN\xFF", "VN\x01", true}, {"VN30", "VN300", false},
  };
  std::istringstream none;
  RWpistream in(none);
  EXPECT_TRUE(in.readsAtLeast("VN309"));  // a fresh stream reads the newest layout
  for (const auto& c : cases) {
    in.setVersion(c.file);
    EXPECT_EQ(in.readsAtLeast(c.branch), c.newer) << c.file << " vs " << c.branch;
  }
}

TEST(RWStreamTest, ServicesAreFoundByType) {
  struct Manager {
    int id = 7;
  } manager;
  std::istringstream none;
  RWpistream in(none);
  EXPECT_EQ(in.services().get<Manager>(), nullptr);
  in.services().set(&manager);
  // The same address comes back, so the stream refers to the caller's object, which must live as
  // long as it is looked up.
  ASSERT_EQ(in.services().get<Manager>(), &manager);
  EXPECT_EQ(in.services().get<int>(), nullptr);
}

}  // namespace
