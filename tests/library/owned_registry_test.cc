// The library's registry of what it owns (an order array beside an
// open-addressed index), and the table of item paths a read checks for
// duplicates: both grow from a guess and must stay exact as they grow,
// lose members and close the gaps they leave.
#include "library/owned_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "library/factory.h"
#include "library/tree_sets.h"
#include "model/joined_stroke.h"
#include "platform/rw_collectable.h"

namespace {

// The registry keys library objects by address, as the streams do.
struct Thing : RWCollectable {
  int id = 0;
};

std::vector<Thing*> walked(const TWOwnedRegistry<Thing>& registry) {
  std::vector<Thing*> order;
  for (Thing* thing : registry.members()) order.push_back(thing);
  return order;
}

// Random joins, repeated joins and leaves against a plain ordered list: the
// walk, the size and every membership answer must agree after each step,
// through the table's growth, runs shifted back over holes and squeezes of
// the order.
TEST(OwnedRegistryTest, AgreesWithAnOrderedListThroughGrowthLeavesAndSqueezes) {
  // Neighbouring addresses, as a read makes them, and far ones.
  std::vector<Thing> pool(3000);
  std::vector<std::unique_ptr<Thing>> scattered;
  std::vector<Thing*> objects;
  for (Thing& thing : pool) objects.push_back(&thing);
  for (int i = 0; i < 500; ++i) objects.push_back(scattered.emplace_back(std::make_unique<Thing>()).get());

  TWOwnedRegistry<Thing> registry;
  std::vector<Thing*> expected;
  std::mt19937 random(7);
  for (int step = 0; step < 40000; ++step) {
    Thing* object = objects[random() % objects.size()];
    const bool held = std::find(expected.begin(), expected.end(), object) != expected.end();
    // Mostly joins early on, mostly leaves later, so the registry fills up,
    // empties and fills again.
    const bool join = (step / 10000) % 2 == 0 ? random() % 4 != 0 : random() % 4 == 0;
    if (join) {
      registry.insert(object);
      if (!held) expected.push_back(object);
    } else {
      registry.erase(object);
      if (held) expected.erase(std::find(expected.begin(), expected.end(), object));
    }
    ASSERT_EQ(registry.size(), expected.size()) << "step " << step;
    if (step % 97 == 0) {
      ASSERT_EQ(walked(registry), expected) << "step " << step;
      for (Thing* each : objects)
        ASSERT_EQ(registry.contains(each), std::find(expected.begin(), expected.end(), each) != expected.end())
            << "step " << step;
    }
  }
  EXPECT_EQ(registry.members().size(), expected.size());
  EXPECT_EQ(registry.take(), expected);
  EXPECT_TRUE(registry.members().empty());
  EXPECT_FALSE(registry.contains(objects.front()));
  // Usable again after handing everything over.
  registry.insert(objects[5]);
  EXPECT_EQ(walked(registry), std::vector<Thing*>{objects[5]});
}

TEST(OwnedRegistryTest, AWalkSkipsMembersThatLeaveDuringIt) {
  std::vector<Thing> pool(10);
  TWOwnedRegistry<Thing> registry;
  for (Thing& thing : pool) registry.insert(&thing);
  registry.insert(&pool[0]);  // held already: keeps its place
  std::vector<Thing*> seen;
  for (Thing* thing : registry.members()) {
    seen.push_back(thing);
    if (thing == &pool[2]) {
      registry.erase(&pool[3]);
      registry.erase(&pool[2]);  // the one being visited
    }
  }
  EXPECT_EQ(seen, (std::vector<Thing*>{&pool[0], &pool[1], &pool[2], &pool[4], &pool[5], &pool[6], &pool[7],
                                       &pool[8], &pool[9]}));
  EXPECT_EQ(registry.size(), 8u);
  registry.erase(nullptr);
  registry.erase(&pool[3]);  // gone already
  EXPECT_EQ(registry.size(), 8u);
  EXPECT_FALSE(registry.contains(nullptr));
}

// The path table starts from a count that may be wrong (a set read with
// repeated members); it must grow and still tell every repeated path.
TEST(ItemPathsTest, TellsRepeatedPathsWhateverTheExpectedCount) {
  TWFactory library;
  library.container().setLegacyLayout(false);
  TWRootFolder* all = library.addRootFolder("All");
  ASSERT_NE(all, nullptr);
  TWFolder* left = library.addSubFolder("Left", all);
  TWFolder* right = library.addSubFolder("Right", all);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  std::vector<TWRhythmicItem*> items;
  for (int i = 0; i < 300; ++i) {
    // One name in two folders: one hash, two paths.
    for (TWFolder* folder : {left, right}) {
      TWRhythmicItem* item = library.newJoinedStroke("Bol " + std::to_string(i), "", folder, nullptr);
      ASSERT_NE(item, nullptr);
      items.push_back(item);
    }
  }
  for (std::size_t expected : {std::size_t{0}, std::size_t{1}, items.size()}) {
    tree_detail::ItemPaths paths(expected);
    for (TWRhythmicItem* item : items) ASSERT_TRUE(paths.add(*item)) << item->fullPath().str();
    for (TWRhythmicItem* item : items) ASSERT_FALSE(paths.add(*item)) << item->fullPath().str();
  }
}

// Entering tells an item met again (a set read sees one member twice) from
// another item of its path, for plain names, names that could run into the
// folder's path, and items of no folder.
TEST(ItemPathsTest, TellsTheSameItemFromAnotherOfItsPath) {
  TWFactory library;
  library.container().setLegacyLayout(false);
  TWRootFolder* all = library.addRootFolder("All");
  ASSERT_NE(all, nullptr);
  TWFolder* left = library.addSubFolder("Left", all);
  ASSERT_NE(left, nullptr);
  using Entry = tree_detail::ItemPaths::Entry;
  struct Case {
    const char* name;
    TWFolder* folder;
  };
  for (const Case& c : {Case{"Dha", left}, Case{"Left\\Dha", all}, Case{"Dha", nullptr}}) {
    // Two items of one path: the second is made outside the library, since
    // a folder takes one item of a path.
    auto first = std::make_unique<TWJoinedStroke>(c.name, "", c.folder, nullptr, nullptr);
    auto second = std::make_unique<TWJoinedStroke>(c.name, "", c.folder, nullptr, nullptr);
    auto other = std::make_unique<TWJoinedStroke>("Ta", "", c.folder, nullptr, nullptr);
    tree_detail::ItemPaths paths(0);
    EXPECT_EQ(paths.enter(*first, first->hash()), Entry::added) << c.name;
    EXPECT_EQ(paths.enter(*other, other->hash()), Entry::added) << c.name;
    EXPECT_EQ(paths.enter(*first, first->hash()), Entry::held) << c.name;
    EXPECT_EQ(paths.enter(*second, second->hash()), Entry::taken) << c.name;
    EXPECT_EQ(paths.enter(*other, other->hash()), Entry::held) << c.name;
  }
}

}  // namespace
