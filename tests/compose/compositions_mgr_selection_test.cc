// The selection of the compositions manager over the bundled bases: opening
// bases, the current base, item and folder, and the tree operations that
// change them.
#include <gtest/gtest.h>

#include "common/bundled_bases_dir.h"
#include <unistd.h>

#include <filesystem>
#include <string>

#include "compose/compositions_mgr.h"
#include "host/core.h"
#include "settings/preferences.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/swar_manager.h"
#include "model/rhythmic_cycle.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"
#include "instruments/instrument_alias.h"

namespace fs = std::filesystem;

namespace {

// Opens no base in SetUp, so each test starts with nothing selected and chooses the order of
// opening itself. The folder is declared before the core that uses it, and the references after
// the core they point into.
class CompositionsMgrSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.setDirectories(dir.string());
  }
  std::string base(const char* name) const { return work.base(name); }

  vela_test::BundledBasesDir work{"selection", {"Tabla.vnb", "Tanpura.vnb"}};
  fs::path dir = work.dir;
  TWCore core;
  TWPreferences& settings = core.preferences();
  TWSwarManager& notes = core.notes();
  TWStrokesManager& strokes = core.strokes();
  TWComponentsMgr& bases = core.bases();
  TWCompositionsMgr& compositions = core.compositions();
};

TEST_F(CompositionsMgrSelectionTest, OpeningABaseMakesItsAliasCurrent) {
  // Set only so that a successful opening can be seen to clear it. The failed opening that follows
  // must leave no current base.
  compositions.setReadVersion("VN309");
  EXPECT_FALSE(compositions.openBase(base("Missing.vnb"), TWBaseFormat::componentFile));
  EXPECT_EQ(compositions.currentBase(), nullptr);
  EXPECT_EQ(compositions.currentBaseName(), "");
  // With no base open the index is -1, and the tradition falls back to 1.
  EXPECT_EQ(compositions.currentInstrumentIndex(), -1);
  EXPECT_EQ(compositions.currentBaseTradition(), 1);

  ASSERT_TRUE(compositions.openBase(base("Tabla.vnb"), TWBaseFormat::componentFile));
  EXPECT_EQ(compositions.currentBaseName(), "Tabla");
  EXPECT_EQ(compositions.readVersion(), "");
  ASSERT_TRUE(compositions.openBase(base("Tanpura.vnb"), TWBaseFormat::componentFile));
  EXPECT_EQ(compositions.currentBaseName(), "Tanpura");
  // Indexes count from 0 in the order of opening here: Tabla is 0 and Tanpura 1.
  EXPECT_EQ(compositions.currentInstrumentIndex(), 1);

  // A name that finds no base leaves the current base as it is.
  compositions.selectBase("Harmonium");
  EXPECT_EQ(compositions.currentBaseName(), "Tanpura");
  compositions.selectBase("Tabla");
  EXPECT_EQ(compositions.currentInstrument(), bases.baseNamed("Tabla"));
}

TEST_F(CompositionsMgrSelectionTest, OpeningClearsTheCurrentItemAndFolder) {
  ASSERT_TRUE(compositions.openBase(base("Tabla.vnb"), TWBaseFormat::componentFile));
  TWFactory* library = compositions.currentInstrument()->library();
  // Both are taken from the Tabla library, so the opening of a different base has something to
  // clear.
  compositions.setCurrentItem(library->findItem("All:Dha"));
  compositions.setCurrentFolder(library->findFolder("All:Thekas\\"));
  ASSERT_TRUE(compositions.openBase(base("Tanpura.vnb"), TWBaseFormat::componentFile));
  EXPECT_EQ(compositions.currentItem(), nullptr);
  EXPECT_EQ(compositions.currentFolder(), nullptr);
}

TEST_F(CompositionsMgrSelectionTest, DirtyFlagOfTheCurrentItemsFile) {
  ASSERT_TRUE(compositions.openBase(base("Tabla.vnb"), TWBaseFormat::componentFile));
  // The flag belongs to the file of the current item. An open base alone isn't enough to name that
  // file.
  compositions.setCurrentBaseDirtyFlag(true);  // no current item: nothing
  EXPECT_FALSE(bases.anyDirty());
  TWFactory* library = compositions.currentInstrument()->library();
  compositions.setCurrentItem(library->findItem("All:Thekas\\Teentaal\\Teentaal"));
  EXPECT_EQ(compositions.selectedItemPath(), "All:Thekas\\Teentaal\\Teentaal");
  compositions.setCurrentBaseDirtyFlag(true);
  EXPECT_TRUE(compositions.currentBaseDirtyFlag());
  EXPECT_TRUE(bases.anyDirty());
  // Saving clears the flag and leaves a backup beside the file with the extension ~nb.
  EXPECT_TRUE(compositions.saveCurrentBase());
  EXPECT_FALSE(compositions.currentBaseDirtyFlag());
  EXPECT_TRUE(fs::exists(base("Tabla.~nb")));
}

TEST_F(CompositionsMgrSelectionTest, CellsOfTheCurrentSequence) {
  ASSERT_TRUE(compositions.openBase(base("Tabla.vnb"), TWBaseFormat::componentFile));
  TWFactory* library = compositions.currentInstrument()->library();
  EXPECT_EQ(compositions.ancestor(0), nullptr);
  compositions.setCurrentItem(library->findItem("All:Thekas\\Teentaal\\Teentaal"));
  // Cells count from 0, so this is the second beat of the theka. The sixteen cells end at 15, and
  // index 16 gives null or an empty path.
  EXPECT_EQ(compositions.ancestor(1), library->findItem("All:Dhin"));
  EXPECT_EQ(compositions.ancestorPath(11), "Ta");
  EXPECT_EQ(compositions.ancestorPath(16), "");
  EXPECT_EQ(compositions.ancestor(16), nullptr);
}

TEST_F(CompositionsMgrSelectionTest, TreeOperationsMoveTheSelection) {
  ASSERT_TRUE(compositions.openBase(base("Tabla.vnb"), TWBaseFormat::componentFile));
  TWFactory* library = compositions.currentInstrument()->library();
  TWFolder* thekas = library->findFolder("All:Thekas\\");
  std::string entry = compositions.addSubFolder(thekas);
  // Tests only that the entry starts with this text. What follows the colon is left open.
  EXPECT_EQ(entry.rfind("SubFolder1[0:", 0), 0u) << entry;
  TWFolder* added = library->findFolder("All:Thekas\\SubFolder1\\");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(compositions.addSubFolder(nullptr), "");

  compositions.setCurrentItem(library->findItem("All:Dha"));
  // A refused deletion must not touch the selection, which is why an item was made current first.
  EXPECT_FALSE(compositions.deleteFolder(thekas));  // not empty
  EXPECT_NE(compositions.currentItem(), nullptr);
  EXPECT_TRUE(compositions.deleteFolder(added));
  EXPECT_EQ(compositions.currentItem(), nullptr);
  // After a successful deletion the parent of the removed folder becomes the current folder, and
  // no item stays selected.
  EXPECT_EQ(compositions.currentFolder(), thekas);

  // Dha is played by thekas: its users are listed and nothing goes.
  std::string refusal = compositions.deleteItem(library->findItem("All:Dha"));
  EXPECT_NE(refusal.find("All:Thekas\\"), std::string::npos) << refusal;
  EXPECT_NE(compositions.deleteItem(library->findItem("All:-")), "");  // the silence: default and in use
  TWRhythmicItem* lone = library->findItem("All:Re");
  ASSERT_NE(lone, nullptr);
  // Made current so that its deletion has a selection to clear. The pointer must not be used once
  // deleteItem has succeeded.
  compositions.setCurrentItem(lone);
  EXPECT_EQ(compositions.deleteItem(lone), "");
  EXPECT_EQ(library->findItem("All:Re"), nullptr);
  EXPECT_EQ(compositions.currentItem(), nullptr);
  // The selection falls back to the first root folder of the library, so the tree still has a
  // current folder.
  EXPECT_EQ(compositions.currentFolder(), library->firstRootFolder());
}

}  // namespace
