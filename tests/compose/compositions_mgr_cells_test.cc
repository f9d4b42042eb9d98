// Cell editing through the compositions manager on the bundled Tabla base:
// the argument checks that refuse an operation before it changes anything,
// the undo snapshot the edits take, the durations each edit promises, and
// the hand-on of an edit to the sequences that play the edited one.
#include <gtest/gtest.h>

#include "common/bundled_bases_dir.h"
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "compose/compositions_mgr.h"
#include "host/core.h"
#include "settings/preferences.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/swar_manager.h"
#include "model/any_stroke.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"

namespace fs = std::filesystem;

namespace {

class CompositionsMgrCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.setDirectories(dir.string());
    ASSERT_TRUE(compositions.openBase(work.base("Tabla.vnb"), TWBaseFormat::componentFile));
    library = compositions.currentInstrument()->library();
    thekas = library->findFolder("All:Thekas\\");
    ASSERT_NE(thekas, nullptr);
  }

  // A new current cycle of `beats` one-beat cells in one row; the file is
  // clean again afterwards.
  TWRhythmicSequence* newCycle(const char* name, std::int64_t beats, std::int64_t rows = 1) {
    TWRhythmicSequence* cycle = compositions.addSequence(thekas, name, "", beats, beats, rows, 1);
    EXPECT_NE(cycle, nullptr);
    library->file()->setDirty(false);
    return cycle;
  }

  LMFraction duration(std::size_t first, std::size_t last) const {
    return compositions.cellWidth(first, last).value_or(LMFraction(-1));
  }

  // The duration of every cell, in order.
  std::vector<LMFraction> durations() const {
    std::vector<LMFraction> all;
    for (std::size_t i = 0; i < compositions.currentSequence()->cellCount(); ++i) all.push_back(duration(i, i));
    return all;
  }

  bool dirty() const { return library->file()->dirty(); }

  vela_test::BundledBasesDir work{"cells", {"Tabla.vnb"}};
  fs::path dir = work.dir;
  TWCore core;
  TWPreferences& settings = core.preferences();
  TWSwarManager& notes = core.notes();
  TWStrokesManager& strokes = core.strokes();
  TWComponentsMgr& bases = core.bases();
  TWCompositionsMgr& compositions = core.compositions();
  TWFactory* library = nullptr;
  TWFolder* thekas = nullptr;
};

using Cells = std::vector<unsigned>;

// Every kind of argument that names nothing is refused before the snapshot:
// the cells, the undo copy already there and the dirty flag stay as they were.
TEST_F(CompositionsMgrCellsTest, RefusedArgumentsChangeNothingAndTakeNoSnapshot) {
  TWRhythmicSequence* cycle = newCycle("Refusals", 8);
  TWRhythmicItem* dha = library->findItem("All:Dha");
  ASSERT_NE(dha, nullptr);
  compositions.setUndo(dha, false, true);
  const TWRhythmicItem* copy = compositions.undoCopy();
  ASSERT_NE(copy, nullptr);
  library->file()->setDirty(false);
  const unsigned minusOne = static_cast<unsigned>(-1);

  const struct {
    const char* what;
    std::function<bool()> call;
  } refused[] = {
      {"width of zero", [&] { return compositions.setCellWidth(0, 0, 0, 1); }},
      {"negative width", [&] { return compositions.setCellWidth(0, 0, -3, 2); }},
      {"negative by denominator", [&] { return compositions.setCellWidth(0, 0, 3, -2); }},
      {"no denominator", [&] { return compositions.setCellWidth(0, 0, 1, 0); }},
      {"width that does not fit", [&] { return compositions.setCellWidth(0, 0, INT32_MIN, -1); }},
      {"width of a reversed range", [&] { return compositions.setCellWidth(3, 2, 1, 1); }},
      {"width past the end", [&] { return compositions.setCellWidth(0, 8, 1, 1); }},
      {"width from a negative index", [&] { return compositions.setCellWidth(minusOne, 0, 1, 1); }},
      {"merge reversed", [&] { return compositions.mergeCells(5, 4); }},
      {"merge past the end", [&] { return compositions.mergeCells(0, minusOne); }},
      {"update past the end", [&] { return compositions.updateCells(2, 8, "Dha"); }},
      {"insert at a negative index", [&] { return compositions.insertCells(minusOne, 1); }},
      {"insert beyond the end", [&] { return compositions.insertCells(9, 1); }},
      {"insert no cells", [&] { return compositions.insertCells(0, 0); }},
      {"insert a negative count", [&] { return compositions.insertCells(0, -4); }},
      {"insert more than a sequence holds", [&] { return compositions.insertCells(0, 70000); }},
      {"delete nothing", [&] { return compositions.deleteCells(Cells{}); }},
      {"delete unordered", [&] { return compositions.deleteCells(Cells{3, 2}); }},
      {"delete repeated", [&] { return compositions.deleteCells(Cells{2, 2}); }},
      {"delete a negative index", [&] { return compositions.deleteCells(Cells{minusOne}); }},
      {"delete past the end", [&] { return compositions.deleteCells(Cells{1, 8}); }},
      {"delete every cell", [&] { return compositions.deleteCells(Cells{0, 1, 2, 3, 4, 5, 6, 7}); }},
      {"split into none", [&] { return compositions.splitCells(Cells{1}, 0); }},
      {"split into a negative count", [&] { return compositions.splitCells(Cells{1}, -2); }},
      {"split unordered", [&] { return compositions.splitCells(Cells{4, 1}, 2); }},
      {"split past the end", [&] { return compositions.splitCells(Cells{8}, 2); }},
      {"split beyond what a sequence holds", [&] { return compositions.splitCells(Cells{0, 1}, 40000); }},
      {"append no rows", [&] { return compositions.appendRows(0); }},
      {"append negative rows", [&] { return compositions.appendRows(-1); }},
      {"append more rows than fit", [&] { return compositions.appendRows(10000); }},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(compositions.undoCopy(), copy) << c.what;
    EXPECT_FALSE(dirty()) << c.what;
    EXPECT_EQ(cycle->cellCount(), 8u) << c.what;
    EXPECT_EQ(duration(0, 7), LMFraction(8)) << c.what;
  }

  // Operations without a result refuse the same way.
  compositions.setNrOfBeats(cycle, 0);
  compositions.setNrOfRows(cycle, -1);
  compositions.setWrapAt(cycle, 0);
  compositions.restoreCells(Cells{2, 2});
  compositions.propagateCells(Cells{minusOne});
  compositions.setCellComments(8, "past the end");
  compositions.setCellStrokesEmphasis(minusOne, 50);
  EXPECT_EQ(compositions.undoCopy(), copy);
  EXPECT_FALSE(dirty());
  EXPECT_EQ(cycle->NrOfBeats(), LMFraction(8));
  EXPECT_EQ(cycle->WrapAt(), LMFraction(8));
  EXPECT_EQ(cycle->length(), LMFraction(8));

  // Reads that name nothing answer nothing.
  EXPECT_FALSE(compositions.cellWidth(4, 3).has_value());
  EXPECT_FALSE(compositions.cellWidth(0, 8).has_value());
  EXPECT_TRUE(compositions.boundCells(8).empty());
  EXPECT_EQ(compositions.cellStrokes(8), nullptr);

  // New cycles with a size below 1, or more cells than a sequence holds.
  for (auto sizes : {std::vector<std::int64_t>{0, 8, 1}, {8, 0, 1}, {8, 8, 0}, {-8, 8, 1}, {60000, 8, 2}}) {
    EXPECT_EQ(compositions.addSequence(thekas, "Refused", "", sizes[0], sizes[1], sizes[2], 1), nullptr);
    EXPECT_EQ(compositions.currentItem(), cycle);
  }
  EXPECT_EQ(library->findItem("All:Thekas\\Refused"), nullptr);
}

TEST_F(CompositionsMgrCellsTest, StructuralEditsTakeASnapshotOfTheCellsBeforeTheEdit) {
  TWRhythmicSequence* cycle = newCycle("Snapshot", 4);
  ASSERT_TRUE(compositions.splitCells(Cells{1}, 2));
  const auto* copy = dynamic_cast<const TWRhythmicSequence*>(compositions.undoCopy());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, cycle);
  EXPECT_EQ(copy->cellCount(), 4u);
  EXPECT_EQ(cycle->cellCount(), 5u);
  EXPECT_TRUE(compositions.undoCells());
  EXPECT_FALSE(compositions.undoAttributes());
  EXPECT_TRUE(dirty());
  // The copy is in no folder's items: the library does not find a second one.
  EXPECT_EQ(library->findItem("All:Thekas\\Snapshot"), cycle);

  ASSERT_TRUE(compositions.appendRows(1));
  EXPECT_EQ(dynamic_cast<const TWRhythmicSequence*>(compositions.undoCopy())->cellCount(), 5u);
  EXPECT_TRUE(compositions.undoCells());
  EXPECT_TRUE(compositions.undoAttributes());

  // Changes that are not snapshotted drop the copy.
  compositions.setWrapAt(cycle, 4);
  EXPECT_EQ(compositions.undoCopy(), nullptr);
  EXPECT_FALSE(compositions.undoCells());
  compositions.setUndo(cycle, true, false);
  compositions.clearUndo();
  EXPECT_EQ(compositions.undoCopy(), nullptr);
  compositions.setUndo(cycle, true, false);
  compositions.forgetLibrarySelection();
  EXPECT_EQ(compositions.undoCopy(), nullptr);
}

TEST_F(CompositionsMgrCellsTest, EditsLastWhatTheyPromise) {
  TWRhythmicSequence* cycle = newCycle("Durations", 4);

  // Splitting the groups 0 and 3 in two: the second split finds its group
  // where the first one pushed it.
  ASSERT_TRUE(compositions.splitCells(Cells{0, 3}, 2));
  const LMFraction half(1, 2u);
  EXPECT_EQ(durations(), (std::vector<LMFraction>{half, half, LMFraction(1), LMFraction(1), half, half}));
  ASSERT_TRUE(compositions.mergeCells(0, 1));
  ASSERT_TRUE(compositions.mergeCells(3, 4));
  EXPECT_EQ(durations(), std::vector<LMFraction>(4, LMFraction(1)));

  // Two cells made three beats together; the same duration in other terms.
  ASSERT_TRUE(compositions.setCellWidth(0, 1, 3, 1));
  EXPECT_EQ(duration(0, 1), LMFraction(3));
  EXPECT_EQ(duration(0, 0), LMFraction(3, 2u));
  EXPECT_EQ(duration(0, 3), LMFraction(5));
  ASSERT_TRUE(compositions.setCellWidth(2, 2, 6, 4));
  LMFraction sixFourths = duration(2, 2);
  ASSERT_TRUE(compositions.setCellWidth(2, 2, 3, 2));
  EXPECT_EQ(duration(2, 2), sixFourths);
  ASSERT_TRUE(compositions.setCellWidth(2, 2, -3, -2));
  EXPECT_EQ(duration(2, 2), sixFourths);

  // Inserting and deleting change the duration by whole cells.
  EXPECT_EQ(duration(0, 3), LMFraction(11, 2u));
  ASSERT_TRUE(compositions.insertCells(4, 2));
  EXPECT_EQ(duration(0, 5), LMFraction(15, 2u));
  ASSERT_TRUE(compositions.deleteCells(Cells{4, 5}));
  EXPECT_EQ(duration(0, 3), LMFraction(11, 2u));
  EXPECT_EQ(cycle->cellCount(), 4u);
}

// After a resize the widths no longer add up to 1; normalising them when
// rows are appended used to stretch every cell.
TEST_F(CompositionsMgrCellsTest, AppendingRowsAfterAResizeKeepsEveryCellsDuration) {
  TWRhythmicSequence* cycle = newCycle("Rows", 8);
  ASSERT_TRUE(compositions.appendRows(2));
  EXPECT_EQ(cycle->cellCount(), 24u);
  EXPECT_EQ(cycle->NrOfRows(), LMFraction(3));
  EXPECT_EQ(cycle->sumWidths(), LMFraction(1));
  EXPECT_EQ(durations(), std::vector<LMFraction>(24, LMFraction(1)));

  ASSERT_TRUE(compositions.setCellWidth(0, 1, 1, 1));
  std::vector<LMFraction> before = durations();
  ASSERT_TRUE(compositions.appendRows(1));
  std::vector<LMFraction> after = durations();
  ASSERT_EQ(after.size(), 32u);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "cell " << i;
  for (std::size_t i = before.size(); i < after.size(); ++i) EXPECT_EQ(after[i], LMFraction(1)) << "cell " << i;
  EXPECT_EQ(cycle->NrOfRows(), LMFraction(4));
}

TEST_F(CompositionsMgrCellsTest, EditsActOnWholeGroupsAndReachTheSequencesThatPlayThem) {
  TWRhythmicSequence* cycle = newCycle("Groups", 16);
  auto* teentaal = dynamic_cast<TWRhythmicSequence*>(library->findItem("All:Thekas\\Teentaal\\Teentaal"));
  ASSERT_NE(teentaal, nullptr);
  ASSERT_EQ(cycle->replaceCells(teentaal, 4, 7, LMFraction(1), LMFraction(4)), 4u);
  EXPECT_EQ(compositions.boundCells(5), (Cells{4, 5, 6, 7}));

  // Two cells go in front of the group, which moves to 6…9.
  ASSERT_TRUE(compositions.insertCells(5, 2));
  EXPECT_EQ(compositions.boundCells(7), (Cells{6, 7, 8, 9}));
  EXPECT_EQ(duration(0, cycle->cellCount() - 1), LMFraction(18));
  // A split that names only part of a group is refused.
  EXPECT_FALSE(compositions.splitCells(Cells{6, 7}, 2));
  ASSERT_TRUE(compositions.splitCells(Cells{6, 7, 8, 9}, 2));
  EXPECT_EQ(cycle->cellCount(), 22u);

  // A sequence playing the cycle is rebuilt from its new cells, and its
  // file is marked for saving.
  TWRhythmicSequence* player = newCycle("Player", 4);
  ASSERT_EQ(player->replaceCells(cycle, 0, 0, LMFraction(), LMFraction()), cycle->cellCount());
  const std::size_t played = player->cellCount();
  compositions.setCurrentItem(cycle);
  library->file()->setDirty(false);
  ASSERT_TRUE(compositions.deleteCells(Cells{0}));
  EXPECT_EQ(player->cellCount(), played - 1);
  EXPECT_TRUE(dirty());
}

TEST_F(CompositionsMgrCellsTest, CellStrokesAreTheCellsOwn) {
  newCycle("Strokes", 4);
  ASSERT_TRUE(compositions.updateCells(0, 3, "Dha Dhin Dhin Dha"));
  TWMultiStroke* bol = TWCompositionsMgr::itemStrokes(library->findItem("All:Dhin"));
  ASSERT_NE(bol, nullptr);
  ASSERT_FALSE(bol->isEmpty());
  const std::int32_t emphasis = bol->first()->emphasis();

  TWMultiStroke* own = compositions.cellStrokes(1);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, bol);
  compositions.setCellStrokesEmphasis(1, emphasis + 9);
  EXPECT_EQ(compositions.cellStrokes(1)->first()->emphasis(), emphasis + 9);
  EXPECT_EQ(bol->first()->emphasis(), emphasis);
  EXPECT_EQ(compositions.cellStrokes(2)->first()->emphasis(), emphasis);
  // A record that holds nothing of its own goes again.
  compositions.removeUselessSpecifics(2);
  EXPECT_EQ(compositions.currentSequence()->cell(2)->record(), nullptr);
  EXPECT_NE(compositions.currentSequence()->cell(1)->record(), nullptr);

  compositions.setCellComments(3, "sam of the next cycle");
  EXPECT_EQ(compositions.cellComments(3), "sam of the next cycle");
  EXPECT_EQ(compositions.cellComments(2), "");
}

TEST_F(CompositionsMgrCellsTest, OctaveAndStyleOfCellStrokesOnlyDropTheUndoCopy) {
  TWRhythmicSequence* cycle = newCycle("Octave", 4);
  ASSERT_TRUE(compositions.updateCells(0, 0, "Dha"));
  compositions.setUndo(cycle, true, false);
  library->file()->setDirty(false);
  compositions.setCellStrokesOctave(0, 3);
  EXPECT_EQ(compositions.undoCopy(), nullptr);
  EXPECT_FALSE(dirty());
  compositions.setUndo(cycle, true, false);
  library->file()->setDirty(false);
  compositions.setCellStrokesStyle(0, "Open");
  EXPECT_EQ(compositions.undoCopy(), nullptr);
  // The record the edit needed held nothing of its own and is gone again.
  EXPECT_EQ(cycle->cell(0)->record(), nullptr);
  EXPECT_FALSE(dirty());
}

TEST_F(CompositionsMgrCellsTest, RestoringAndPropagatingDropTheCellsOwnStrokes) {
  TWRhythmicSequence* inner = newCycle("Inner", 4);
  ASSERT_TRUE(compositions.updateCells(0, 3, "Dha Dhin Dhin Dha"));
  TWRhythmicSequence* outer = newCycle("Outer", 4);
  ASSERT_EQ(outer->replaceCells(inner, 0, 3, LMFraction(), LMFraction()), 4u);

  // The outer cell that plays inner cell 1 gets strokes of its own.
  ASSERT_NE(compositions.cellStrokes(1), nullptr);
  compositions.setCellStrokesEmphasis(1, 5);
  ASSERT_NE(outer->cell(1)->record(), nullptr);

  // Restoring the inner cell hands the restore up to the outer one.
  compositions.setCurrentItem(inner);
  compositions.setCellStrokesEmphasis(1, 7);
  ASSERT_NE(inner->cell(1)->record(), nullptr);
  compositions.setUndo(inner, true, false);
  compositions.propagateCells(Cells{1});
  EXPECT_EQ(compositions.undoCopy(), nullptr);
  EXPECT_EQ(outer->cell(1)->record(), nullptr);
  EXPECT_NE(inner->cell(1)->record(), nullptr);
  compositions.restoreCells(Cells{1});
  EXPECT_EQ(inner->cell(1)->record(), nullptr);

  // A whole stroke item: every cell playing it forgets its own strokes.
  compositions.setCellStrokesEmphasis(2, 9);
  ASSERT_NE(inner->cell(2)->record(), nullptr);
  compositions.propagateItem(library->findItem("All:Dhin"));
  EXPECT_EQ(inner->cell(2)->record(), nullptr);
}

TEST_F(CompositionsMgrCellsTest, RemoveSingleStrokeMarksTheBaseDirty) {
  newCycle("Remove", 4);
  ASSERT_TRUE(compositions.updateCells(0, 0, "Dha"));
  TWMultiStroke* own = compositions.cellStrokes(0);
  ASSERT_NE(own, nullptr);
  ASSERT_FALSE(own->isEmpty());
  compositions.setUndo(compositions.currentItem(), true, false);
  library->file()->setDirty(false);

  // A stroke of another set is not this set's to remove.
  TWAnyStroke* foreign = TWCompositionsMgr::itemStrokes(library->findItem("All:Dha"))->first();
  EXPECT_FALSE(compositions.removeSingleStroke(own, foreign));
  EXPECT_FALSE(dirty());
  EXPECT_NE(compositions.undoCopy(), nullptr);

  const std::size_t count = own->entries();
  EXPECT_TRUE(compositions.removeSingleStroke(own, own->first()));
  EXPECT_EQ(own->entries(), count - 1);
  EXPECT_TRUE(dirty());
  EXPECT_EQ(compositions.undoCopy(), nullptr);
}

TEST_F(CompositionsMgrCellsTest, NewStrokeItemsAndCyclesBecomeCurrent) {
  EXPECT_EQ(compositions.addSequence(nullptr, "Nowhere", "", 16, 16, 2, 1), nullptr);
  TWRhythmicSequence* cycle = compositions.addSequence(thekas, "Two rows", "", 16, 16, 2, 1);
  ASSERT_NE(cycle, nullptr);
  EXPECT_EQ(compositions.currentItem(), cycle);
  EXPECT_EQ(compositions.currentFolder(), thekas);
  EXPECT_EQ(cycle->cellCount(), 32u);
  EXPECT_EQ(cycle->NrOfRows(), LMFraction(2));
  EXPECT_TRUE(dirty());
  // Without a folder the current item's folder is taken.
  ASSERT_NE(compositions.addSequence(nullptr, "Beside", "", 8, 8, 1, 1), nullptr);
  EXPECT_EQ(compositions.currentItem()->folder(), thekas);

  compositions.setNrOfBeats(cycle, 8);
  EXPECT_EQ(cycle->length(), LMFraction(32));
  EXPECT_EQ(cycle->NrOfRows(), LMFraction(4));

  TWMultiStroke* strokesOfBol =
      compositions.addStroke(compositions.currentInstrument(), thekas, "Dhage", "DG", "", "", strokes.silence());
  ASSERT_NE(strokesOfBol, nullptr);
  EXPECT_TRUE(strokesOfBol->isEmpty());
  EXPECT_EQ(compositions.currentItem(), library->findItem("All:Thekas\\Dhage"));
  TWAnyStroke* na = compositions.addSingleStroke(strokesOfBol, notes, "Right Hand : Na", 70, 0, 0, "");
  ASSERT_NE(na, nullptr);
  // The same stroke again is the one already held.
  EXPECT_EQ(compositions.addSingleStroke(strokesOfBol, notes, "Right Hand : Na", 70, 0, 0, ""), na);
  EXPECT_EQ(strokesOfBol->entries(), 1u);
  EXPECT_EQ(compositions.addSingleStroke(strokesOfBol, notes, "No Hand : Nothing", 70, 0, 0, ""), nullptr);
}

}  // namespace

namespace {

// Every change of a library tree drops the undo copy, and nothing may select
// or change the copy itself (it is no item of any library).
TEST_F(CompositionsMgrCellsTest, TreeChangesDropTheUndoCopy) {
  const struct {
    const char* change;
    std::function<void(TWCompositionsMgr&, TWRhythmicSequence&, TWFolder&)> run;
  } cases[] = {
      {"add a sub-folder", [](TWCompositionsMgr& m, TWRhythmicSequence&, TWFolder& f) { m.addSubFolder(&f); }},
      {"rename a folder", [](TWCompositionsMgr& m, TWRhythmicSequence&, TWFolder& f) { m.renameFolder(&f, "Tals"); }},
      {"rename an item",
       [](TWCompositionsMgr& m, TWRhythmicSequence& s, TWFolder&) { m.renameItem(&s, RWCString(s.name().str() + "2")); }},
      {"choose a base", [](TWCompositionsMgr& m, TWRhythmicSequence&, TWFolder&) { m.chooseBase("Tabla"); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    TWRhythmicSequence* cycle = newCycle(("Undone" + std::to_string(n++)).c_str(), 4);
    ASSERT_TRUE(compositions.updateCells(0, 3, "Dha Dhin Dhin Dha"));
    ASSERT_NE(compositions.undoCopy(), nullptr) << c.change;
    c.run(compositions, *cycle, *thekas);
    EXPECT_EQ(compositions.undoCopy(), nullptr) << c.change;
  }

  newCycle("Kept", 4);
  ASSERT_TRUE(compositions.updateCells(0, 3, "Dha Dhin Dhin Dha"));
  auto* copy = const_cast<TWRhythmicItem*>(compositions.undoCopy());
  ASSERT_NE(copy, nullptr);
  TWRhythmicItem* current = compositions.currentItem();
  compositions.setCurrentItem(copy);
  EXPECT_EQ(compositions.currentItem(), current);
  compositions.setSequenceAttribute(static_cast<TWRhythmicSequence*>(copy), TWSequenceAttribute::gharana, "Delhi");
  EXPECT_EQ(compositions.undoCopy(), copy);
}

TEST_F(CompositionsMgrCellsTest, DeleteItemSnapshotsOnlyWhatItDeletes) {
  TWRhythmicSequence* inner = newCycle("Inner", 4);
  TWRhythmicSequence* outer = newCycle("Outer", 4);
  ASSERT_TRUE(outer->replaceCells(inner, 0, 0, LMFraction(), LMFraction()));
  library->file()->setDirty(false);
  compositions.clearUndo();

  // In use: refused, nothing snapshotted, nothing marked changed.
  EXPECT_NE(compositions.deleteItem(inner), "");
  EXPECT_EQ(compositions.undoCopy(), nullptr);
  EXPECT_FALSE(library->file()->dirty());

  // Deleted: the file is marked changed, so saving and exit see it.
  EXPECT_EQ(compositions.deleteItem(outer), "");
  EXPECT_TRUE(library->file()->dirty());
  EXPECT_EQ(library->findItem("All:Thekas\\Outer"), nullptr);
}

}  // namespace
