// The clipboard and undo through the compositions manager on the bundled
// Tabla base: random runs of cell edits, pastes and deletions each undone
// against a snapshot of the cells (of the item and of a sequence playing
// it), copying and pasting items, folders and cells, and the clipboard and
// undo copy once what they named is gone.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/bundled_bases_dir.h"
#include "compose/compositions_mgr.h"
#include "host/core.h"
#include "instruments/instrument.h"
#include "library/components_file.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"
#include "settings/preferences.h"

namespace {

// What undo must give back: each cell's item, sub-index and width, and the
// sequence's length and beats.
struct CellsSnapshot {
  std::vector<std::tuple<const TWRhythmicItem*, std::uint16_t, LMFraction>> cells;
  LMFraction length;
  LMFraction beats;
  bool operator==(const CellsSnapshot&) const = default;
};

// Printed when a comparison fails.
void PrintTo(const CellsSnapshot& snapshot, std::ostream* out) {
  *out << "length " << snapshot.length.numerator() << "/" << snapshot.length.denominator() << ":";
  for (const auto& [item, sub, width] : snapshot.cells)
    *out << " [" << (item != nullptr ? item->itemName().str() : "-") << " " << sub << " " << width.numerator() << "/"
         << width.denominator() << "]";
}

CellsSnapshot snapshotOf(const TWRhythmicSequence& sequence) {
  CellsSnapshot snapshot{{}, sequence.length(), sequence.NrOfBeats()};
  for (std::size_t i = 0; i < sequence.cellCount(); ++i) {
    const TWSequencedItem* cell = sequence.cell(i);
    snapshot.cells.emplace_back(cell->item(), cell->subIndex(), cell->width());
  }
  return snapshot;
}

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.setDirectories(work.dir.string());
    ASSERT_TRUE(compositions.openBase(work.base("Tabla.vnb"), TWBaseFormat::componentFile));
    library = compositions.currentInstrument()->library();
    thekas = library->findFolder("All:Thekas\\");
    ASSERT_NE(thekas, nullptr);
  }

  TWRhythmicSequence* newCycle(const std::string& name, std::int64_t beats, TWFolder* folder = nullptr) {
    TWRhythmicSequence* cycle =
        compositions.addSequence(folder != nullptr ? folder : thekas, RWCString(name), "", beats, beats, 1, 1);
    EXPECT_NE(cycle, nullptr) << name;
    return cycle;
  }

  // One random edit of the current sequence; whether it was done.
  bool randomEdit(std::mt19937& rng) {
    TWRhythmicSequence* sequence = compositions.currentSequence();
    const std::size_t n = sequence->cellCount();
    auto pick = [&](std::size_t below) { return static_cast<std::size_t>(rng() % below); };
    const std::size_t i = pick(n);
    const std::size_t j = std::min(n - 1, i + pick(4));
    const bool roomy = n < 48;
    static const char* const texts[] = {"Dha", "Na Tin", "Ge Na Dha", "Tin", "Unknown"};
    lastEdit = static_cast<int>(rng() % 10);
    switch (lastEdit) {
      case 0:
        return compositions.updateCells(i, j, texts[pick(5)]);
      case 1:
        return roomy && compositions.insertCells(pick(n + 1), 1 + static_cast<std::int64_t>(pick(3)));
      case 2: {
        std::vector<unsigned> one{static_cast<unsigned>(i)};
        return compositions.deleteCells(one);
      }
      case 3:
        return compositions.mergeCells(i, j);
      case 4: {
        std::vector<unsigned> group = compositions.boundCells(i);
        return roomy && compositions.splitCells(group, 2 + static_cast<std::int64_t>(pick(2)));
      }
      case 5:
        return compositions.setCellWidth(i, j, 1 + static_cast<std::int32_t>(pick(3)), 1 + static_cast<std::int32_t>(pick(2)));
      case 6: {
        // Cells of the sequence itself onto other cells.
        compositions.setCopyCells(i, j);
        const std::size_t k = pick(n);
        std::vector<unsigned> selection;
        for (std::size_t c = k; c < std::min(n, k + 1 + pick(3)); ++c) selection.push_back(static_cast<unsigned>(c));
        return compositions.pasteCells(selection);
      }
      case 7: {
        // A whole item of the base (a bol or another cycle) onto one cell.
        compositions.setCopyItem(rng() % 2 == 0 ? library->findItem("All:Dha") : other);
        std::vector<unsigned> one{static_cast<unsigned>(i)};
        return compositions.pasteCells(one);
      }
      case 8:
        compositions.setCopyCells(i, j);
        return compositions.pasteCellsAt(pick(n + 1));
      default:
        return roomy && compositions.appendRows(1);
    }
  }

  vela_test::BundledBasesDir work{"clipboard", {"Tabla.vnb"}};
  TWCore core;
  TWPreferences& settings = core.preferences();
  TWCompositionsMgr& compositions = core.compositions();
  TWFactory* library = nullptr;
  TWFolder* thekas = nullptr;
  TWRhythmicSequence* other = nullptr;
  int lastEdit = -1;
};

// Each edit that is done and then undone leaves the item as it was before
// it; a refused edit changes nothing; a second undo finds nothing.
TEST_F(ClipboardTest, RandomEditsUndoToTheSnapshotOfTheItem) {
  // Undos checked, and of which edits: the runs must reach every kind.
  int undone = 0;
  std::set<int> kinds;
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    std::mt19937 rng(seed);
    const std::string tag = std::to_string(seed);
    other = newCycle("Other" + tag, 4);
    TWRhythmicSequence* edited = newCycle("Edited" + tag, 16);
    TWRhythmicSequence* user = newCycle("User" + tag, 8);
    ASSERT_TRUE(compositions.updateCells(0, 0, RWCString("Thekas\\Edited" + tag)));
    ASSERT_EQ(user->cell(0)->item(), edited);
    compositions.setCurrentItem(edited);
    for (int step = 0; step < 80; ++step) {
      SCOPED_TRACE("seed " + tag + " step " + std::to_string(step));
      const CellsSnapshot before = snapshotOf(*edited);
      bool done = false;
      try {
        done = randomEdit(rng);
      } catch (const LMFractionError&) {
        // Widths too fine for 32-bit fractions end the run.
        break;
      }
      if (!done) {
        EXPECT_TRUE(snapshotOf(*edited) == before);
        continue;
      }
      if (rng() % 2 == 0) continue;
      ASSERT_TRUE(compositions.canUndo());
      try {
        EXPECT_EQ(compositions.undo(), 1);
      } catch (const LMFractionError&) {
        // The item is back; handing it on to its user overflowed.
        EXPECT_EQ(snapshotOf(*edited), before) << "edit " << lastEdit;
        break;
      }
      EXPECT_EQ(snapshotOf(*edited), before) << "edit " << lastEdit;
      ++undone;
      kinds.insert(lastEdit);
      // The user was rebuilt from the item put back: it plays only cells
      // the item has.
      for (std::size_t c = 0; c < user->cellCount(); ++c)
        if (user->cell(c)->item() == edited) {
          EXPECT_LT(user->cell(c)->subIndex(), edited->cellCount());
        }
      EXPECT_EQ(compositions.undo(), 0);
    }
  }
  EXPECT_GT(undone, 100);
  EXPECT_EQ(kinds.size(), 10u);
}

// A deleted item comes back whole, into its folder, as the current item;
// edits of the item brought back undo like any others.
TEST_F(ClipboardTest, RandomEditsThenDeleteAndUndoBringTheCellsBack) {
  for (unsigned seed : {11u, 12u, 13u, 14u}) {
    std::mt19937 rng(seed);
    const std::string name = "Loose" + std::to_string(seed);
    other = newCycle("Other" + std::to_string(seed), 4);
    compositions.setCurrentItem(newCycle(name, 12));
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
      for (int step = 0; step < 10; ++step) randomEdit(rng);
      TWRhythmicSequence* item = compositions.currentSequence();
      const CellsSnapshot before = snapshotOf(*item);
      library->file()->setDirty(false);
      ASSERT_EQ(compositions.deleteItem(item), "");
      EXPECT_EQ(library->findItem(RWCString("All:Thekas\\" + name)), nullptr);
      EXPECT_TRUE(library->file()->dirty());
      ASSERT_TRUE(compositions.canUndo());
      EXPECT_EQ(compositions.undo(), 2);
      TWRhythmicSequence* back = compositions.currentSequence();
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(library->findItem(RWCString("All:Thekas\\" + name)), back);
      EXPECT_EQ(compositions.currentFolder(), thekas);
      EXPECT_TRUE(snapshotOf(*back) == before);
      EXPECT_EQ(compositions.undo(), 0);
      const CellsSnapshot again = snapshotOf(*back);
      if (randomEdit(rng) && compositions.undo() == 1) {
        EXPECT_TRUE(snapshotOf(*back) == again);
      }
    }
  }
}

// Undo hands the cells put back on to the sequences that play the item.
TEST_F(ClipboardTest, UndoRefreshesTheSequencesThatPlayTheItem) {
  TWRhythmicSequence* edited = newCycle("Played", 8);
  TWRhythmicSequence* user = newCycle("Player", 4);
  ASSERT_TRUE(compositions.updateCells(0, 0, "Thekas\\Played"));
  const CellsSnapshot userBefore = snapshotOf(*user);
  compositions.setCurrentItem(edited);
  const std::vector<std::function<bool()>> edits = {
      [&] { return compositions.mergeCells(0, 3); },
      [&] { return compositions.updateCells(2, 5, "Dha Na"); },
      [&] { return compositions.splitCells(std::vector<unsigned>{1}, 3); },
  };
  for (std::size_t e = 0; e < edits.size(); ++e) {
    ASSERT_TRUE(edits[e]()) << e;
    ASSERT_NE(snapshotOf(*user), userBefore) << e;
    EXPECT_EQ(compositions.undo(), 1) << e;
    EXPECT_EQ(snapshotOf(*user), userBefore) << e;
  }
}

TEST_F(ClipboardTest, RefusedDeletionTakesNoSnapshot) {
  TWRhythmicSequence* used = newCycle("Used", 4);
  newCycle("Player", 4);
  ASSERT_TRUE(compositions.updateCells(0, 0, "Thekas\\Used"));
  const std::size_t cells = compositions.currentSequence()->cellCount();
  ASSERT_TRUE(compositions.mergeCells(cells - 2, cells - 1));
  ASSERT_TRUE(compositions.canUndo());
  EXPECT_NE(compositions.deleteItem(used), "");
  // The merge of the player is still the thing to undo.
  EXPECT_EQ(compositions.undo(), 1);
  EXPECT_EQ(compositions.currentSequence()->cellCount(), cells);
}

// An edit, then a change that is not snapshotted: nothing is undone.
TEST_F(ClipboardTest, UnsnapshottedChangeDropsTheUndoCopy) {
  newCycle("Merged", 8);
  ASSERT_TRUE(compositions.mergeCells(0, 3));
  ASSERT_TRUE(compositions.setCurrentBPM(90));
  EXPECT_FALSE(compositions.canUndo());
  EXPECT_EQ(compositions.undo(), 0);
  EXPECT_EQ(compositions.currentSequence()->cellCount(), 5u);
}

// The snapshot goes back into the item it was taken of, never into another
// item that became current without dropping it.
TEST_F(ClipboardTest, UndoRestoresTheSnapshottedItemNotTheCurrentOne) {
  TWRhythmicSequence* curve = newCycle("Curve", 4);
  TWRhythmicSequence* elsewhere = newCycle("Elsewhere", 4);
  const CellsSnapshot untouched = snapshotOf(*elsewhere);
  compositions.setVolumePoints(*curve, "1\xC2\xA7" "0\xC2\xA7" "90\xC2\xA7");
  ASSERT_EQ(compositions.currentItem(), elsewhere);
  ASSERT_TRUE(compositions.canUndo());
  EXPECT_EQ(compositions.undo(), 1);
  EXPECT_EQ(curve->volumePoints().entries(), 0u);
  EXPECT_TRUE(snapshotOf(*elsewhere) == untouched);
}

TEST_F(ClipboardTest, CopiedCellsAreABeatRange) {
  newCycle("Sixteen", 16);
  ASSERT_TRUE(compositions.setCopyCells(4, 7));
  EXPECT_EQ(compositions.clipboard().start, LMFraction(5));
  EXPECT_EQ(compositions.clipboard().length, LMFraction(4));
  EXPECT_FALSE(compositions.clipboard().wholeItem);
  EXPECT_FALSE(compositions.setCopyCells(7, 4));
  EXPECT_FALSE(compositions.setCopyCells(4, 16));
}

TEST_F(ClipboardTest, PasteCellsChecksItsSelection) {
  newCycle("Target", 8);
  compositions.setCopyItem(library->findItem("All:Dha"));
  const std::vector<std::vector<unsigned>> refused = {{}, {8}, {2, 4}, {3, 2}, {7, 8}, {0xFFFFFFFFu}};
  for (const auto& selection : refused) {
    EXPECT_FALSE(compositions.canPasteCells(selection));
    EXPECT_FALSE(compositions.pasteCells(selection));
  }
  EXPECT_FALSE(compositions.canUndo());
  EXPECT_TRUE(compositions.pasteCells(std::vector<unsigned>{2, 3}));
  EXPECT_EQ(compositions.currentSequence()->cell(2)->item(), library->findItem("All:Dha"));
  // A sequence is never pasted into itself.
  compositions.setCopyItem(compositions.currentItem());
  EXPECT_FALSE(compositions.canPasteCells(std::vector<unsigned>{0}));
}

TEST_F(ClipboardTest, CopiedItemPastedIntoItsOwnFolderIsACopyUnderAFreeName) {
  TWRhythmicSequence* original = newCycle("Kept", 4);
  compositions.setCopyItem(original);
  ASSERT_TRUE(compositions.pasteFolder(thekas));
  TWRhythmicItem* copy = library->findItem("All:Thekas\\Copy of Kept");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(compositions.currentItem(), copy);
  EXPECT_EQ(library->findItem("All:Thekas\\Kept"), original);
  EXPECT_TRUE(compositions.clipboard().item.empty());
  compositions.setCopyItem(original);
  ASSERT_TRUE(compositions.pasteFolder(thekas));
  EXPECT_NE(library->findItem("All:Thekas\\Copy(1) of Kept"), nullptr);
}

TEST_F(ClipboardTest, CutItemMovesAndEmptiesTheClipboard) {
  TWFolder* target = library->addSubFolder("Target", thekas);
  TWRhythmicSequence* moved = newCycle("Moved", 4);
  compositions.setCutItem(moved);
  ASSERT_TRUE(compositions.pasteFolder(target));
  EXPECT_EQ(moved->folder(), target);
  EXPECT_EQ(library->findItem("All:Thekas\\Target\\Moved"), moved);
  EXPECT_EQ(library->findItem("All:Thekas\\Moved"), nullptr);
  EXPECT_FALSE(compositions.canPasteFolder(thekas));
}

TEST_F(ClipboardTest, FolderPastesCopyUnderAFreeNameAndMoveAfterACut) {
  TWFolder* source = library->addSubFolder("Source", thekas);
  TWFolder* inner = library->addSubFolder("Inner", source);
  newCycle("A", 4, source);
  newCycle("B", 4, inner);
  // Never into itself or below itself, and never a root.
  compositions.setCopyFolder(source);
  EXPECT_FALSE(compositions.canPasteFolder(source));
  EXPECT_FALSE(compositions.canPasteFolder(inner));
  // Pasted beside itself it needs another name.
  ASSERT_TRUE(compositions.pasteFolder(thekas));
  EXPECT_NE(library->findItem("All:Thekas\\Copy of Source\\A"), nullptr);
  EXPECT_NE(library->findItem("All:Thekas\\Copy of Source\\Inner\\B"), nullptr);
  EXPECT_NE(library->findItem("All:Thekas\\Source\\A"), nullptr);

  TWFolder* target = library->addSubFolder("Target", thekas);
  compositions.setCutFolder(source);
  ASSERT_TRUE(compositions.pasteFolder(target));
  EXPECT_EQ(library->findFolder("All:Thekas\\Source\\"), nullptr);
  EXPECT_EQ(library->findFolder("All:Thekas\\Target\\Source\\Inner\\"), inner);
  EXPECT_NE(library->findItem("All:Thekas\\Target\\Source\\Inner\\B"), nullptr);

  compositions.setCopyFolder(library->firstRootFolder());
  EXPECT_FALSE(compositions.canPasteFolder(target));
}

// What the clipboard and the undo copy named is gone: they read as empty
// instead of reaching freed objects.
TEST_F(ClipboardTest, ClipboardAndUndoNeverNameADestroyedObject) {
  TWFolder* doomed = library->addSubFolder("Doomed", thekas);
  compositions.setCopyFolder(doomed);
  ASSERT_TRUE(compositions.deleteFolder(doomed));
  EXPECT_FALSE(compositions.canPasteFolder(thekas));
  EXPECT_FALSE(compositions.pasteFolder(thekas));

  TWRhythmicSequence* item = newCycle("Gone", 4);
  compositions.setCopyItem(item);
  ASSERT_EQ(compositions.deleteItem(item), "");
  EXPECT_TRUE(compositions.clipboard().item.empty());

  TWFolder* folder = library->addSubFolder("Holder", thekas);
  TWRhythmicSequence* held = newCycle("Held", 4, folder);
  ASSERT_EQ(compositions.deleteItem(held), "");
  ASSERT_TRUE(compositions.deleteFolder(folder));
  EXPECT_FALSE(compositions.canUndo());
  EXPECT_EQ(compositions.undo(), 0);
}

}  // namespace
