#include "model/rhythmic_sequence.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model/item_key.h"
#include "model/sequence_fixture.h"
#include "library/symbol_manager.h"
#include "model/specific_sequence.h"

namespace {

LMFraction F(int n, unsigned d = 1) { return LMFraction(n, d); }

std::vector<LMFraction> widthsOf(const TWRhythmicSequence& s) {
  std::vector<LMFraction> widths;
  for (std::size_t i = 0; i < s.cellCount(); ++i) widths.push_back(s.cell(i)->width());
  return widths;
}

// Sixteen beats give sixteen cells of 1/16, which together make one row.
TEST(RhythmicSequence, NewSequenceHasOneBeatCellsOfTheDefaultItem) {
  SequenceLibrary lib;
  TWRhythmicCycle* c = lib.cycle("C", 16);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->cellCount(), 16u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(c->cell(i)->width(), F(1, 16));
    EXPECT_EQ(c->cell(i)->item(), lib.silence);
    EXPECT_EQ(c->cell(i)->owner(), c);
  }
  EXPECT_EQ(c->NrOfRows(), F(1));
  EXPECT_EQ(c->sumWidths(), F(1));
  // The same sequence is entered once for each of its cells, so the count is 16 and not 1.
  EXPECT_EQ(lib.silence->users().entries(), 16u);
  EXPECT_EQ(c->kind(), 4);
}

// Three rows of 16 beats make a length of 48. The widths stay at 1/16, so each cell now lasts
// 48/16 = 3 beats.
TEST(RhythmicSequence, SetRowsScalesLengthAndKeepsRelativeWidths) {
  SequenceLibrary lib;
  TWRhythmicCycle* c = lib.cycle("C", 16);
  ASSERT_TRUE(c->setRows(F(3)));
  EXPECT_EQ(c->length(), F(48));
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(c->cell(i)->width() * c->length(), F(3));
}

TEST(RhythmicSequence, InsertCellsAddsBeatsWithoutNormalising) {
  SequenceLibrary lib;
  TWRhythmicCycle* c = lib.cycle("C", 16);
  // Two cells of one beat, each 1/16 wide, go in front. The length stays 16, so the widths add up
  // to 18/16 and the duration is 16 * 18/16 = 18 beats.
  c->insertCells(0, 2);
  EXPECT_EQ(c->length(), F(16));
  EXPECT_EQ(c->sumWidths(), F(18, 16));
  EXPECT_EQ(c->duration(), F(18));
  EXPECT_EQ(lib.silence->users().entries(), 18u);
}

// Each setter answers false and leaves its value as it was, so a zero length can never become a
// divisor of the widths.
TEST(RhythmicSequence, SizesOfZeroOrLessAreRefused) {
  SequenceLibrary lib;
  TWRhythmicCycle* c = lib.cycle("C", 8);
  for (const LMFraction& bad : {F(0), F(-1), F(-1, 2)}) {
    EXPECT_FALSE(c->setBeats(bad));
    EXPECT_FALSE(c->setRows(bad));
    EXPECT_FALSE(c->setWrapAt(bad));
    EXPECT_FALSE(c->setLength(bad));
    EXPECT_FALSE(c->setTempo(bad));
  }
  EXPECT_EQ(c->NrOfBeats(), F(8));
  EXPECT_EQ(c->length(), F(8));
  EXPECT_EQ(c->WrapAt(), F(8));
  EXPECT_EQ(c->tempo(), F(120));
  // Splitting into zero pieces changes nothing, and the cell isn't lost.
  c->splitCells(0, 0);
  EXPECT_EQ(c->cellCount(), 8u);
  EXPECT_EQ(c->sumWidths(), F(1));
}

TEST(RhythmicSequence, SplitAndMergeCases) {
  SequenceLibrary lib;
  TWRhythmicCycle* c = lib.cycleOf("C", {"Dha", "Ge", "Na", "Ti"});
  // The cell of 1/4 becomes three of 1/12, and each piece plays the same stroke.
  c->splitCells(1, 3);
  EXPECT_EQ(widthsOf(*c), (std::vector<LMFraction>{F(1, 4), F(1, 12), F(1, 12), F(1, 12), F(1, 4), F(1, 4)}));
  for (std::size_t i = 1; i <= 3; ++i) EXPECT_EQ(c->cell(i)->item(), lib.bol("Ge"));
  // One piece is the cell itself, so the count stays at six.
  c->splitCells(0, 1);
  EXPECT_EQ(c->cellCount(), 6u);

  TWRhythmicCycle* m = lib.cycleOf("M", {"Dha", "Ge", "Na", "Ti"});
  // The second argument is a number of cells, not a last index: cells 0 and 1 join into one of 1/2
  // and Na moves up to index 1.
  m->mergeCells(0, 2);
  EXPECT_EQ(widthsOf(*m), (std::vector<LMFraction>{F(1, 2), F(1, 4), F(1, 4)}));
  EXPECT_EQ(m->cell(1)->item(), lib.bol("Na"));
  // C's three cells; M's Ge was merged away.
  EXPECT_EQ(lib.bol("Ge")->users().entries(), 3u);
}

TEST(RhythmicSequence, SplittingAGroupRepeatsIt) {
  SequenceLibrary lib;
  TWRhythmicCycle* inner = lib.cycleOf("In", {"Dha", "Ge", "Na", "Ti"});
  TWRhythmicCycle* outer = lib.cycle("Out", 2);
  // Start 0 and length 0 stand for the whole sequence. The first cell of 1/2 becomes four of 1/8,
  // and the untouched second cell makes five.
  ASSERT_EQ(outer->replaceCells(inner, 0, 0, F(0), F(0)), 4u);
  ASSERT_EQ(outer->cellCount(), 5u);
  // Any cell of the group stands for all of it. The four cells are played twice at half their
  // width, 1/16, so the sub-indexes run 0 to 3 and then 0 to 3 again, rather than cell 2 being
  // doubled on its own.
  outer->splitCells(2, 2);  // the group is cells 0..3
  ASSERT_EQ(outer->cellCount(), 9u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(outer->cell(i)->item(), inner);
    EXPECT_EQ(outer->cell(i)->subIndex(), i % 4);
    EXPECT_EQ(outer->cell(i)->width(), F(1, 16));
  }
  EXPECT_EQ(outer->sumWidths(), F(1));
  EXPECT_EQ(inner->users().entries(), 8u);
}

TEST(RhythmicSequence, ReplaceByBeatRangeOfACycle) {
  SequenceLibrary lib;
  TWRhythmicCycle* teental = lib.cycle("Teental", 16);
  TWRhythmicCycle* c = lib.cycle("C", 4);
  // Beats count from 1 and cells from 0, so four beats from beat 3 are cells 2 to 5. They share
  // the replaced width of 1/4, which gives 1/16 each, and every cell keeps the beat and length it
  // was taken from.
  ASSERT_EQ(c->replaceCells(teental, 1, 1, F(3), F(4)), 4u);
  ASSERT_EQ(c->cellCount(), 7u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(c->cell(1 + k)->width(), F(1, 16));
    EXPECT_EQ(c->cell(1 + k)->item(), teental);
    EXPECT_EQ(c->cell(1 + k)->subIndex(), 2 + k);
    EXPECT_EQ(c->cell(1 + k)->sourceStart(), F(3 + static_cast<int>(k)));
    EXPECT_EQ(c->cell(1 + k)->sourceLength(), F(1));
  }
  EXPECT_EQ(c->sumWidths(), F(1));
}

TEST(RhythmicSequence, ReplaceByRangeStartingInsideACell) {
  SequenceLibrary lib;
  TWRhythmicCycle* teental = lib.cycle("Teental", 16);
  TWRhythmicCycle* c = lib.cycle("C", 4);
  // The range runs from beat 2 1/2 to 4 1/2, so only the cell at beat 3 lies wholly inside. The
  // half beats on either side become default cells. Of the replaced 1/4, the half beats take a
  // quarter each, 1/16, and the whole beat takes half, 1/8.
  ASSERT_EQ(c->replaceCells(teental, 0, 0, F(5, 2), F(2)), 3u);
  EXPECT_EQ(c->cell(0)->width(), F(1, 16));
  EXPECT_EQ(c->cell(0)->item(), lib.silence);
  EXPECT_EQ(c->cell(1)->width(), F(1, 8));
  EXPECT_EQ(c->cell(1)->item(), teental);
  EXPECT_EQ(c->cell(1)->subIndex(), 2u);
  EXPECT_EQ(c->cell(2)->width(), F(1, 16));
  EXPECT_EQ(c->cell(2)->item(), lib.silence);
  EXPECT_EQ(c->sumWidths(), F(1));
}

// A range inside one cell of the played sequence used to yield two silences
// that together were wider than the cells replaced.
TEST(RhythmicSequence, RangeInsideOneCellKeepsTheReplacedWidth) {
  SequenceLibrary lib;
  TWRhythmicCycle* slow = lib.cycle("Slow", 4);  // cells of one beat
  TWRhythmicCycle* c = lib.cycle("C", 4);
  // The range from 1 1/4 to 1 3/4 lies within the first beat and holds no whole cell, so a single
  // cell takes the full width of 1/4.
  ASSERT_EQ(c->replaceCells(slow, 0, 0, F(5, 4), F(1, 2)), 1u);
  EXPECT_EQ(c->cell(0)->width(), F(1, 4));
  EXPECT_EQ(c->sumWidths(), F(1));
}

// A range that ends at the end of the played sequence used to bring in the
// whole sequence.
TEST(RhythmicSequence, RangeEndingAtTheEndIsNotTheWholeSequence) {
  SequenceLibrary lib;
  TWRhythmicCycle* teental = lib.cycle("Teental", 16);
  TWRhythmicCycle* c = lib.cycle("C", 4);
  // Beats 13 to 16 are the last four, cells 12 to 15. The end of the range falls exactly on the
  // end of the sequence, and the start still has to count.
  ASSERT_EQ(c->replaceCells(teental, 0, 0, F(13), F(4)), 4u);
  EXPECT_EQ(c->cell(0)->subIndex(), 12u);
  EXPECT_EQ(c->cell(3)->subIndex(), 15u);
  // Past the end: the rest of the sequence, scaled into the cell.
  TWRhythmicCycle* d = lib.cycle("D", 4);
  // Only beats 15 and 16 are left, so two cells share the width of 1/4.
  ASSERT_EQ(d->replaceCells(teental, 0, 0, F(15), F(8)), 2u);
  EXPECT_EQ(d->cell(0)->width(), F(1, 8));
  EXPECT_EQ(d->cell(1)->subIndex(), 15u);
  EXPECT_EQ(d->sumWidths(), F(1));
}

TEST(RhythmicSequence, ASequenceNeverComesToPlayItself) {
  SequenceLibrary lib;
  TWRhythmicCycle* a = lib.cycle("A", 4);
  TWRhythmicCycle* b = lib.cycle("B", 4);
  // B has to play A before the attempts below, so that putting B into A would close a loop.
  ASSERT_EQ(b->replaceCells(a, 0, 0, F(0), F(0)), 4u);
  // Directly, and through B which plays A.
  EXPECT_EQ(a->replaceCells(a, 0, 0, F(0), F(0)), 0u);
  EXPECT_EQ(a->replaceCells(b, 0, 0, F(0), F(0)), 0u);
  EXPECT_EQ(a->insertItem(b, 0, F(1, 4), TWInsertMode::whole, 0), 0u);
  // The sequence takes over the cell passed in, so a refused one is its to destroy. The answer is
  // the unchanged number of cells.
  EXPECT_EQ(a->insertCellAt(new TWSequencedItem(F(1, 4), b, 0, nullptr), 0), 4u);
  EXPECT_EQ(a->cellCount(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(a->cell(i)->item(), lib.silence);
  // The first argument is the one searched: B comes to play A, but A doesn't come to play B.
  EXPECT_TRUE(TWRhythmicSequence::contains(b, a));
  EXPECT_FALSE(TWRhythmicSequence::contains(a, b));
  // The refused attempts, including the cell built for B, must leave no entry among B's users.
  EXPECT_EQ(b->users().entries(), 0u);
}

TEST(RhythmicSequence, TypedTextFillsCells) {
  SequenceLibrary lib;
  // Typed words are looked up by name in the library, so the items have to exist before the text
  // is set.
  lib.bol("Dha");
  lib.bol("Ge");
  lib.bol("Na");
  lib.bol("Ti");
  lib.cycle("Teental", 16);
  TWRhythmicCycle* c = lib.cycle("C", 4);

  // The four words share the width of cell 0, so each gets 1/16, and extra spaces make no empty
  // words. Four new cells and the three old ones make seven.
  EXPECT_EQ(c->setCellsFromText(" Dha Ge  Na Ti ", 0, 0), 4u);
  ASSERT_EQ(c->cellCount(), 7u);
  const char* names[] = {"Dha", "Ge", "Na", "Ti"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(c->cell(i)->item(), lib.bol(names[i]));
    EXPECT_EQ(c->cell(i)->width(), F(1, 16));
  }
  // A sequence named without a range comes in whole: 16 cells in a width of 1/4 are 1/64 each.
  EXPECT_EQ(c->setCellsFromText("Teental", 4, 4), 16u);
  EXPECT_EQ(c->cell(4)->width(), F(1, 64));
  TWRhythmicCycle* d = lib.cycle("D", 4);
  // The brackets hold a start beat and a length, so [5:4] is beats 5 to 8, cells 4 to 7.
  EXPECT_EQ(d->setCellsFromText("Teental[5:4]", 0, 0), 4u);
  EXPECT_EQ(d->cell(0)->subIndex(), 4u);
  EXPECT_EQ(d->cell(3)->subIndex(), 7u);
  EXPECT_EQ(d->sumWidths(), F(1));
}

TEST(RhythmicSequence, TypedTextThatCannotBeUsedLeavesADefaultCell) {
  const char* cases[] = {
      "C",              // the sequence itself
      "Teental",        // a sequence that plays it
      "Teental[3:-2]",  // a negative range (Teental plays C: also refused)
      "Tala[3:-2]",     // a negative range
      "Tala[1/2:2]",    // a range before the first beat
      "Tala[3:\r]",    // an unreadable range
  };
  // Each text gets its own library, because setting it changes the cells that the next one would
  // start from.
  for (const char* text : cases) {
    SequenceLibrary lib;
    TWRhythmicCycle* teental = lib.cycle("Teental", 16);
    lib.cycle("Tala", 16);
    TWRhythmicCycle* c = lib.cycle("C", 4);
    // Teental now plays C, so typing its name into C would make a loop.
    ASSERT_EQ(teental->replaceCells(c, 0, 0, F(0), F(0)), 4u);
    // Cells 0 and 1 are replaced by one default cell that takes both their widths, 1/4 + 1/4,
    // leaving three cells. The sequence keeps its length even when the text is no use.
    EXPECT_EQ(c->setCellsFromText(text, 0, 1), 1u) << text;
    ASSERT_EQ(c->cellCount(), 3u) << text;
    EXPECT_EQ(c->cell(0)->item(), lib.silence) << text;
    EXPECT_EQ(c->cell(0)->width(), F(1, 2)) << text;
  }
  // A word that names nothing becomes the default item.
  SequenceLibrary lib;
  lib.bol("Dha");
  TWRhythmicCycle* c = lib.cycle("C", 4);
  // An unknown word costs only its own cell; Dha beside it is still entered.
  EXPECT_EQ(c->setCellsFromText("Dha Nothing", 0, 0), 2u);
  EXPECT_EQ(c->cell(0)->item(), lib.bol("Dha"));
  EXPECT_EQ(c->cell(1)->item(), lib.silence);
}

TEST(RhythmicSequence, MoveAndCopyCells) {
  SequenceLibrary lib;
  TWRhythmicCycle* c = lib.cycleOf("Seq", {"A", "B", "C", "D", "E"});
  // The first two arguments are the first and last cell of the block, and the third is the cell it
  // goes in front of.
  c->moveCells(3, 4, 0);
  const char* expected1[] = {"D", "E", "A", "B", "C"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(c->cell(i)->item(), lib.bol(expected1[i]));
  // The target counts cells as they stand before the move, so 3 means B although B shifts when D
  // is taken out.
  c->moveCells(0, 0, 3);  // D ends just before B
  const char* expected2[] = {"E", "A", "D", "B", "C"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(c->cell(i)->item(), lib.bol(expected2[i]));
  c->moveCells(1, 2, 2);  // inside the block: nothing
  EXPECT_EQ(c->cell(1)->item(), lib.bol("A"));

  // Two cells copied over one: each copy takes half its width.
  EXPECT_EQ(c->copyCells(0, 1, 4, 4), 2u);
  ASSERT_EQ(c->cellCount(), 6u);
  EXPECT_EQ(c->cell(4)->item(), lib.bol("E"));
  EXPECT_EQ(c->cell(5)->item(), lib.bol("A"));
  EXPECT_EQ(c->cell(4)->width(), F(1, 10));
  EXPECT_EQ(c->sumWidths(), F(1));
  // C's only cell was overwritten, so the item has no user left, while A is now played by two
  // cells and listed twice.
  EXPECT_EQ(lib.bol("C")->users().entries(), 0u);
  EXPECT_EQ(lib.bol("A")->users().entries(), 2u);
}

TEST(RhythmicSequence, FlattenPlaysWhatTheNestedCellPlays) {
  SequenceLibrary lib;
  TWRhythmicCycle* inner = lib.cycleOf("In", {"Dha", "Ge"});
  TWRhythmicCycle* outer = lib.cycle("Out", 1);
  ASSERT_EQ(outer->replaceCells(inner, 0, 0, F(0), F(0)), 2u);
  // Each cell takes over the item of the cell it pointed at. Dha is then used by both sequences,
  // and the inner sequence loses its two entries.
  outer->flattenCells(0, 1);
  EXPECT_EQ(outer->cell(0)->item(), lib.bol("Dha"));
  EXPECT_EQ(outer->cell(1)->item(), lib.bol("Ge"));
  EXPECT_EQ(inner->users().entries(), 0u);
  EXPECT_EQ(lib.bol("Dha")->users().entries(), 2u);
}

TEST(RhythmicSequence, RemovingAUserGoesByIdentityNotByPath) {
  SequenceLibrary lib;
  TWRhythmicCycle* c = lib.cycleOf("C", {"Dha"});
  // The clone enters itself as a user of Dha too. As the two sequences compare equal, only their
  // addresses tell the entries apart.
  std::unique_ptr<TWRhythmicItem> undo(c->clone());  // same path as c
  ASSERT_TRUE(undo->isEqual(c));
  TWJoinedStroke* dha = lib.bol("Dha");
  ASSERT_EQ(dha->users().entries(), 2u);
  undo.reset();
  ASSERT_EQ(dha->users().entries(), 1u);
  // Removing by equality could have taken out c's entry and left a pointer to the destroyed clone.
  EXPECT_EQ(dha->users().first(), c);
}

// A cell's source span follows what it plays now: a bol, a cell of a
// sequence, a copy of such a cell, and nothing once the played sequence is
// gone (the cell keeps whether it plays a sequence with its item).
TEST(SequencedItem, SourceSpanFollowsTheItemPlayed) {
  SequenceLibrary lib;
  TWRhythmicCycle* inner = lib.cycleOf("In", {"Dha", "Ge", "Na"});
  inner->cell(0)->setWidth(F(1, 2));
  inner->cell(1)->setWidth(F(1, 3));
  TWRhythmicCycle* outer = lib.cycle("Out", 1);
  TWSequencedItem* cell = outer->cell(0);
  auto span = [](const TWSequencedItem& c) { return std::make_pair(c.sourceStart(), c.sourceLength()); };
  const auto one = std::make_pair(F(1), F(1));
  EXPECT_EQ(span(*cell), one);
  cell->play(inner, 1);
  // 1 + 1/2 × 3 beats, and 1/3 × 3.
  const auto second = std::make_pair(F(5, 2), F(1));
  EXPECT_EQ(span(*cell), second);
  TWSequencedItem copy(*cell);
  copy.refreshSource();
  EXPECT_EQ(span(copy), second);
  cell->play(lib.bol("Ge"), 1);
  EXPECT_EQ(span(*cell), one);
  cell->play(inner, 0);
  EXPECT_EQ(span(*cell), std::make_pair(F(1), F(3, 2)));
  ASSERT_TRUE(lib.factory.removeItem(inner));
  EXPECT_EQ(cell->item(), nullptr);
  EXPECT_EQ(span(*cell), one);
}

// Three sequences are stacked, Top on Out on In, and only the innermost cell has a text at first.
// Resolving follows the sub-indexes down to the stroke, while the alias and record come from the
// nearest cell on the way that has one.
TEST(RhythmicSequence, NestedCellsAnswerThroughThePlayedCell) {
  SequenceLibrary lib;
  TWRhythmicCycle* inner = lib.cycleOf("In", {"Dha", "Ge"});
  ASSERT_TRUE(inner->cell(1)->setAlias("ge!"));
  TWRhythmicCycle* outer = lib.cycle("Out", 1);
  ASSERT_EQ(outer->replaceCells(inner, 0, 0, F(0), F(0)), 2u);
  TWRhythmicCycle* top = lib.cycle("Top", 1);
  ASSERT_EQ(top->replaceCells(outer, 0, 0, F(0), F(0)), 2u);
  EXPECT_EQ(top->resolve(0), lib.bol("Dha"));
  EXPECT_EQ(top->resolve(1), lib.bol("Ge"));
  EXPECT_EQ(top->alias(1), RWCString("ge!"));
  EXPECT_EQ(top->specific(1), inner->cell(1)->record());
  // The answer is the address of the stroke's own set, not a copy.
  EXPECT_EQ(top->strokes(0), &lib.bol("Dha")->strokeSet());
  // Top has two cells, so index 7 is out of range and answers null.
  EXPECT_EQ(top->resolve(7), nullptr);
  // A cell's own text takes precedence over the played cell's.
  ASSERT_TRUE(top->cell(1)->setAlias("top"));
  EXPECT_EQ(top->alias(1), RWCString("top"));
  EXPECT_TRUE(top->uses(outer));
  // uses looks only at what the cells play directly; Top reaches In just by way of Out.
  EXPECT_FALSE(top->uses(inner));
  EXPECT_TRUE(top->hasSameShape(outer));
  EXPECT_FALSE(top->hasSameShape(lib.bol("Dha")));
}

TEST(RhythmicSequence, RestoreAndPropagateDropWhatCellsChanged) {
  SequenceLibrary lib;
  TWRhythmicCycle* inner = lib.cycleOf("In", {"Dha", "Ge"});
  TWRhythmicCycle* outer = lib.cycle("Out", 1);
  outer->replaceCells(inner, 0, 0, F(0), F(0));
  TWRhythmicCycle* top = lib.cycle("Top", 1);
  top->replaceCells(outer, 0, 0, F(0), F(0));
  // Both changes are made before propagating, one at each level above the inner sequence, to see
  // how far the call reaches.
  ASSERT_TRUE(outer->cell(1)->setComments("mine"));
  ASSERT_TRUE(top->cell(1)->setAlias("top"));
  top->cell(0)->setMeendInterval(3);  // a glide survives a restore
  // The call clears the cells that play this one, directly in Out and through it in Top. Their
  // records held nothing else, so they are gone.
  inner->propagateCell(1);
  EXPECT_EQ(outer->cell(1)->record(), nullptr);
  EXPECT_EQ(top->cell(1)->record(), nullptr);
  // Restoring drops a cell's changed texts but not its glide, so the record has to remain to hold
  // it.
  top->restoreCell(0);
  ASSERT_NE(top->cell(0)->record(), nullptr);
  EXPECT_TRUE(top->cell(0)->record()->hasMeend());
}

TEST(RhythmicSequence, RebindMovesCellsToTheNewLibrary) {
  SequenceLibrary from;
  TWRhythmicCycle* inner = from.cycleOf("In", {"Dha", "Ge"});
  TWRhythmicCycle* outer = from.cycleOf("Out", {"Na"});
  ASSERT_EQ(outer->replaceCells(inner, 0, 0, F(0), F(0)), 2u);
  ASSERT_TRUE(outer->setAttribute(TWSequenceAttribute::gharana, "Delhi"));
  ASSERT_TRUE(outer->cell(0)->setAlias("x"));

  SequenceLibrary to;
  // Dha is made in the target library before pasting, so the paste has to find and use it. Ge
  // isn't there and has to be brought along.
  TWJoinedStroke* dha = to.bol("Dha");
  // Pasting the outer sequence also enters the inner one under its own path, since the pasted
  // cells can't go on playing an item of the source library.
  auto* pasted = dynamic_cast<TWRhythmicCycle*>(to.factory.pasteItem(outer, to.root, "Out"));
  ASSERT_NE(pasted, nullptr);
  ASSERT_EQ(pasted->cellCount(), 2u);
  auto* pastedInner = dynamic_cast<TWRhythmicCycle*>(to.factory.findItem("All:In"));
  ASSERT_NE(pastedInner, nullptr);
  EXPECT_EQ(pasted->cell(0)->item(), pastedInner);
  EXPECT_EQ(pasted->cell(1)->subIndex(), 1u);
  EXPECT_EQ(pastedInner->cell(0)->item(), dha);  // the bol already there
  EXPECT_TRUE(to.factory.ownsItem(pastedInner->cell(1)->item()));
  // Texts are compared by pointer: each library's symbol manager holds its own strings, and none
  // of the source's may remain in the copy.
  EXPECT_EQ(pasted->attributeString(TWSequenceAttribute::gharana),
            to.factory.symbols().find(symbol_category::kGharana, "Delhi"));
  EXPECT_EQ(pasted->cell(0)->record()->aliasString(), to.factory.symbols().find(symbol_category::kCellText, "x"));
  // The source library's users are as before.
  EXPECT_EQ(inner->users().entries(), 2u);
  EXPECT_EQ(from.bol("Dha")->users().entries(), 1u);
  // The pasted inner sequence is listed by the two pasted outer cells alone.
  EXPECT_EQ(pastedInner->users().entries(), 2u);
  EXPECT_EQ(dha->users().entries(), 1u);
}

// A copy entered under another name may find, by path, an item that comes to
// play the copy itself; rebinding refuses it instead of making a loop.
TEST(RhythmicSequence, RebindNeverMakesASequencePlayItself) {
  SequenceLibrary from;
  TWRhythmicCycle* s2 = from.cycle("S2", 2);
  TWRhythmicCycle* x = from.cycle("X", 2);
  // X plays S2 and, two lines on, S plays X. Renaming S's copy to S2 then puts it at the very path
  // that X's cells look for.
  ASSERT_EQ(x->replaceCells(s2, 0, 0, F(0), F(0)), 2u);
  TWRhythmicCycle* s = from.cycle("S", 2);
  ASSERT_EQ(s->replaceCells(x, 0, 0, F(0), F(0)), 3u);

  SequenceLibrary to;
  std::unique_ptr<TWRhythmicItem> copy(s->clone());
  copy->setName("S2");
  copy->setFolder(to.root);
  ASSERT_TRUE(to.factory.enterItem(copy.get(), to.root));
  // The library owns the copy once it has been entered, so the unique_ptr must let go of it.
  auto* pasted = static_cast<TWRhythmicSequence*>(copy.release());
  // Rebinding comes after entering, because X's copy can find this sequence at All:S2 only once it
  // is in the library.
  pasted->rebind();
  // X's copy plays this copy (it has the path All:S2), so the cells that
  // played X get the default item.
  auto* xCopy = dynamic_cast<TWRhythmicSequence*>(to.factory.findItem("All:X"));
  ASSERT_NE(xCopy, nullptr);
  EXPECT_EQ(xCopy->cell(0)->item(), pasted);
  EXPECT_EQ(pasted->cell(0)->item(), to.silence);
  for (std::size_t i = 0; i < pasted->cellCount(); ++i) {
    EXPECT_FALSE(TWRhythmicSequence::contains(pasted->cell(i)->item(), pasted)) << i;
    // An item of the source library left in a cell would dangle once that library is gone.
    EXPECT_TRUE(pasted->cell(i)->item() == nullptr || to.factory.ownsItem(pasted->cell(i)->item())) << i;
  }
}

// The sam is a beat counted from 1, so beat 5 is cell 4. Values below 1 fall to the first cell and
// values past the end to the last, which keeps the answer a valid index.
TEST(RhythmicCycle, SamCell) {
  SequenceLibrary lib;
  TWRhythmicCycle* c = lib.cycle("C", 16);
  const struct {
    int sam;
    std::size_t cell;
  } oneRow[] = {{1, 0}, {5, 4}, {0, 0}, {-3, 0}, {16, 15}, {40, 15}};
  for (const auto& k : oneRow) {
    c->setSam(F(k.sam));
    EXPECT_EQ(c->samCell(), k.cell) << k.sam;
  }
  ASSERT_TRUE(c->setBeats(F(8)));  // two rows of eight
  c->setSam(F(3));
  EXPECT_EQ(c->samCell(), 4u);
  // A start cell that has been set goes before the sam, which lies at cell 4 here.
  c->setStartCell(7);
  EXPECT_EQ(c->passStartCell(), 7u);
}

TEST(RhythmicCycle, CopyClonesBarsAndCells) {
  SequenceLibrary lib;
  TWRhythmicCycle* c = lib.cycleOf("C", {"Dha", "Ge"});
  c->bars().insert(new TWTali(F(1)));
  c->bars().insert(new TWKhali(F(9)));
  // A marker at a beat already marked is refused, whatever its class.
  std::unique_ptr<TWBar> same(new TWKhali(F(1)));
  // For a beat already marked, insert answers the marker it holds. The new one stays with the
  // caller, which is why a unique_ptr keeps it.
  EXPECT_NE(c->bars().insert(same.get()), same.get());
  std::unique_ptr<TWRhythmicCycle> copy(static_cast<TWRhythmicCycle*>(c->clone()));
  ASSERT_EQ(copy->bars().entries(), 2u);
  for (RWCollectable* m : copy->bars()) {
    auto* bar = static_cast<TWBar*>(m);
    // The khali was put at beat 9 and the tali at 1, so this shows that cloning keeps each
    // marker's class.
    EXPECT_EQ(bar->isKhali(), bar->beat() == F(9));
    // find goes by the beat and answers the original's marker, so different pointers prove that
    // the copy has its own.
    EXPECT_FALSE(c->bars().find(bar) == bar);  // new markers
  }
  // Cloned cells must name the copy as their owner, or they would point at a sequence that may be
  // destroyed first.
  EXPECT_EQ(copy->cell(1)->owner(), copy.get());
  EXPECT_EQ(copy->startCell(), -1);
}

// The name starts after the last backslash, or after the colon when there is no folder; a bare
// word is all name. A path ending in a backslash has an empty name. The full path is kept as
// given.
TEST(ItemKey, NameIsTheLastPathComponent) {
  const struct {
    const char* key;
    const char* name;
  } cases[] = {{"All:Cycles\\Teental", "Teental"}, {"All:Teental", "Teental"}, {"Teental", "Teental"},
               {"All:Cycles\\", ""}};
  for (const auto& k : cases) {
    TWItemKey key(k.key);
    EXPECT_EQ(key.name(), RWCString(k.name)) << k.key;
    EXPECT_EQ(key.fullPath(), RWCString(k.key));
  }
}

// A cell has a record only while it differs from what it plays. Clearing the last change removes
// the record, so a null record means an unchanged cell.
TEST(SequencedItem, RecordComesAndGoesWithWhatTheCellChanges) {
  SequenceLibrary lib;
  TWRhythmicCycle* c = lib.cycleOf("C", {"Dha"});
  TWSequencedItem* cell = c->cell(0);
  EXPECT_TRUE(cell->setAlias("dha!"));
  ASSERT_NE(cell->record(), nullptr);
  EXPECT_EQ(c->alias(0), RWCString("dha!"));
  EXPECT_TRUE(cell->setAlias(""));
  EXPECT_EQ(cell->record(), nullptr);

  // The interval is limited to 8, and setting it alone gives the glide a span of 60.
  cell->setMeendInterval(12);
  ASSERT_NE(cell->record(), nullptr);
  EXPECT_EQ(cell->record()->meendInterval(), 8);
  EXPECT_EQ(cell->record()->meendSpan(), 60);
  EXPECT_FALSE(cell->record()->meendPlayNext());
  // An interval of 0 means no glide, whatever the other arguments are, and the record goes with
  // it.
  cell->setMeend(0, 10, true, 1, 2);
  EXPECT_EQ(cell->record(), nullptr);

  // Without a library there is no symbol manager to hold the text.
  TWRhythmicCycle loose;
  // The cell itself can be inserted without a library; only storing its text fails, and that must
  // leave no empty record behind.
  loose.insertItem(lib.bol("Dha"), 0, F(1), TWInsertMode::whole, 0);
  EXPECT_FALSE(loose.cell(0)->setAlias("x"));
  EXPECT_EQ(loose.cell(0)->record(), nullptr);
}

// A glide shows in two cells: the one that has it gets "02" and the one after it "03", each
// followed by the separator. The third cell isn't touched by the glide and has an empty sign.
TEST(SequencedItem, StrokeSignMarksGlides) {
  SequenceLibrary lib;
  TWRhythmicCycle* c = lib.cycleOf("C", {"Dha", "Ge", "Na"});
  c->cell(0)->setMeendInterval(2);
  const std::string sep(kNamesSeparator);
  EXPECT_EQ(c->strokeSign(0).str(), "02" + sep);
  EXPECT_EQ(c->strokeSign(1).str(), "03" + sep);
  EXPECT_EQ(c->strokeSign(2).str(), "");
}

TEST(SequencedPoint, Position) {
  // Beats count from 1 and the last two numbers are a part of a beat, so the position is (3 - 1) +
  // 50/100 = 5/2.
  TWSequencedPoint point(3, 50, 100);
  EXPECT_EQ(point.position(), F(5, 2));
}

}  // namespace
