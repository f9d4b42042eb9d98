// The stored form of a library's tree: round trip, the older layouts, and
// damaged input (every truncation, forged structure), which must fail cleanly
// and leave the library empty.
#include "library/container.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "library/factory.h"
#include "library/folder.h"
#include "library/raag_properties.h"
#include "library/swar_manager.h"
#include "model/joined_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/sequenced_item.h"
#include "platform/rw_stream.h"
#include "library/display_records.h"

namespace {

std::string written(const TWFactory& library) {
  std::ostringstream bytes;
  RWpostream out(bytes);
  library.writeContainer(out);
  return bytes.str();
}

void readInto(TWFactory& library, const std::string& bytes) {
  std::istringstream source(bytes);
  RWpistream in(source);
  library.readContainer(in);
}

// Every folder path and every item path, in index order.
std::string outline(const TWFactory& library) {
  std::string text;
  for (RWCollectable* member : library.container().folders())
    text.append(static_cast<TWFolder*>(member)->path().view()).append("|");
  text.append("#");
  for (RWCollectable* member : library.container().items())
    text.append(static_cast<TWRhythmicItem*>(member)->fullPath().view()).append("|");
  return text;
}

bool isEmpty(const TWFactory& library) {
  return library.container().roots().isEmpty() && library.container().folders().isEmpty() &&
         library.container().items().isEmpty() && library.ownedFolders().empty() && library.ownedItems().empty();
}

class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library.container().setLegacyLayout(false);
    library.container().setName("Tabla");
    all = library.addRootFolder("All");
    other = library.addRootFolder("Other");
    drones = library.addSubFolder("Drones", all);
    slow = library.addSubFolder("Slow", drones);
    silence = library.newJoinedStroke("Silence", "", all, nullptr);
    all->setDefaultItem(silence);
    dha = library.newJoinedStroke("Dha", "a bol", slow, nullptr);
    cycle = library.newRhythmicCycle("Teental", "", drones, LMFraction(1), LMFraction(4), LMFraction(4),
                                     LMFraction(4));
    ASSERT_NE(cycle, nullptr);
    cycle->replaceCells(dha, 1, 1, LMFraction(), LMFraction());
  }

  TWFactory library;
  TWRootFolder* all = nullptr;
  TWRootFolder* other = nullptr;
  TWSubFolder* drones = nullptr;
  TWSubFolder* slow = nullptr;
  TWJoinedStroke* silence = nullptr;
  TWJoinedStroke* dha = nullptr;
  TWRhythmicCycle* cycle = nullptr;
};

TEST_F(ContainerTest, RoundTripKeepsTheTreeAndItsLinks) {
  const std::string bytes = written(library);
  TWFactory copy;
  readInto(copy, bytes);
  EXPECT_EQ(outline(copy), outline(library));
  EXPECT_EQ(copy.container().name(), "Tabla");
  EXPECT_FALSE(copy.legacyLayout());
  TWFolder* copyDrones = copy.findFolder("All:Drones\\");
  TWFolder* copySlow = copy.findFolder("All:Drones\\Slow\\");
  auto* copyAll = static_cast<TWRootFolder*>(copy.findFolder("All:"));
  ASSERT_NE(copySlow, nullptr);
  EXPECT_EQ(copySlow->parentFolder(), copyDrones);
  EXPECT_EQ(copySlow->factory(), &copy);
  EXPECT_TRUE(copyDrones->subFolders().contains(copySlow));
  TWRhythmicItem* copyDha = copy.findItem("All:Drones\\Slow\\Dha");
  ASSERT_NE(copyDha, nullptr);
  EXPECT_EQ(copyDha->folder(), copySlow);
  EXPECT_TRUE(copySlow->holdsItem(copyDha));
  EXPECT_EQ(copyAll->defaultItem(), copy.findItem("All:Silence"));
  // The cycle's cell plays the very bol of the library, which knows its user.
  auto* copyCycle = dynamic_cast<TWRhythmicCycle*>(copy.findItem("All:Drones\\Teental"));
  ASSERT_NE(copyCycle, nullptr);
  EXPECT_EQ(copyCycle->cell(1)->item(), copyDha);
  EXPECT_EQ(copyDha->users().entries(), 1u);
  EXPECT_EQ(copyCycle->cell(0)->item(), copyAll->defaultItem());
  // Lists read the same, handle for handle.
  EXPECT_EQ(copy.listFolders(copyAll), "Drones[0:" + handleText(copyDrones) + "]" + std::string(kNamesSeparator));
}

// Save, load, save: byte for byte the same, in any number of rounds (from the
// first load on: reading stamps every item with the item version).
TEST_F(ContainerTest, EveryRoundWritesTheSameBytes) {
  TWFactory first;
  readInto(first, written(library));
  std::string bytes = written(first);
  for (int round = 0; round < 3; ++round) {
    TWFactory copy;
    readInto(copy, bytes);
    std::string again = written(copy);
    ASSERT_EQ(again, bytes) << "round " << round;
  }
}

TEST_F(ContainerTest, EveryTruncationFailsAndLeavesTheLibraryEmpty) {
  const std::string bytes = written(library);
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    TWFactory copy;
    EXPECT_THROW(readInto(copy, bytes.substr(0, size)), RWStreamError) << size;
    EXPECT_TRUE(isEmpty(copy)) << size;
  }
}

TEST_F(ContainerTest, ReadingNeedsTheLibraryItIsReadInto) {
  const std::string bytes = written(library);
  TWContainer loose;
  std::istringstream source(bytes);
  RWpistream in(source);
  EXPECT_THROW(in.restoreInPlace(loose), RWStreamError);
}

// Two folders of one path (forged by renaming behind the library's back)
// cannot both be found; such a file is refused.
TEST_F(ContainerTest, DuplicatePathsAreRefusedAsCorrupt) {
  TWSubFolder* twin = library.addSubFolder("Twin", all);
  twin->setName("Drones");
  TWFactory copy;
  EXPECT_THROW(readInto(copy, written(library)), RWCorruptStreamError);
  EXPECT_TRUE(isEmpty(copy));
  twin->setName("Twin");

  TWJoinedStroke* na = library.newJoinedStroke("Na", "", slow, nullptr);
  na->setName("Dha");
  TWFactory again;
  EXPECT_THROW(readInto(again, written(library)), RWCorruptStreamError);
  EXPECT_TRUE(isEmpty(again));
  na->setName("Na");
}

// Items are told apart by hash (their name) and full path, which a name or
// a folder name holding "\" can make meet in other ways than by one folder
// and one name. Names are forged behind the library's back and mended after
// writing.
TEST_F(ContainerTest, ItemsOfOneNameAndPathAreRefusedHoweverThePathIsMade) {
  const struct {
    const char* what;
    const char* twinFolder;  // a sub-folder of All renamed so, or null
    const char* first;       // an item in Slow renamed so, or null
    const char* second;      // an item in the twin folder (else Drones) renamed so
    const char* error;       // what the refusal says; null: read whole
  } cases[] = {
      {"one name twice in one folder", nullptr, "Dha", nullptr, "a path held twice"},
      {"one name in two folders of one path", "Drones\\Slow", nullptr, "Dha", "equal members in a set"},
      {"a name holding \\ in two folders of one path", "Drones\\Slow", "Tin\\Na", "Tin\\Na", "equal members in a set"},
      {"one path text, another name", nullptr, nullptr, "Slow\\Dha", nullptr},
      {"one path text through a folder name and an item name, other names", "Drones\\Slow\\Tin", "Tin\\Na", "Na",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TWSubFolder* twin = c.twinFolder != nullptr ? library.addSubFolder("Twin", all) : nullptr;
    TWJoinedStroke* first = c.first != nullptr ? library.newJoinedStroke("First", "", slow, nullptr) : nullptr;
    TWJoinedStroke* second = c.second != nullptr
                                 ? library.newJoinedStroke("Second", "", twin != nullptr ? twin : drones, nullptr)
                                 : nullptr;
    if (twin != nullptr) twin->setName(c.twinFolder);
    if (first != nullptr) first->setName(c.first);
    if (second != nullptr) second->setName(c.second);
    const std::string bytes = written(library);
    if (twin != nullptr) twin->setName("Twin");
    if (first != nullptr) first->setName("First");
    if (second != nullptr) second->setName("Second");

    TWFactory copy;
    if (c.error != nullptr) {
      try {
        readInto(copy, bytes);
        ADD_FAILURE() << "read";
      } catch (const RWCorruptStreamError& error) {
        EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
      }
      EXPECT_TRUE(isEmpty(copy));
    } else {
      readInto(copy, bytes);
      EXPECT_EQ(copy.ownedItems().size(), library.ownedItems().size());
      EXPECT_NE(copy.findItem("All:Drones\\Slow\\Dha"), nullptr);
    }
    EXPECT_TRUE(second == nullptr || library.removeItem(second));
    EXPECT_TRUE(first == nullptr || library.removeItem(first));
    EXPECT_TRUE(twin == nullptr || library.removeFolder(twin));
  }
}

TEST_F(ContainerTest, ReadingReplacesWhatTheLibraryHeld) {
  const std::string bytes = written(library);
  TWFactory copy;
  copy.addRootFolder("Stale");
  readInto(copy, bytes);
  EXPECT_EQ(copy.findFolder("Stale:"), nullptr);
  EXPECT_EQ(outline(copy), outline(library));
}

// The layout of the previous product generation, written field by field as
// its writer did.
void writeLegacyFields(RWvostream& out, const TWContainer& tree) {
  auto collectableInt = [&out](std::int32_t value) { RWCollectableInt(value).recursiveSaveOn(out); };
  collectableInt(7);
  out << std::int32_t{1} << std::int32_t{2};
  tree.name().recursiveSaveOn(out);
  out << std::int32_t{3};
  for (int i = 0; i < 4; ++i) TWFont().recursiveSaveOn(out);
  RWCollectableString("unused").recursiveSaveOn(out);
  tree.roots().recursiveSaveOn(out);
  tree.folders().recursiveSaveOn(out);
  tree.items().recursiveSaveOn(out);
  out << static_cast<const RWCollectable*>(tree.defaultItem());
  collectableInt(8);
  collectableInt(9);
  out << std::int32_t{4} << std::int32_t{5};
  RWCollectableString stray("discarded");
  out << static_cast<const RWCollectable*>(&stray);
  collectableInt(10);
  collectableInt(11);
  out << std::int32_t{6} << std::int32_t{7} << std::int32_t{8} << std::int32_t{9};
}

// A container that writes its fields in the old layout, to make the fixture.
class LegacyWriter : public TWContainer {
 public:
  explicit LegacyWriter(const TWContainer& tree) : tree_(tree) {}
  void saveGuts(RWvostream& out) const override {
    RWCollectable::saveGuts(out);
    writeLegacyFields(out, tree_);
  }
  using RWCollectable::saveGuts;

 private:
  const TWContainer& tree_;
};

// The current layout, with every member of the items index listed twice:
// first new in the stream, then as a reference back to it.
class TwiceListedItems : public RWCollectable {
 public:
  explicit TwiceListedItems(const RWSet& items) : items_(items) {}
  RWClassID isA() const override { return rwids::kSet; }
  void saveGuts(RWvostream& out) const override {
    RWCollectable::saveGuts(out);
    out << static_cast<std::uint32_t>(items_.entries() * 2);
    for (int round = 0; round < 2; ++round)
      for (RWCollectable* item : items_) out << static_cast<const RWCollectable*>(item);
  }
  using RWCollectable::saveGuts;

 private:
  const RWSet& items_;
};

// The current layout of `tree` with `items` written in place of its items
// index.
class ItemsIndexWriter : public TWContainer {
 public:
  ItemsIndexWriter(const TWContainer& tree, const RWCollectable& items) : tree_(tree), items_(items) {}
  void saveGuts(RWvostream& out) const override {
    RWCollectable::saveGuts(out);
    out << std::int32_t{0};
    tree_.name().recursiveSaveOn(out);
    out << static_cast<const RWCollectable&>(tree_.roots());
    out << static_cast<const RWCollectable&>(tree_.folders());
    out << items_;
    out << static_cast<const RWCollectable*>(tree_.defaultItem());
    out << static_cast<const RWCollectable&>(tree_.orderedList());
  }
  using RWCollectable::saveGuts;

 private:
  const TWContainer& tree_;
  const RWCollectable& items_;
};

std::string writtenWithItems(const TWContainer& tree, const RWCollectable& items) {
  std::ostringstream bytes;
  {
    RWpostream out(bytes);
    ItemsIndexWriter writer(tree, items);
    out << static_cast<const RWCollectable&>(writer);
  }
  return bytes.str();
}

// An index lists a member given twice once, as inserting it twice does.
TEST_F(ContainerTest, AMemberListedTwiceIsIndexedOnce) {
  TWFactory copy;
  readInto(copy, writtenWithItems(library.container(), TwiceListedItems(library.container().items())));
  EXPECT_EQ(outline(copy), outline(library));
  EXPECT_EQ(copy.container().items().entries(), library.container().items().entries());
}

// The current layout, with the items index's members listed once under a
// stored count of `count`.
class CountedItems : public RWCollectable {
 public:
  CountedItems(const RWSet& items, std::uint32_t count) : items_(items), count_(count) {}
  RWClassID isA() const override { return rwids::kSet; }
  void saveGuts(RWvostream& out) const override {
    RWCollectable::saveGuts(out);
    out << count_;
    for (RWCollectable* item : items_) out << static_cast<const RWCollectable*>(item);
  }
  using RWCollectable::saveGuts;

 private:
  const RWSet& items_;
  std::uint32_t count_;
};

// The items index makes room for as many items as it stores, so a forged
// count (beyond the members that follow, up to the largest) must fail as
// damage and leave nothing half read, whether it lies below or above the
// room the reader makes at once.
TEST_F(ContainerTest, AForgedItemsCountFailsAndLeavesTheLibraryEmpty) {
  const auto items = static_cast<std::uint32_t>(library.container().items().entries());
  for (std::uint32_t count : {items + 1, items + 1000, (1u << 14) + 1, 1u << 20, 0xFFFFFFFFu}) {
    const std::string bytes = writtenWithItems(library.container(), CountedItems(library.container().items(), count));
    TWFactory copy;
    EXPECT_THROW(readInto(copy, bytes), RWStreamError) << count;
    EXPECT_TRUE(isEmpty(copy)) << count;
    // The library stays usable after the failed read.
    TWFactory again;
    readInto(again, written(library));
    EXPECT_EQ(outline(again), outline(library)) << count;
  }
  // The true count reads as what the library's own writer wrote does.
  TWFactory copy;
  readInto(copy, writtenWithItems(library.container(), CountedItems(library.container().items(), items)));
  TWFactory plain;
  readInto(plain, written(library));
  EXPECT_EQ(outline(copy), outline(library));
  EXPECT_EQ(written(copy), written(plain));
}

TEST(LegacyContainerTest, OldLayoutIsReadWithItsSingleUnnamedRoot) {
  TWFactory old;  // legacy layout by default
  old.container().setName("Tabla");
  TWRootFolder* root = old.addRootFolder("Root");
  TWSubFolder* cycles = old.addSubFolder("Cycles", root);
  TWJoinedStroke* dha = old.newJoinedStroke("Dha", "", cycles, nullptr);
  ASSERT_NE(dha, nullptr);
  old.container().setDefaultItem(dha);
  EXPECT_EQ(dha->fullPath(), "Cycles\\Dha");

  std::ostringstream bytes;
  {
    RWpostream out(bytes);
    LegacyWriter writer(old.container());
    out << static_cast<const RWCollectable&>(writer);
  }
  for (const char* tag : {"3.0", "2.1"}) {
    SCOPED_TRACE(tag);
    TWFactory imported;
    imported.setVersion(tag);
    readInto(imported, bytes.str());
    EXPECT_TRUE(imported.legacyLayout());
    EXPECT_EQ(imported.container().name(), "Tabla");
    TWRhythmicItem* read = imported.findItem("Cycles\\Dha");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(imported.container().defaultItem(), read);
    EXPECT_EQ(imported.defaultItemFor(read->folder()), read);
    EXPECT_TRUE(imported.container().orderedList().isEmpty());
    EXPECT_EQ(imported.listFolders(nullptr).substr(0, 5), "Root[");
  }
  // The same bytes under a current tag are not a current container.
  TWFactory current;
  EXPECT_THROW(readInto(current, bytes.str()), RWStreamError);
  EXPECT_TRUE(isEmpty(current));
}

TEST(LegacyContainerTest, RootFieldsOfTheCurrentLayoutAreAbsentUnderTheLegacyFlag) {
  TWFactory library;  // legacy layout: roots store no default item nor raga
  TWRootFolder* root = library.addRootFolder("Root");
  TWJoinedStroke* dha = library.newJoinedStroke("Dha", "", root, nullptr);
  root->setDefaultItem(dha);
  TWFactory copy;
  readInto(copy, written(library));
  EXPECT_TRUE(copy.legacyLayout());
  auto* copyRoot = static_cast<TWRootFolder*>(copy.firstRootFolder());
  ASSERT_NE(copyRoot, nullptr);
  EXPECT_EQ(copyRoot->defaultItem(), nullptr);
  EXPECT_EQ(copyRoot->storedName(), "Root");
  EXPECT_NE(copy.findItem("Dha"), nullptr);
}

}  // namespace

namespace {

// Stand-ins that write what the real classes would, with the links forged.
class ForgedSubFolder : public RWCollectable {
 public:
  ForgedSubFolder(const char* name, const RWCollectable* parent) : name_(name), parent_(parent) {}
  RWClassID isA() const override { return TWSubFolder::kClassId; }
  void saveGuts(RWvostream& out) const override {
    name_.recursiveSaveOn(out);
    out << (parent_ == kSelf ? static_cast<const RWCollectable*>(this) : parent_);
    RWSet().recursiveSaveOn(out);
  }
  using RWCollectable::saveGuts;
  static inline const RWCollectable* const kSelf = reinterpret_cast<const RWCollectable*>(1);

 private:
  RWCollectableString name_;
  const RWCollectable* parent_;
};

class ForgedContainer : public RWCollectable {
 public:
  RWClassID isA() const override { return TWContainer::kClassId; }
  void saveGuts(RWvostream& out) const override {
    out << std::int32_t{0};
    RWCollectableString("Forged").recursiveSaveOn(out);
    roots.recursiveSaveOn(out);
    folders.recursiveSaveOn(out);
    items.recursiveSaveOn(out);
    out << defaultItem;
    RWOrdered().recursiveSaveOn(out);
  }
  using RWCollectable::saveGuts;

  RWSet roots, folders, items;
  const RWCollectable* defaultItem = nullptr;
};

std::string forgedBytes(const ForgedContainer& forged) {
  std::ostringstream bytes;
  RWpostream out(bytes);
  out << static_cast<const RWCollectable&>(forged);
  return bytes.str();
}

// A root that lists the given sub-folders, in the current layout.
class ForgedRoot : public RWCollectable {
 public:
  explicit ForgedRoot(const char* name) : name_(name) {}
  RWClassID isA() const override { return TWRootFolder::kClassId; }
  void saveGuts(RWvostream& out) const override {
    name_.recursiveSaveOn(out);
    subFolders.recursiveSaveOn(out);
    out << static_cast<const RWCollectable*>(nullptr) << static_cast<const RWCollectable*>(nullptr);
  }
  using RWCollectable::saveGuts;
  RWSet subFolders;

 private:
  RWCollectableString name_;
};

// Reads the forged container into a fresh library: the read must fail as
// corrupt with `error` in its message and leave the library empty.
void expectRefusedAsCorrupt(const std::function<void(ForgedContainer&)>& forge, const char* error) {
  ForgedContainer forged;
  forge(forged);
  TWFactory library;
  try {
    readInto(library, forgedBytes(forged));
    ADD_FAILURE() << "read";
  } catch (const RWCorruptStreamError& thrown) {
    EXPECT_NE(std::string(thrown.what()).find(error), std::string::npos) << thrown.what();
  }
  EXPECT_TRUE(isEmpty(library));
}

TEST(ForgedContainerTest, BrokenTreesAreRefusedAndNothingLeaks) {
  ForgedSubFolder selfParent("Loop", ForgedSubFolder::kSelf);
  ForgedSubFolder orphan("Orphan", nullptr);
  RWCollectableString text("not a folder");
  TWJoinedStroke loose("Loose", "", nullptr, nullptr, nullptr);
  // Root A lists a sub-folder whose parent is root B, which does not list it.
  ForgedRoot a("A");
  ForgedRoot b("B");
  ForgedSubFolder stray("Stray", &b);
  a.subFolders.insert(&stray);

  const struct {
    const char* what;
    std::function<void(ForgedContainer&)> forge;
    const char* error;
  } cases[] = {
      {"a folder inside itself", [&](ForgedContainer& f) { f.roots.insert(&selfParent); }, "inside itself"},
      {"a sub-folder without parent", [&](ForgedContainer& f) { f.folders.insert(&orphan); }, "without a parent"},
      {"a string among the roots", [&](ForgedContainer& f) { f.roots.insert(&text); }, "wrong class"},
      {"a folder among the items", [&](ForgedContainer& f) { f.items.insert(&b); }, "wrong class"},
      {"an item in no folder", [&](ForgedContainer& f) { f.items.insert(&loose); }, "of no library"},
      {"a default item in no folder", [&](ForgedContainer& f) { f.defaultItem = &loose; }, "in no folder"},
      {"parent links that disagree",
       [&](ForgedContainer& f) {
         f.roots.insert(&a);
         f.roots.insert(&b);
       },
       "parent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectRefusedAsCorrupt(c.forge, c.error);
  }
}

// A failed read frees the sub-folders it made one after another. A folder
// whose parent is a sibling made just before it (listed by the folder being
// read, or by the container's index) once reached that freed sibling from its
// destructor; now a folder's list takes only its own children, and parent
// links are cleared from both ends whatever order the folders go in.
TEST(ForgedContainerTest, FailedReadNeverTouchesAFreedParentFolder) {
  ForgedRoot root("R");
  ForgedSubFolder first("A", &root);
  ForgedSubFolder second("B", &first);
  root.subFolders.insert(&first);
  root.subFolders.insert(&second);
  ForgedRoot plain("P");
  ForgedSubFolder indexedFirst("A", &plain);
  ForgedSubFolder indexedSecond("B", &indexedFirst);
  RWCollectableString text("not a folder");

  const struct {
    const char* what;
    std::function<void(ForgedContainer&)> forge;
    const char* error;
  } cases[] = {
      {"a root listing a child and a grandchild", [&](ForgedContainer& f) { f.roots.insert(&root); },
       "listed by another parent"},
      {"a chain the index makes, freed by the index",
       [&](ForgedContainer& f) {
         f.roots.insert(&plain);
         f.folders.insert(&indexedFirst);
         f.folders.insert(&indexedSecond);
         f.folders.insert(&text);
       },
       "wrong class"},
      {"a chain the index makes, freed by the library",
       [&](ForgedContainer& f) {
         f.roots.insert(&plain);
         f.folders.insert(&indexedFirst);
         f.folders.insert(&indexedSecond);
         f.items.insert(&text);
       },
       "wrong class"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectRefusedAsCorrupt(c.forge, c.error);
  }
}

}  // namespace

namespace {

// A bol in no folder is owned by nobody once read; a file that has a cell
// play one is refused rather than leak it or keep a cell on it.
TEST_F(ContainerTest, CellsPlayingItemsOutsideTheTreeAreRefused) {
  TWJoinedStroke loose("Loose", "", nullptr, nullptr, nullptr);
  ASSERT_EQ(cycle->replaceCells(&loose, 2, 2, LMFraction(), LMFraction()), 1u);
  const std::string bytes = written(library);
  cycle->replaceCells(dha, 2, 2, LMFraction(), LMFraction());
  TWFactory copy;
  EXPECT_THROW(readInto(copy, bytes), RWCorruptStreamError);
  EXPECT_TRUE(isEmpty(copy));
}

}  // namespace

namespace {

// The stored list owns what was new in it; a plain collection new there owns
// nothing, so what it was read with was once lost (a leak).
TEST_F(ContainerTest, StoredListOwnsWhatItsCollectionsWereReadWith) {
  RWCollectableString text("kept");
  RWOrdered inner;
  inner.append(&text);
  RWOrdered nested;
  nested.append(&inner);
  nested.append(cycle);
  auto& stored = const_cast<RWOrdered&>(library.container().orderedList());
  stored.append(&nested);
  const std::string bytes = written(library);
  stored.clear();
  TWFactory copy;
  readInto(copy, bytes);
  ASSERT_EQ(copy.container().orderedList().entries(), 1u);
  const auto* list = dynamic_cast<const RWOrdered*>(copy.container().orderedList()[0]);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->entries(), 2u);
  EXPECT_EQ((*list)[1], copy.findItem("All:Drones\\Teental"));
}

TEST_F(ContainerTest, RootsKeepTheirRagaProperties) {
  auto properties = std::make_unique<TWRaagProperties>();
  TWRaagProperties* original = properties.get();
  all->setRaagProperties(std::move(properties));
  TWRootFolder copied(*all);
  ASSERT_NE(copied.raagProperties(), nullptr);
  EXPECT_NE(copied.raagProperties(), original);

  TWSwarManager notes;
  std::istringstream source(written(library));
  RWpistream in(source);
  in.services().set<TWSwarManager>(&notes);
  TWFactory copy;
  copy.readContainer(in);
  auto* copyAll = static_cast<TWRootFolder*>(copy.findFolder("All:"));
  ASSERT_NE(copyAll, nullptr);
  EXPECT_NE(copyAll->raagProperties(), nullptr);
  EXPECT_EQ(static_cast<TWRootFolder*>(copy.findFolder("Other:"))->raagProperties(), nullptr);
}

}  // namespace
