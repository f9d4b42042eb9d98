// The folder tree of a library: paths, lookups, names, rename, delete, copy
// names and the lists handed to the host.
#include "library/factory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/folder_key.h"
#include "model/item_key.h"
#include "model/joined_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/sequenced_item.h"

namespace {

// "name[kind:handle]§"
std::string entry(std::string_view name, char kind, const TWHostNamed* object) {
  // The separator closes each entry instead of standing between two, so an expected list is the
  // plain concatenation of its entries and an empty list is the empty string.
  return std::string(name) + "[" + kind + ":" + handleText(object) + "]" + std::string(kNamesSeparator);
}

// A library with the root All, its folders Drones and Cycles, the bol Sequence 0
// in Drones and the silence bol that is the root's default item.
class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A new library starts in the legacy layout, where root names are left out of paths. The
    // tests' "All:" paths depend on this switch.
    library.container().setLegacyLayout(false);
    all = library.addRootFolder("All");
    ASSERT_NE(all, nullptr);
    drones = library.addSubFolder("Drones", all);
    cycles = library.addSubFolder("Cycles", all);
    ASSERT_NE(drones, nullptr);
    ASSERT_NE(cycles, nullptr);
    silence = bol("Silence", all);
    all->setDefaultItem(silence);
    sequence0 = bol("Sequence 0", drones);
  }

  // The library keeps the new item and the caller only borrows it. A failure is reported with
  // EXPECT because gtest's ASSERT macros need a function returning void, so null can come back
  // here.
  TWJoinedStroke* bol(const char* name, TWFolder* folder) {
    TWJoinedStroke* item = library.newJoinedStroke(name, "", folder, nullptr);
    EXPECT_NE(item, nullptr) << name;
    return item;
  }

  // A one-cell cycle in `folder` whose cell plays `item`.
  TWRhythmicCycle* cycleOf(const std::string& name, TWFolder* folder, TWRhythmicItem* item, int cells = 1) {
    TWRhythmicCycle* cycle =
        library.newRhythmicCycle(name, "", folder, LMFraction(1), LMFraction(cells), LMFraction(cells), LMFraction(cells));
    EXPECT_NE(cycle, nullptr) << name;
    // Every cell is filled by its own call with first and last both i, so three cells enter the
    // item's use three times, for cells 0, 1 and 2.
    for (int i = 0; i < cells; ++i)
      cycle->replaceCells(item, static_cast<std::size_t>(i), static_cast<std::size_t>(i), LMFraction(), LMFraction());
    return cycle;
  }

  // Owns the folders and items that the pointers below refer to. A test that removes one of them
  // must not follow its pointer afterwards.
  TWFactory library;
  TWRootFolder* all = nullptr;
  TWSubFolder* drones = nullptr;
  TWSubFolder* cycles = nullptr;
  TWJoinedStroke* silence = nullptr;
  TWJoinedStroke* sequence0 = nullptr;
};

// A root contributes its name and ":", a sub-folder its name and "\", and an item its bare name.
// Slow therefore reads "All:" + "Cycles\" + "Slow\".
TEST_F(TreeTest, PathsFollowTheGrammar) {
  EXPECT_EQ(all->path(), "All:");
  EXPECT_EQ(drones->path(), "All:Drones\\");
  EXPECT_EQ(sequence0->fullPath(), "All:Drones\\Sequence 0");
  EXPECT_EQ(silence->fullPath(), "All:Silence");
  TWSubFolder* slow = library.addSubFolder("Slow", cycles);
  ASSERT_NE(slow, nullptr);
  EXPECT_EQ(slow->path(), "All:Cycles\\Slow\\");
  EXPECT_EQ(slow->rootFolder(), all);
}

TEST(FolderKeyTest, NameIsTheLastComponentOfThePath) {
  // A folder path ends in a separator, which does not count as part of the name: "All:Sub:x\"
  // gives "x", the text after the last separator before it. A path that is empty or only ":" gives
  // an empty name.
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"All:Cycles\\", "Cycles"}, {"All:", "All"}, {"", ""},           {"Cycles\\", "Cycles"},
      {"All:Cycles\\Slow\\", "Slow"}, {":", ""},  {"All:Sub:x\\", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(TWFolderKey(c.path).name(), c.name) << c.path;
  // The item key keeps the last character.
  EXPECT_EQ(TWFolderKey::leafName("All:Drones\\Sequence 0", false), "Sequence 0");
  EXPECT_EQ(TWItemKey("All:Sequence 1").name(), "Sequence 1");
}

TEST_F(TreeTest, LookupByPathFindsFoldersAndItems) {
  EXPECT_EQ(library.findFolder("All:"), all);
  EXPECT_EQ(library.findFolder("All:Drones\\"), drones);
  // Without the closing "\" the text has the form of an item called Drones in All:, so it does not
  // name the folder.
  EXPECT_EQ(library.findFolder("All:Drones"), nullptr);
  EXPECT_EQ(library.findFolder("all:Drones\\"), nullptr);  // paths compare case-sensitively
  EXPECT_EQ(library.findItem("All:Drones\\Sequence 0"), sequence0);
  EXPECT_EQ(library.findItem("All:Sequence 0"), nullptr);
  EXPECT_FALSE(library.isFreeItemPath("All:Silence"));
  // Silence exists only in All:, and a path is taken by its folder and name together, so the same
  // name is still free in Cycles.
  EXPECT_TRUE(library.isFreeItemPath("All:Cycles\\Silence"));
  EXPECT_EQ(library.firstRootFolder(), all);
}

// Items of one name share a hash bucket, so a lookup by path tells them
// apart by their folders alone: same-named folders at other depths, a text
// one separator short or long, a missing root.
TEST_F(TreeTest, LookupByPathTellsItemsOfOneNameApartByTheirFolders) {
  TWSubFolder* allDeep = library.addSubFolder("Deep", all);
  TWSubFolder* dronesDeep = library.addSubFolder("Deep", drones);
  TWSubFolder* cyclesDeep = library.addSubFolder("Deep", cycles);
  ASSERT_NE(allDeep, nullptr);
  ASSERT_NE(dronesDeep, nullptr);
  ASSERT_NE(cyclesDeep, nullptr);
  // Four bols now share the name Ge, one in the root and one in each Deep folder, so a match on
  // the name alone, or on the name and its nearest folder, would not be enough.
  TWJoinedStroke* rootGe = bol("Ge", all);
  TWJoinedStroke* allDeepGe = bol("Ge", allDeep);
  TWJoinedStroke* dronesDeepGe = bol("Ge", dronesDeep);
  TWJoinedStroke* cyclesDeepGe = bol("Ge", cyclesDeep);
  const struct {
    const char* path;
    const TWRhythmicItem* found;
  } cases[] = {
      {"All:Ge", rootGe},
      {"All:Deep\\Ge", allDeepGe},
      {"All:Drones\\Deep\\Ge", dronesDeepGe},
      {"All:Cycles\\Deep\\Ge", cyclesDeepGe},
      {"All:Drones\\Ge", nullptr},
      {"All:Drones\\DeepGe", nullptr},
      {"All:Drones\\Deep\\\\Ge", nullptr},
      {"All:Drones\\Deep\\", nullptr},
      {"Drones\\Deep\\Ge", nullptr},
      {"Deep\\Ge", nullptr},
      {"xAll:Deep\\Ge", nullptr},
      {"Ge", nullptr},
      {"All:Deep\\Gee", nullptr},
  };
  // The misses each break one part of a path. "xAll:Deep\Ge" ends in a valid path, so a comparison
  // running backwards from the name must also check that the text starts where the root does.
  // "All:Drones\Deep\" has an empty item name, and "All:Deep\Gee" differs only in the name's last
  // letter.
  for (const auto& c : cases) EXPECT_EQ(library.findItem(c.path), c.found) << c.path;

  // Without roots in the paths (the legacy layout) a root's items have no prefix.
  TWFactory legacy;
  TWRootFolder* root = legacy.addRootFolder("Tabla");
  ASSERT_NE(root, nullptr);
  TWSubFolder* deep = legacy.addSubFolder("Deep", root);
  ASSERT_NE(deep, nullptr);
  TWJoinedStroke* legacyGe = legacy.newJoinedStroke("Ge", "", root, nullptr);
  TWJoinedStroke* legacyDeepGe = legacy.newJoinedStroke("Ge", "", deep, nullptr);
  EXPECT_EQ(legacy.findItem("Ge"), legacyGe);
  EXPECT_EQ(legacy.findItem("Deep\\Ge"), legacyDeepGe);
  // The root's name is not accepted as an optional prefix here, nor is a leading separator
  // skipped.
  EXPECT_EQ(legacy.findItem("Tabla:Ge"), nullptr);
  EXPECT_EQ(legacy.findItem("\\Ge"), nullptr);
}

// A handle is matched against the objects this library holds, so another library's root is not
// found even though its name is also All.
TEST_F(TreeTest, LookupByHandleOnlyFindsLiveObjectsOfThisLibrary) {
  EXPECT_EQ(library.folderForHandle(handleText(drones).c_str()), drones);
  EXPECT_EQ(library.itemForHandle(handleText(sequence0).c_str()), sequence0);
  // An item's handle does not name a folder, nor the reverse.
  EXPECT_EQ(library.folderForHandle(handleText(sequence0).c_str()), nullptr);
  EXPECT_EQ(library.itemForHandle(handleText(drones).c_str()), nullptr);
  TWFactory other;
  TWRootFolder* otherRoot = other.addRootFolder("All");
  EXPECT_EQ(library.folderForHandle(handleText(otherRoot).c_str()), nullptr);
  // None of these texts, nor a null pointer, may be taken for a live folder; the lookup answers
  // null instead of failing.
  for (const char* bad : std::initializer_list<const char*>{"", "0", "zz", "-1", "0x10", nullptr})
    EXPECT_EQ(library.folderForHandle(bad), nullptr);
  // The text is taken while the item is still alive, because the pointer must not be used once the
  // item is removed.
  std::string stale = handleText(sequence0);
  ASSERT_TRUE(library.removeItem(sequence0));
  EXPECT_EQ(library.itemForHandle(stale.c_str()), nullptr);
}

// The texts of the names-list protocol, exactly.
TEST_F(TreeTest, ListTextsMatchExactly) {
  TWRhythmicCycle* teental = cycleOf("Teental", drones, sequence0);
  TWFactory legacy;
  TWRootFolder* legacyRoot = legacy.addRootFolder("Tabla");
  ASSERT_NE(legacyRoot, nullptr);
  TWSubFolder* legacyCycles = legacy.addSubFolder("Cycles", legacyRoot);
  TWJoinedStroke* dha = legacy.newJoinedStroke("Dha", "", legacyRoot, nullptr);
  ASSERT_NE(dha, nullptr);
  const std::string sep(kNamesSeparator);
  // The kind character is '0' for a folder and '3' for a cycle, whereas a bol is '2' in the
  // current layout and '1' in the legacy one. The actual texts are built together with the table,
  // so the libraries must be filled before this point.
  const struct {
    const char* what;
    std::string actual;
    std::string expected;
  } cases[] = {
      {"roots", library.listFolders(nullptr), entry("All", '0', all)},
      {"sub-folders in insertion order", library.listFolders(all), entry("Drones", '0', drones) + entry("Cycles", '0', cycles)},
      {"no sub-folders", library.listFolders(drones), ""},
      {"items: bol then cycle", library.listItems(drones), entry("Sequence 0", '2', sequence0) + entry("Teental", '3', teental)},
      {"mode 1 lists only sequences", library.listItems(drones, 1), entry("Teental", '3', teental)},
      {"empty folder", library.listItems(cycles), ""},
      {"no folder", library.listItems(nullptr), ""},
      {"legacy root is listed as Root", legacy.listFolders(nullptr), entry("Root", '0', legacyRoot)},
      {"legacy sub-folder", legacy.listFolders(legacyRoot), entry("Cycles", '0', legacyCycles)},
      {"legacy bol has kind 1", legacy.listItems(legacyRoot), entry("Dha", '1', dha)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
  // entry() uses the same constant as the lists, so the cases above would pass whatever it held.
  // This line pins the bytes themselves, the UTF-8 form of the section sign.
  EXPECT_EQ(sep, "\xC2\xA7");
}

// A folder passes the filter when it holds a cycle whose style is "Practice Cycle" and whose tempo
// range includes the wanted tempo. C's range of 0 to 6 covers both tempos asked for, so only its
// style keeps Plain out.
TEST_F(TreeTest, PracticeListingNeedsAPracticeCycleAtTheTempo) {
  TWSubFolder* slow = library.addSubFolder("Slow", cycles);
  TWSubFolder* fast = library.addSubFolder("Fast", cycles);
  TWSubFolder* plain = library.addSubFolder("Plain", cycles);
  TWRhythmicCycle* a = cycleOf("A", slow, sequence0);
  a->setTempoRange(0, 2);
  ASSERT_TRUE(a->setAttribute(TWSequenceAttribute::style, "Practice Cycle"));
  TWRhythmicCycle* b = cycleOf("B", fast, sequence0);
  b->setTempoRange(3, 6);
  ASSERT_TRUE(b->setAttribute(TWSequenceAttribute::style, "Practice Cycle"));
  TWRhythmicCycle* c = cycleOf("C", plain, sequence0);
  c->setTempoRange(0, 6);
  ASSERT_TRUE(c->setAttribute(TWSequenceAttribute::style, "Teaching"));
  // Tempo 1 lies within A's range of 0 to 2 and outside B's range of 3 to 6; tempo 3 on the next
  // line gives the reverse.
  EXPECT_EQ(library.listFolders(cycles, {LMFraction(4), 1}), entry("Slow", '0', slow));
  EXPECT_EQ(library.listFolders(cycles, {LMFraction(4), 3}), entry("Fast", '0', fast));
  // A zero fraction switches the filter off: Slow is listed although tempo 3 is outside A's range,
  // and Plain despite its style.
  EXPECT_EQ(library.listFolders(cycles, {LMFraction(), 3}),
            entry("Slow", '0', slow) + entry("Fast", '0', fast) + entry("Plain", '0', plain));
}

// Asking for a free name does not reserve it; the number moves on once a folder of that name is
// added. Removing SubFolder1 frees its number again, so the next name is SubFolder1 and not
// SubFolder3.
TEST_F(TreeTest, AddedSubFoldersTakeTheFirstFreeNumber) {
  RWCString first = library.freeSubFolderName(drones);
  EXPECT_EQ(first, "SubFolder1");
  TWSubFolder* one = library.addSubFolder(first, drones);
  EXPECT_EQ(library.freeSubFolderName(drones), "SubFolder2");
  TWSubFolder* two = library.addSubFolder("SubFolder2", drones);
  ASSERT_NE(two, nullptr);
  ASSERT_TRUE(library.canDeleteFolder(one));
  ASSERT_TRUE(library.removeFolder(one));
  EXPECT_EQ(library.freeSubFolderName(drones), "SubFolder1");
  EXPECT_EQ(library.listFolders(drones), entry("SubFolder2", '0', two));
}

TEST_F(TreeTest, NoTwoFoldersOrItemsShareAPath) {
  EXPECT_EQ(library.addSubFolder("Drones", all), nullptr);
  EXPECT_EQ(library.addRootFolder("All"), nullptr);
  EXPECT_EQ(library.newJoinedStroke("Sequence 0", "", drones, nullptr), nullptr);
  // Still All, Drones and Cycles, and below them Silence and Sequence 0: a refused addition must
  // leave nothing behind in the library's sets.
  EXPECT_EQ(library.container().folders().entries(), 3u);
  EXPECT_EQ(library.container().items().entries(), 2u);
}

// A "\" or ":" in a name makes a path that points elsewhere or nowhere:
// "A\B" in All: would read as folder A's item B, and could take its path.
TEST_F(TreeTest, NamesWithPathSeparatorsAreRefused) {
  for (const char* bad : {"Drones\\Sequence 0", "A\\", "B:C", ":", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(TWFactory::isValidName(bad));
    EXPECT_EQ(library.addRootFolder(bad), nullptr);
    EXPECT_EQ(library.addSubFolder(bad, all), nullptr);
    EXPECT_FALSE(library.renameFolder(cycles, bad));
    EXPECT_FALSE(library.renameItem(silence, bad));
    EXPECT_EQ(library.newJoinedStroke(bad, "", all, nullptr), nullptr);
    // The sizes are valid ones, so the name alone is what gets the cycle refused.
    EXPECT_EQ(library.newRhythmicCycle(bad, "", all, LMFraction(1), LMFraction(4), LMFraction(4), LMFraction(4)),
              nullptr);
  }
  // The refused renames must have left the old names, and with them the paths, as they were.
  EXPECT_EQ(cycles->path(), "All:Cycles\\");
  EXPECT_EQ(silence->fullPath(), "All:Silence");
  EXPECT_EQ(library.findItem("All:Drones\\Sequence 0"), sequence0);
  // "/" does not separate folders in a library path, so it is allowed in a name. Code that turns
  // names into file system paths has to deal with it itself.
  EXPECT_TRUE(TWFactory::isValidName("Dha/Ge [1] ..."));
}

TEST_F(TreeTest, NewSequencesOfNoSizeAreRefused) {
  const LMFraction zero;
  const LMFraction four(4);
  const LMFraction minus(-4);
  // Every call has a single bad size, zero or negative, beside good ones, so one unusable size is
  // enough for refusal.
  EXPECT_EQ(library.newRhythmicCycle("A", "", all, four, zero, four, four), nullptr);
  EXPECT_EQ(library.newRhythmicCycle("A", "", all, four, four, minus, four), nullptr);
  EXPECT_EQ(library.newRhythmicPattern("A", "", all, four, four, zero), nullptr);
  // A refused sequence must not occupy the path it was asked for.
  EXPECT_TRUE(library.isFreeItemPath("All:A"));
}

TEST_F(TreeTest, RenamingAFolderMovesEverythingBelowIt) {
  TWSubFolder* deep = library.addSubFolder("Deep", drones);
  TWJoinedStroke* ge = bol("Ge", deep);
  // Cycles is already a sibling of Drones, so the new path would clash; the folder must keep its
  // old path.
  EXPECT_FALSE(library.renameFolder(drones, "Cycles"));
  EXPECT_EQ(drones->path(), "All:Drones\\");
  ASSERT_TRUE(library.renameFolder(drones, "Tanpura"));
  EXPECT_EQ(library.findItem("All:Tanpura\\Sequence 0"), sequence0);
  EXPECT_EQ(library.findItem("All:Drones\\Sequence 0"), nullptr);
  EXPECT_EQ(library.findFolder("All:Tanpura\\"), drones);
  EXPECT_EQ(library.findFolder("All:Drones\\"), nullptr);
  // Descendants keep their places in the sets (they hash by their own names)
  // and answer to the new paths.
  EXPECT_EQ(library.findFolder("All:Tanpura\\Deep\\"), deep);
  EXPECT_EQ(library.findItem("All:Tanpura\\Deep\\Ge"), ge);
  // A handle stands for the object and not for its path, so it stays good across a rename.
  EXPECT_EQ(library.folderForHandle(handleText(drones).c_str()), drones);
  // The renamed folder was taken out and put back, so it now lists last.
  EXPECT_EQ(library.listFolders(all), entry("Cycles", '0', cycles) + entry("Tanpura", '0', drones));
  // Renaming the root changes the first component of every path below it, here down to an item two
  // folders deep.
  ASSERT_TRUE(library.renameFolder(all, "Everything"));
  EXPECT_EQ(library.findItem("Everything:Tanpura\\Deep\\Ge"), ge);
  EXPECT_EQ(library.findFolder("Everything:"), all);
}

// Items hash by name, and both the library and the folder keep them in hash sets. An item renamed
// while it sits in a set would be left in the old name's bucket, so it has to leave both sets
// before the change and enter them again after it.
TEST_F(TreeTest, RenamingAnItemRehashesItInBothSets) {
  ASSERT_TRUE(library.renameItem(sequence0, "Drone"));
  EXPECT_EQ(library.findItem("All:Drones\\Drone"), sequence0);
  EXPECT_EQ(library.findItem("All:Drones\\Sequence 0"), nullptr);
  EXPECT_TRUE(drones->holdsItem(sequence0));
  // This find goes through the folder's own set, so it would miss the item if only the library's
  // set had been updated.
  EXPECT_EQ(drones->items().find(sequence0), sequence0);
  // A taken path is refused and nothing changes.
  TWJoinedStroke* na = bol("Na", drones);
  EXPECT_FALSE(library.renameItem(na, "Drone"));
  EXPECT_EQ(na->itemName(), "Na");
  EXPECT_EQ(library.findItem("All:Drones\\Na"), na);
  // Renaming to the name of a bol in another folder is fine.
  EXPECT_TRUE(library.renameItem(na, "Silence"));
  EXPECT_EQ(library.findItem("All:Drones\\Silence"), na);
  EXPECT_EQ(library.findItem("All:Silence"), silence);
}

TEST_F(TreeTest, OnlyEmptySubFoldersCanBeDeleted) {
  EXPECT_FALSE(library.canDeleteFolder(all));
  EXPECT_FALSE(library.canDeleteFolder(drones));  // holds Sequence 0
  TWSubFolder* sub = library.addSubFolder("Sub", cycles);
  EXPECT_FALSE(library.canDeleteFolder(cycles));  // holds Sub
  // The removal makes the check itself, so a caller that skips canDeleteFolder still cannot drop a
  // folder with contents.
  EXPECT_FALSE(library.removeFolder(cycles));
  EXPECT_TRUE(library.canDeleteFolder(sub));
  EXPECT_TRUE(library.removeFolder(sub));
  EXPECT_TRUE(cycles->subFolders().isEmpty());
  EXPECT_EQ(library.findFolder("All:Cycles\\Sub\\"), nullptr);
  // With Sub gone Cycles is empty, so a nest of folders can be removed from the innermost
  // outwards.
  EXPECT_TRUE(library.removeFolder(cycles));
  EXPECT_EQ(library.listFolders(all), entry("Drones", '0', drones));
}

TEST_F(TreeTest, DeletingAFreeItemRemovesIt) {
  EXPECT_TRUE(library.canDeleteItem(sequence0));
  // The returned text is the outcome: empty means the item was deleted, and other text says what
  // keeps it.
  EXPECT_EQ(library.deleteItem(sequence0), "");
  EXPECT_EQ(library.findItem("All:Drones\\Sequence 0"), nullptr);
  EXPECT_TRUE(drones->items().isEmpty());
  EXPECT_EQ(library.container().items().entries(), 1u);
}

TEST_F(TreeTest, DeletingTheDefaultItemIsRefused) {
  EXPECT_FALSE(library.canDeleteItem(silence));
  // No cell plays Silence here, so the only thing keeping it is its role as the root's default
  // item, reported by this fixed word.
  EXPECT_EQ(library.deleteItem(silence), "Default");
  EXPECT_EQ(library.findItem("All:Silence"), silence);
}

// An item in use is never deleted: its users' cells would play freed memory.
TEST_F(TreeTest, DeletingAnItemInUseListsItsUsersAndKeepsIt) {
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) {
    // User 0 plays the bol in three cells and the other eleven in one, which makes 14 uses by 12
    // cycles.
    TWRhythmicCycle* user = cycleOf("User " + std::to_string(i), cycles, sequence0, i == 0 ? 3 : 1);
    paths.push_back(std::string(user->fullPath().view()));
  }
  EXPECT_FALSE(library.canDeleteItem(sequence0));
  // User 0 has three cells (three entries) but is named once.
  std::string expected = paths[0];
  // The text names at most eleven users, User 0 to User 10, in the order they were made; User 11
  // is left out.
  for (int i = 1; i <= 10; ++i) expected += "; " + paths[static_cast<std::size_t>(i)];
  expected += " ...";
  EXPECT_EQ(library.deleteItem(sequence0), expected);
  EXPECT_EQ(library.findItem("All:Drones\\Sequence 0"), sequence0);

  TWJoinedStroke* na = bol("Na", drones);
  cycleOf("Only", cycles, na);
  // The closing " ..." comes even when no user was left out, so it does not tell the reader that
  // there are more.
  EXPECT_EQ(library.deleteItem(na), "All:Cycles\\Only ...");
}

TEST_F(TreeTest, UsedDefaultItemListsItsUsers) {
  TWRhythmicCycle* user = cycleOf("User", cycles, silence);
  // Silence is both the default item and in use; the list of users takes precedence over the word
  // "Default".
  EXPECT_EQ(library.deleteItem(silence), std::string(user->fullPath().view()) + " ...");
}

// A free name is returned unchanged. Otherwise "Copy of" is tried first and then "Copy(1) of",
// "Copy(2) of" and so on, until neither an item nor a sub-folder of that folder has the name.
TEST_F(TreeTest, CopyNamesSkipTakenItemAndFolderNames) {
  EXPECT_EQ(library.uniqueCopyName("Dha", drones), "Dha");
  EXPECT_EQ(library.uniqueCopyName("Sequence 0", drones), "Copy of Sequence 0");
  bol("Copy of Sequence 0", drones);
  EXPECT_EQ(library.uniqueCopyName("Sequence 0", drones), "Copy(1) of Sequence 0");
  library.addSubFolder("Copy(1) of Sequence 0", drones);
  EXPECT_EQ(library.uniqueCopyName("Sequence 0", drones), "Copy(2) of Sequence 0");
  // A sub-folder's name is taken for items too.
  EXPECT_EQ(library.uniqueCopyName("Drones", all), "Copy of Drones");
}

TEST_F(TreeTest, PasteFindsTheExistingItemOrEntersACopy) {
  // The target path already leads to this item, so pasting returns it and makes no duplicate.
  EXPECT_EQ(library.pasteItem(sequence0, drones, "Sequence 0"), sequence0);
  // Nothing in Cycles has this name, so a separate object is entered there and belongs to the
  // library like any other item.
  TWRhythmicItem* copy = library.pasteItem(sequence0, cycles, "Sequence 0");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, sequence0);
  EXPECT_EQ(library.findItem("All:Cycles\\Sequence 0"), copy);
  EXPECT_TRUE(library.ownsItem(copy));
}

TEST_F(TreeTest, AddFolderPathFindsOrCreatesEachLevel) {
  // The root named in the path does not exist here, and no second root is made for it: the levels
  // below it are placed under All.
  TWFolder* b = library.addFolderPath("Other:Drones\\A\\B\\");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->path(), "All:Drones\\A\\B\\");
  EXPECT_EQ(library.findFolder("All:Drones\\A\\")->parentFolder(), drones);
  // The levels exist now, so the same call returns the same folder and creates nothing.
  EXPECT_EQ(library.addFolderPath("All:Drones\\A\\B\\"), b);
  EXPECT_EQ(library.addFolderPath("All:"), all);
  // The three folders of the fixture plus A and B. A root added for "Other:", or a level made
  // twice, would raise the count.
  EXPECT_EQ(library.container().folders().entries(), 5u);
}

// Ge is played from both sides: by Inside, which is destroyed with the tree, and by Outside, which
// survives it. The survivor's cell has to be cleared, or it would point at a destroyed bol.
TEST_F(TreeTest, DeleteTreeDestroysEverythingBelowAndDetachesOutsideUsers) {
  TWSubFolder* deep = library.addSubFolder("Deep", drones);
  TWJoinedStroke* ge = bol("Ge", deep);
  TWRhythmicCycle* inside = cycleOf("Inside", deep, ge);
  TWRhythmicCycle* outside = cycleOf("Outside", cycles, ge);
  (void)inside;
  ASSERT_TRUE(library.deleteTree(drones));
  EXPECT_EQ(library.findItem("All:Drones\\Sequence 0"), nullptr);
  EXPECT_EQ(library.findFolder("All:Drones\\Deep\\"), nullptr);
  EXPECT_EQ(library.findFolder("All:Drones\\"), nullptr);
  // The folder itself stays, still listed by its parent.
  EXPECT_TRUE(all->subFolders().contains(drones));
  EXPECT_TRUE(drones->subFolders().isEmpty());
  // There were five items; Sequence 0, Ge and Inside lay below Drones and are gone.
  EXPECT_EQ(library.container().items().entries(), 2u);  // Silence, Outside
  // The outside cycle's cell no longer plays the destroyed bol.
  EXPECT_EQ(outside->cell(0)->item(), nullptr);
  EXPECT_TRUE(library.canDeleteItem(outside));
}

TEST_F(TreeTest, DefaultItemForFollowsTheRootOrTheLegacyContainer) {
  TWSubFolder* deep = library.addSubFolder("Deep", drones);
  // Deep and Drones have no default item of their own; the answer comes from the root above them.
  EXPECT_EQ(library.defaultItemFor(deep), silence);
  library.container().setDefaultItem(sequence0);
  // The container's own default item has no effect until the legacy layout is switched on, and
  // then it replaces the root's.
  EXPECT_EQ(library.defaultItemFor(deep), silence);
  library.container().setLegacyLayout(true);
  EXPECT_EQ(library.defaultItemFor(deep), sequence0);
  // Under the legacy layout roots have the empty path, and lookups follow.
  EXPECT_EQ(all->path(), "");
  EXPECT_EQ(deep->path(), "Drones\\Deep\\");
  EXPECT_EQ(library.findFolder(""), all);
  EXPECT_EQ(library.findFolder("Drones\\Deep\\"), deep);
  EXPECT_EQ(library.findItem("Drones\\Sequence 0"), sequence0);
  library.container().setLegacyLayout(false);
  // The switch works both ways on a filled library: the root answers to its full path again
  // without being added anew.
  EXPECT_EQ(library.findFolder("All:"), all);
  EXPECT_EQ(library.listFolders(nullptr), entry("All", '0', all));
}

}  // namespace

namespace {

TEST_F(TreeTest, DirectoriesMirrorSubFoldersAndStayInsideTheBase) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that share the temporary directory apart, and clearing the path
  // first removes what an earlier run with the same id may have left.
  const fs::path base = fs::temp_directory_path() / ("vela_tree_" + std::to_string(::getpid()));
  fs::remove_all(base);
  // The library is given inner, one level below base, so a path that climbs out through ".." would
  // land in base, where the test can see it and clean it up.
  fs::create_directories(base / "inner");
  TWSubFolder* slow = library.addSubFolder("Slow", cycles);
  library.createDirectories(slow, (base / "inner").string());
  // Asking for Slow also makes its parent Cycles, while the root All gets no directory.
  EXPECT_TRUE(fs::is_directory(base / "inner" / "Cycles"));
  EXPECT_TRUE(fs::is_directory(base / "inner" / "Cycles" / "Slow"));
  library.createDirectories(all, (base / "inner").string());  // a root makes none

  // ".." is a valid folder name, but must not reach outside the base.
  TWSubFolder* up = library.addSubFolder("..", all);
  ASSERT_NE(up, nullptr);
  TWSubFolder* escape = library.addSubFolder("escaped", up);
  library.createDirectories(escape, (base / "inner").string());
  // Used as it stands, the path inner/../escaped would lead to base/escaped.
  EXPECT_FALSE(fs::exists(base / "escaped"));
  TWSubFolder* slash = library.addSubFolder("a/b", all);
  library.createDirectories(slash, (base / "inner").string());
  // Joined to the base unchecked, the name "a/b" would mean a directory b inside a, two levels for
  // one folder.
  EXPECT_FALSE(fs::exists(base / "inner" / "a"));
  fs::remove_all(base);
}

// A copy takes over the path and the pointer to the default item, but not the sub-folders or
// items. Ownership goes by the object and not by the path, so the library does not count the copy
// as its own although both read "All:".
TEST_F(TreeTest, CopiedFoldersBelongToNoTree) {
  TWRootFolder copy(*all);
  EXPECT_EQ(copy.path(), "All:");
  EXPECT_EQ(copy.defaultItem(), silence);
  EXPECT_TRUE(copy.subFolders().isEmpty());
  EXPECT_FALSE(library.ownsFolder(&copy));
  TWSubFolder subCopy(*drones);
  EXPECT_EQ(subCopy.path(), "All:Drones\\");
  EXPECT_FALSE(subCopy.holdsItem(sequence0));
  // A copy cannot take items (it is in no tree).
  EXPECT_FALSE(subCopy.enterItem(sequence0));
}

}  // namespace
