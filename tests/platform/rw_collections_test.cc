#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rw_collections.h"
#include "platform/rw_stream.h"

namespace {

// Counts live instances, so that destruction can be checked exactly.
class Counted : public RWCollectable {
 public:
  explicit Counted(int key = 0) : key_(key) { ++alive; }
  ~Counted() override { --alive; }
  // Equal keys give equal hashes, as a hashed lookup needs. Keys 2 and 5 both give 2, so isEqual
  // has to decide between them.
  unsigned hash() const override { return static_cast<unsigned>(key_ % 3); }  // collisions on purpose
  bool isEqual(const RWCollectable* other) const override {
    // The cast yields null for a null argument as well as for another class, so both compare as
    // unequal.
    auto* counted = dynamic_cast<const Counted*>(other);
    return counted != nullptr && counted->key_ == key_;
  }
  // Shared by all instances, so a test that counts sets it to zero first.
  static inline int alive = 0;

 private:
  int key_;
};

std::vector<std::string> texts(const RWCollection& c) {
  std::vector<std::string> out;
  c.forEach([&](const RWCollectable* m) {
    // Each non-null member must be an RWCollectableString; the cast result is used without a
    // check.
    out.push_back(m ? static_cast<const RWCString&>(*dynamic_cast<const RWCollectableString*>(m)).str() : "<null>");
  });
  return out;
}

TEST(RWOrderedTest, IndexingOutOfRangeThrowsBoundsError) {
  RWOrdered list;
  RWCollectableString a("a");
  list.append(&a);
  // The const reference selects the const form of the index operator, which needs its own bounds
  // check.
  const RWOrdered& constant = list;
  EXPECT_THROW(list[1], RWBoundsError);
  EXPECT_THROW(constant[1], RWBoundsError);
  EXPECT_THROW(list.at(5), RWBoundsError);
  // With one member, positions 0 and 1 are valid for inserting; 2 would leave a gap.
  EXPECT_THROW(list.insertAt(2, &a), RWBoundsError);
  EXPECT_THROW(list.removeAt(1), RWBoundsError);
  list.clear();
  EXPECT_THROW(list.removeFirst(), RWBoundsError);
  EXPECT_THROW(list.removeLast(), RWBoundsError);
  // On an empty list, looking at an end gives null, while removing from it throws.
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.last(), nullptr);
  list.insertAt(0, &a);  // inserting at entries() appends
  EXPECT_EQ(list[0], &a);
}

// A copy of a sequence equals its original; the list of an item's users
// must drop the one that asked, not the first equal one.
TEST(RWOrderedTest, RemoveGoesByEqualityRemoveReferenceByIdentity) {
  RWCollectableString first("sa"), second("sa"), other("re");
  RWOrdered list;
  list.append(&first);
  list.append(&other);
  list.append(&second);
  // first and second hold the same text, so the search by equality stops at position 0 and the
  // search by address goes on to 2.
  EXPECT_EQ(list.index(&second), 0u);
  EXPECT_EQ(list.indexOfReference(&second), 2u);
  EXPECT_EQ(list.occurrencesOf(&second), 2u);
  EXPECT_EQ(list.removeReference(&second), &second);
  EXPECT_EQ(list.entries(), 2u);
  EXPECT_EQ(list[0], &first);
  list.append(&second);
  // The list is now first, other, second. Asking for second removes first, which leaves other and
  // second.
  EXPECT_EQ(list.remove(&second), &first);  // the first equal member
  EXPECT_EQ(list[0], &other);
  EXPECT_EQ(list[1], &second);
  RWCollectableString absent("ga");
  EXPECT_EQ(list.remove(&absent), nullptr);
  EXPECT_EQ(list.removeReference(&absent), nullptr);
  RWOrderedIterator next(list);
  EXPECT_EQ(next(), &other);
  EXPECT_EQ(next(), &second);
  EXPECT_EQ(next(), nullptr);
  next.reset();
  EXPECT_EQ(next(), &other);
}

TEST(RWSetTest, RefusesEqualMembersAndIteratesInInsertionOrder) {
  RWSet set;
  const char* names[] = {"tin", "dha", "na", "ge", "ke", "te", "ta", "dhin"};
  std::vector<std::unique_ptr<RWCollectableString>> strings;
  for (const char* name : names) {
    strings.push_back(std::make_unique<RWCollectableString>(name));
    // insert returns the member the set holds afterwards: the argument itself when it is new,
    // otherwise the equal one already there.
    EXPECT_EQ(set.insert(strings.back().get()), strings.back().get());
  }
  RWCollectableString again("na");
  EXPECT_EQ(set.insert(&again), strings[2].get());  // the member already held
  EXPECT_EQ(set.entries(), std::size(names));
  std::vector<std::string> order = texts(set);
  EXPECT_EQ(order, std::vector<std::string>(std::begin(names), std::end(names)));
  EXPECT_EQ(set.find(&again), strings[2].get());
  EXPECT_EQ(set.remove(&again), strings[2].get());
  EXPECT_FALSE(set.contains(&again));
  EXPECT_EQ(set.insert(nullptr), nullptr);
  RWSetIterator next(set);
  EXPECT_EQ(next(), strings[0].get());
  EXPECT_EQ(next(), strings[1].get());
  // "na" at index 2 was removed, so the iteration goes from "dha" straight to "ge" with the order
  // of the rest unchanged.
  EXPECT_EQ(next(), strings[3].get());
}

TEST(RWBagTest, KeepsDuplicatesAndFindsByHashCollisions) {
  RWBag bag;
  Counted a(1), b(1), c(4), d(7);  // 1, 4 and 7 share a hash
  for (Counted* m : {&a, &b, &c, &d}) bag.insert(m);
  EXPECT_EQ(bag.entries(), 4u);
  EXPECT_EQ(bag.occurrencesOf(&b), 2u);
  EXPECT_EQ(bag.find(&b), &a);  // the first inserted of the equal members
  EXPECT_EQ(bag.find(&d), &d);
  EXPECT_EQ(bag.removeReference(&a), &a);
  // Removing a by address leaves its equal b in place, and b now answers the search.
  EXPECT_EQ(bag.find(&a), &b);
  EXPECT_EQ(bag.remove(&c), &c);
  // a and c are gone; b and d remain although all four shared one hash.
  EXPECT_EQ(bag.entries(), 2u);
}

// Equal by key; the hash folds keys together so that groups of one hash
// are as large or as small as a case wants.
class Keyed : public RWCollectable {
 public:
  Keyed(int key, int fold) : key_(key), fold_(fold) {}
  unsigned hash() const override { return static_cast<unsigned>(key_ % fold_) * 2654435761u; }
  bool isEqual(const RWCollectable* other) const override {
    auto* keyed = dynamic_cast<const Keyed*>(other);
    return keyed != nullptr && keyed->key_ == key_;
  }
  int key() const { return key_; }

 private:
  int key_;
  int fold_;
};

// Random inserts and removals against a plain list, with hashes nearly all
// distinct (the table grows, groups leave and runs shift back over them)
// and with a few large groups: every lookup answers the earliest equal
// member, counts agree and the order is the insertion order.
TEST(RWBagTest, LookupsAgreeWithAListThroughGrowthAndRemovals) {
  for (int fold : {1000003, 7, 1}) {
    std::vector<std::unique_ptr<Keyed>> pool;
    for (int i = 0; i < 1500; ++i) pool.push_back(std::make_unique<Keyed>(i % 500, fold));
    RWBag bag;
    std::vector<Keyed*> expected;
    unsigned seed = 12345;
    auto random = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    auto firstEqual = [&expected](int key) -> Keyed* {
      for (Keyed* member : expected)
        if (member->key() == key) return member;
      return nullptr;
    };
    for (int step = 0; step < 6000; ++step) {
      Keyed* object = pool[random() % pool.size()].get();
      const unsigned what = random() % 8;
      if (what < (step < 3000 ? 5u : 2u)) {
        if (std::find(expected.begin(), expected.end(), object) != expected.end()) continue;
        ASSERT_EQ(bag.insert(object), object);
        expected.push_back(object);
      } else if (what < 7) {
        Keyed* held = firstEqual(object->key());
        ASSERT_EQ(bag.remove(object), held) << "fold " << fold << " step " << step;
        if (held != nullptr) expected.erase(std::find(expected.begin(), expected.end(), held));
      } else {
        const bool held = std::find(expected.begin(), expected.end(), object) != expected.end();
        ASSERT_EQ(bag.removeReference(object), held ? object : nullptr);
        if (held) expected.erase(std::find(expected.begin(), expected.end(), object));
      }
      if (step % 50 != 0) continue;
      ASSERT_EQ(std::vector<RWCollectable*>(bag.begin(), bag.end()),
                std::vector<RWCollectable*>(expected.begin(), expected.end()))
          << "fold " << fold << " step " << step;
      for (int key = 0; key < 500; key += 7) {
        Keyed probe(key, fold);
        ASSERT_EQ(bag.find(&probe), firstEqual(key)) << "fold " << fold << " key " << key;
        const auto count = static_cast<std::size_t>(
            std::count_if(expected.begin(), expected.end(), [key](Keyed* m) { return m->key() == key; }));
        ASSERT_EQ(bag.occurrencesOf(&probe), count);
      }
    }
    // A copy answers as the original does.
    RWBag copy(bag);
    for (int key = 0; key < 500; key += 11) {
      Keyed probe(key, fold);
      EXPECT_EQ(copy.find(&probe), firstEqual(key));
    }
    bag.clear();
    Keyed probe(1, fold);
    EXPECT_EQ(bag.find(&probe), nullptr);
    EXPECT_EQ(bag.insert(pool[1].get()), pool[1].get());
    EXPECT_EQ(bag.find(&probe), pool[1].get());
  }
}

TEST(RWHashDictionaryTest, InsertFindRemoveAndOrder) {
  RWHashDictionary dictionary;
  RWCollectableString k1("one"), k2("two"), k3("three"), dup("two");
  RWCollectableInt v1(1), v2(2), v3(3);
  EXPECT_EQ(dictionary.insertKeyAndValue(&k1, &v1), &k1);
  EXPECT_EQ(dictionary.insertKeyAndValue(&k2, &v2), &k2);
  EXPECT_EQ(dictionary.insertKeyAndValue(&k3, &v3), &k3);
  EXPECT_EQ(dictionary.insertKeyAndValue(&dup, &v1), nullptr);  // an equal key is held
  EXPECT_EQ(dictionary.insertKeyAndValue(nullptr, &v1), nullptr);
  // The refused insertion offered v1; the pair already held keeps v2.
  EXPECT_EQ(dictionary.findValue(&dup), &v2);
  RWCollectable* value = nullptr;
  EXPECT_EQ(dictionary.findKeyAndValue(&dup, value), &k2);
  EXPECT_EQ(value, &v2);
  // The lookup key is only equal to the stored one. The call returns the stored key and hands out
  // its value, so a caller who owns them can free both.
  EXPECT_EQ(dictionary.removeKeyAndValue(&dup, value), &k2);
  EXPECT_EQ(value, &v2);
  EXPECT_EQ(dictionary.findValue(&k2), nullptr);
  // Positions after a removed pair still find their values.
  EXPECT_EQ(dictionary.findValue(&k3), &v3);
  EXPECT_EQ(dictionary.insertKeyAndValue(&k2, &v2), &k2);
  RWHashDictionaryIterator next(dictionary);
  std::vector<RWCollectable*> keys, values;
  while (next()) {
    keys.push_back(next.key());
    values.push_back(next.value());
  }
  // k2 was removed and inserted again, which puts its pair at the end rather than in its old
  // place.
  EXPECT_EQ(keys, (std::vector<RWCollectable*>{&k1, &k3, &k2}));
  EXPECT_EQ(values, (std::vector<RWCollectable*>{&v1, &v3, &v2}));
}

TEST(RWCollectionTest, ClearAndDestroyDeletesASharedMemberOnce) {
  Counted::alive = 0;
  {
    auto* shared = new Counted(1);
    RWOrdered list;
    list.append(shared);
    list.append(new Counted(2));
    // The same object fills two places. Deleting once per place would destroy it twice.
    list.append(shared);
    list.append(nullptr);
    list.clearAndDestroy();
    EXPECT_TRUE(list.isEmpty());
  }
  {
    auto* shared = new Counted(5);
    RWBag bag;
    bag.insert(shared);
    bag.insert(shared);
    bag.clearAndDestroy();
  }
  {
    auto* shared = new Counted(9);
    RWHashDictionary dictionary;
    dictionary.insertKeyAndValue(new Counted(1), shared);
    dictionary.insertKeyAndValue(new Counted(2), shared);
    // Here one object is a key and also the value of three pairs, so duplicates must be recognised
    // across keys and values together.
    dictionary.insertKeyAndValue(shared, shared);
    dictionary.insertKeyAndValue(new Counted(3), nullptr);
    dictionary.clearAndDestroy();
  }
  // Seven objects were created in the three blocks: 2, 1 and 4. A positive count means a leak, a
  // negative one a double deletion.
  EXPECT_EQ(Counted::alive, 0);
}

TEST(RWCollectionTest, PersistenceKeepsOrderAndPairs) {
  RWOrdered list;
  RWSet set;
  RWBag bag;
  RWHashDictionary dictionary;
  std::vector<std::unique_ptr<RWCollectable>> owned;
  // The originals stay owned by this vector until the test ends, since the collections do not free
  // them.
  auto text = [&owned](const char* s) {
    owned.push_back(std::make_unique<RWCollectableString>(s));
    return owned.back().get();
  };
  for (const char* s : {"z", "a", "m"}) {
    list.append(text(s));
    set.insert(text(s));
  }
  list.append(nullptr);
  // One object inserted twice, unlike two objects with equal text; the restored bag must show the
  // same sharing.
  RWCollectable* twice = text("twice");
  bag.insert(twice);
  bag.insert(twice);
  RWCollectable* key = text("k");
  dictionary.insertKeyAndValue(key, text("v"));
  dictionary.insertKeyAndValue(text("empty"), nullptr);
  std::stringstream bytes;
  {
    RWpostream out(bytes);
    list.recursiveSaveOn(out);
    set.recursiveSaveOn(out);
    bag.recursiveSaveOn(out);
    dictionary.recursiveSaveOn(out);
  }
  RWpistream in(bytes);
  RWOrdered list2;
  RWSet set2;
  RWBag bag2;
  RWHashDictionary dictionary2;
  list2.restoreOwnedFrom(in);
  set2.restoreOwnedFrom(in);
  bag2.recursiveRestoreFrom(in);  // the same member twice: not an owning read
  dictionary2.restoreOwnedFrom(in);
  EXPECT_EQ(texts(list2), (std::vector<std::string>{"z", "a", "m", "<null>"}));
  EXPECT_EQ(texts(set2), (std::vector<std::string>{"z", "a", "m"}));
  ASSERT_EQ(bag2.entries(), 2u);
  // Compares addresses: both places must point to one restored object, not to two equal copies.
  EXPECT_EQ(*bag2.begin(), *(bag2.begin() + 1));
  // Restored members have new addresses, so the lookups use fresh keys with equal text.
  RWCollectableString k("k"), v("v"), empty("empty");
  ASSERT_NE(dictionary2.findValue(&k), nullptr);
  EXPECT_TRUE(dictionary2.findValue(&k)->isEqual(&v));
  // findValue would give null both for a missing key and for a null value; contains tells the two
  // apart.
  EXPECT_TRUE(dictionary2.contains(&empty));
  // The reader allocated these members and nobody else owns them. The bag holds one object twice,
  // which is deleted once.
  list2.clearAndDestroy();
  set2.clearAndDestroy();
  bag2.clearAndDestroy();
  dictionary2.clearAndDestroy();
}

TEST(RWCollectionTest, OwningReadRefusesASharedMember) {
  RWCollectableString shared("x");
  RWOrdered list;
  list.append(&shared);
  list.append(&shared);
  std::stringstream bytes;
  {
    RWpostream out(bytes);
    list.recursiveSaveOn(out);
  }
  RWpistream in(bytes);
  RWOrdered copy;
  // Both places refer to one object, and an owning read cannot give it two owners, so the second
  // reference makes the read fail.
  EXPECT_THROW(copy.restoreOwnedFrom(in), RWCorruptStreamError);
  EXPECT_TRUE(copy.isEmpty());  // the first member was destroyed and dropped again
}

}  // namespace
