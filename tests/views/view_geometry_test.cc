// The geometry of the views, pinned in pixels: bol-view lines and their
// pieces, piano-roll keys, track-view boxes, the scale that fits a line into
// a pane, sam offsets and the note-to-element map, and cell tooltips.
#include "views/view_geometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/instrument_fixture.h"
#include "model/any_stroke.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/sequenced_item.h"
#include "model/sequence_fixture.h"
#include "platform/handle_registry.h"
#include "views/cell_description.h"
#include "views/views_mgr.h"

namespace {

using Rects = std::vector<TWViewRect>;

LMFraction f(std::int32_t n, std::int32_t d = 1) { return LMFraction(n, d); }

TEST(BolViewFormat, PiecesOfCellsOnTheirLines) {
  struct Case {
    const char* what;
    int beats, wrapAt, length;
    // The cell laid out: one-beat cells first…last merged into one.
    std::size_t first, last;
    Rects expected;
  } cases[] = {
      {"first cell of one line", 16, 16, 16, 0, 0, {{10, 20, 70, 40}}},
      {"second cell of one line", 16, 16, 16, 1, 1, {{70, 20, 130, 40}}},
      {"the second row starts line 1", 16, 16, 32, 16, 16, {{10, 60, 70, 80}}},
      {"a cell across a line end is cut", 10, 4, 10, 3, 4, {{190, 20, 250, 40}, {10, 60, 70, 80}}},
      {"a cell across the short last line of a row", 10, 4, 20, 9, 10,
       {{70, 100, 130, 120}, {10, 140, 70, 160}}},
      {"beats 9 to 16 wrapped at 8 lie on line 1", 16, 8, 16, 8, 8, {{10, 60, 70, 80}}},
  };
  for (const auto& c : cases) {
    SequenceLibrary lib;
    TWRhythmicCycle* seq =
        lib.factory.newRhythmicCycle("C", "", lib.root, f(1), f(c.length), f(c.beats), f(c.wrapAt));
    ASSERT_NE(seq, nullptr) << c.what;
    if (c.last > c.first) seq->mergeCells(c.first, c.last - c.first + 1);
    auto format = TWViewGeometry::bolViewFormat(*seq, c.first, seq->startOf(c.first));
    EXPECT_EQ(format->rects(), c.expected) << c.what;
  }
}

TEST(BolViewFormat, ViewScaleWidensTheCellsButNotTheirLines) {
  SequenceLibrary lib;
  TWRhythmicCycle* seq = lib.cycle("C", 16);
  seq->setViewScale(f(5, 8));
  // 60 × 5/8 = 37.5 pixels a beat, truncated at each edge.
  EXPECT_EQ(TWViewGeometry::bolViewFormat(*seq, 1, seq->startOf(1))->rects(), (Rects{{47, 20, 85, 40}}));
}

TEST(BolViewFormat, DegenerateCellsGiveNoRectanglesAndEnd) {
  SequenceLibrary lib;
  TWRhythmicCycle* seq = lib.cycle("C", 16);
  seq->cell(3)->setWidth(LMFraction());
  EXPECT_TRUE(TWViewGeometry::bolViewFormat(*seq, 3, seq->startOf(3))->rects().empty());
  seq->cell(3)->setWidth(f(-1, 16));
  EXPECT_TRUE(TWViewGeometry::bolViewFormat(*seq, 3, seq->startOf(3))->rects().empty());
  // Past the cells: nothing, not a read past the end.
  EXPECT_TRUE(TWViewGeometry::bolViewFormat(*seq, 16, LMFraction())->rects().empty());
  EXPECT_TRUE(TWViewGeometry::pianoRollFormat(*seq, 16, LMFraction(), 0)->rects().empty());

  // Lines of a millionth of a beat: the cell would cross 62,500 of them; it
  // is cut at the bound instead of running on.
  ASSERT_TRUE(seq->setWrapAt(f(1, 1000000)));
  EXPECT_EQ(TWViewGeometry::bolViewFormat(*seq, 0, LMFraction())->rectCount(), TWViewGeometry::kMaxPieces);

  // A sequence without cells gives a layout without elements.
  TWRhythmicCycle* empty = lib.cycle("Empty", 4);
  empty->clearCells();
  auto layout = TWViewsMgr::bolViewLayout(*empty, 620, 0, true);
  EXPECT_EQ(layout->elementCount(), 0u);
  EXPECT_EQ(layout->elementForRect(1), 0u);
}

TEST(ScaleOfAPane, FractionsAndBeatWidths) {
  struct Case {
    LMFraction wrapAt;
    std::int32_t width;
    LMFraction scale;
    float beatWidth;
  } cases[] = {
      {f(16), 620, f(5, 8), 37.0f},   // 600 / 960
      {f(8), 620, f(5, 4), 75.0f},    // 600 / 480
      {f(16), 290, f(9, 32), 16.0f},  // a practice pane: 270 / 960
      {f(16), 10, f(-1, 96), 0.0f},   // narrower than the margins
      // A wrap below a sixtieth of a beat: no line can be fitted and
      // nothing divides by zero.
      {f(1, 120), 600, f(1), 60.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TWViewsMgr::fittingScale(c.wrapAt, c.width), c.scale) << c.width;
    SequenceLibrary lib;
    TWRhythmicCycle* seq = lib.cycle("C", 16);
    ASSERT_TRUE(seq->setWrapAt(c.wrapAt));
    auto layout = TWViewsMgr::bolViewLayout(*seq, c.width, 0, false);
    EXPECT_EQ(layout->beatWidth(), c.beatWidth) << c.width;
    EXPECT_EQ(seq->viewScale(), c.scale);
    EXPECT_EQ(layout->noOfBeats(), 16);
    EXPECT_EQ(layout->wrapAtCount(), c.wrapAt.integerPart());
    EXPECT_EQ(layout->elementCount(), 16u);
  }
}

// A tabla cycle whose cells strike strokes of their own.
struct StrokeCycle {
  vela_test::Tabla tabla;
  TWRhythmicCycle* seq = nullptr;

  StrokeCycle(int beats, int sam) {
    seq = tabla.library->newRhythmicCycle("C", "", tabla.library->findFolder("All:"), f(sam), f(beats), f(beats),
                                          f(beats));
  }
  void strike(std::size_t cell, std::initializer_list<TWInstrumentSound*> sounds, const char* style = "") {
    TWMultiStroke strokes;
    for (TWInstrumentSound* sound : sounds) strokes.add(std::make_unique<TWAnyStroke>(sound, nullptr, style, 0, 0));
    seq->cell(cell)->setStrokes(strokes);
  }
  int rowOf(TWInstrumentSound* sound) const { return 127 - sound->keyFor(nullptr, 0, nullptr); }
};

TEST(PianoRollFormat, OneRectanglePerSoundingStroke) {
  StrokeCycle c(8, 1);
  ASSERT_NE(c.seq, nullptr);
  c.strike(0, {c.tabla.na});
  c.strike(1, {c.tabla.na, c.tabla.ge});
  c.strike(2, {c.tabla.tin}, TWAnyStroke::kMuteStyle);
  const int na = c.tabla.na->keyFor(nullptr, 0, nullptr);
  ASSERT_GT(na, 0);
  EXPECT_EQ(TWViewGeometry::pianoRollFormat(*c.seq, 0, LMFraction(), 0)->rects(),
            (Rects{{0, 10 * c.rowOf(c.tabla.na), 60, 10 * c.rowOf(c.tabla.na) + 10}}));
  // The scale of the bol view does not reach the piano roll.
  c.seq->setViewScale(f(5, 8));
  auto two = TWViewGeometry::pianoRollFormat(*c.seq, 1, c.seq->startOf(1), 0);
  ASSERT_EQ(two->rectCount(), 2u);
  EXPECT_EQ(two->rect(0).left, 60);
  EXPECT_EQ(two->rect(0).right, 120);
  EXPECT_EQ(TWViewGeometry::pianoRollFormat(*c.seq, 2, c.seq->startOf(2), 0)->rectCount(), 0u);

  // A glide that does not let the next cell play covers it; cell 0 follows
  // the last cell.
  c.seq->cell(0)->setMeend(2, 1, false, 0, 0);
  EXPECT_EQ(TWViewGeometry::pianoRollFormat(*c.seq, 1, c.seq->startOf(1), 0)->rectCount(), 0u);
  c.seq->cell(7)->setMeend(2, 1, true, 0, 0);
  EXPECT_EQ(TWViewGeometry::pianoRollFormat(*c.seq, 0, LMFraction(), 0)->rectCount(), 1u);
}

TEST(BolViewLayout, SamOffsetAndTheElementOfEachNote) {
  struct Case {
    int sam;
    std::size_t samCell;
    std::int32_t samOffset;
  } cases[] = {{1, 0, 0}, {5, 4, 5}, {9, 8, 9}};
  for (const auto& k : cases) {
    StrokeCycle c(8, k.sam);
    ASSERT_NE(c.seq, nullptr);
    // Cell 1 strikes two strokes, cell 6 none.
    for (std::size_t i = 0; i < 8; ++i) {
      if (i == 1) c.strike(i, {c.tabla.na, c.tabla.ge});
      else if (i != 6) c.strike(i, {c.tabla.na});
    }
    auto layout = TWViewsMgr::bolViewLayout(*c.seq, 620, 0, false);
    if (k.sam == 9) {
      // Past the row: the last cell holds it.
      EXPECT_EQ(layout->samOffset(), 7) << k.sam;
      continue;
    }
    EXPECT_EQ(layout->samOffset(), k.samOffset) << k.sam;
    EXPECT_EQ(layout->rectMap(), (std::vector<std::uint32_t>{0, 1, 1, 2, 3, 4, 5, 7}));
    // The first note played is the sam cell's; the notes wrap round.
    EXPECT_EQ(layout->elementForRect(1), k.samCell) << k.sam;
    EXPECT_EQ(layout->elementForRect(1 + 8), k.samCell) << k.sam;
  }
}

TEST(ViewLayout, ElementForRectCountsFromTheSamOffset) {
  TWViewLayout layout(60.0f, 8, 8);
  EXPECT_EQ(layout.elementForRect(1), 0u);  // no note rectangles
  // Elements of 1, 1, 1, then 5 note rectangles, the sam in element 3.
  for (std::size_t e = 0; e < 4; ++e) {
    auto element = std::make_unique<TWViewElement>();
    element->addFormat(std::make_unique<TWViewElementFormat>(TWViewFormatKind::bolView));
    auto notes = std::make_unique<TWViewElementFormat>(TWViewFormatKind::pianoRoll);
    for (int k = 0; k < (e == 3 ? 5 : 1); ++k) notes->addRect({});
    element->addFormat(std::move(notes));
    layout.addElement(std::move(element), 3);
  }
  EXPECT_EQ(layout.samOffset(), 3);
  ASSERT_EQ(layout.rectMap().size(), 8u);
  EXPECT_EQ(layout.elementForRect(6), layout.rectMap()[0]);
  EXPECT_EQ(layout.elementForRect(1), 3u);
  // Unsigned wrap-around: note 0 is the one before note 1.
  EXPECT_EQ(layout.elementForRect(0), 2u);
}

TEST(TrackViewLayout, BoxesOfItemsAndSilencesThatShiftThem) {
  SequenceLibrary lib;
  TWRhythmicCycle* c = lib.cycleOf("C", {"Dha", "Dhin", "Ta"});
  TWRhythmicCycle* track = lib.cycle("Track", 6);
  TWJoinedStroke* a = lib.bol("A");
  // A, then the three cells of C, then a silence, then A again.
  track->replaceCells(a, 0, 0, LMFraction(), LMFraction());
  ASSERT_EQ(track->replaceCells(c, 1, 3, LMFraction(), LMFraction()), 3u);
  track->replaceCells(a, 5, 5, LMFraction(), LMFraction());
  ASSERT_EQ(track->cellCount(), 6u);
  track->setViewScale(f(5, 8));
  auto layout = TWViewsMgr::trackViewLayout(*track, 2);
  EXPECT_EQ(track->viewScale(), f(1));
  ASSERT_EQ(layout->elementCount(), 3u);
  const Rects boxes[] = {{{0, 40, 60, 60}}, {{60, 40, 240, 60}}, {{300, 40, 360, 60}}};
  const char* names[] = {"A", "C", "A"};
  for (std::size_t e = 0; e < 3; ++e) {
    const TWViewElement& element = layout->element(e);
    ASSERT_EQ(element.formatCount(), 1u);
    EXPECT_EQ(element.format(0).rects(), boxes[e]) << e;
    EXPECT_EQ(element.romanCaption(), names[e]);
    EXPECT_EQ(element.vernacularCaption(), handleText(e == 1 ? static_cast<TWHostNamed*>(c) : a));
    EXPECT_EQ(element.noteRectCount(), 0u);
  }
  EXPECT_TRUE(layout->rectMap().empty());
  EXPECT_EQ(layout->beatWidth(), 60.0f);
}

TEST(CellDescription, PathStrokesCommentsAndTheCut) {
  struct Case {
    std::string path, strokes, comments, expected;
  } cases[] = {
      {"Thekas\\Teentaal\\Dha", " Na [E:0, P:0]", "open", "<Thekas\\Teentaal\\Dha> Na [E:0, P:0] open"},
      {"Dha", "", "a note", "<Dha> a note"},
      {"Dha", "", "", "<Dha>"},
      {"Dha", " Na [E:0, P:0]", "", "<Dha> Na [E:0, P:0]"},
      {"Dha", "", "trailing   ", "<Dha> trailing"},
  };
  for (const auto& c : cases) EXPECT_EQ(TWCellDescription::compose(c.path, c.strokes, c.comments), c.expected);

  const std::string path(150, 'p');
  for (std::size_t comments : {3u, 4u, 20u}) {
    // 152 + 1 + comments: 156 stays, 157 and more are cut to 159.
    const std::string text = TWCellDescription::compose(path, "", std::string(comments, 'c'));
    if (153 + comments < 160) {
      EXPECT_EQ(text.size(), 153 + comments);
    } else {
      EXPECT_EQ(text.size(), 159u) << comments;
      EXPECT_EQ(text.substr(156), "...");
    }
  }
  EXPECT_EQ(TWCellDescription::compose(path, "", std::string(6, 'c')).size(), 159u);
  EXPECT_EQ(TWCellDescription::compose(path, "", std::string(7, 'c')).size(), 159u);
  // A cut never splits a character of two bytes.
  const std::string wide = TWCellDescription::compose(std::string(154, 'p'), "", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(wide.substr(wide.size() - 3), "...");
  EXPECT_LE(wide.size(), 159u);
  EXPECT_NE(static_cast<unsigned char>(wide[wide.size() - 4]), 0xC3);
}

TEST(LayoutInstruments, TheSixthAndLaterGetNoName) {
  EXPECT_STREQ(TWViewsMgr::layoutInstrument(0), "Tabla");
  EXPECT_STREQ(TWViewsMgr::layoutInstrument(4), "Sarod");
  EXPECT_STREQ(TWViewsMgr::layoutInstrument(5), "");
  EXPECT_STREQ(TWViewsMgr::layoutInstrument(1000), "");
}

TEST(PhotosPath, QualifiersAndTheTwoRenamedInstruments) {
  EXPECT_EQ(TWViewsMgr::photosPath("Sitar (Vilayat)"), ".\\Resources\\Photos\\Sitar\\");
  EXPECT_EQ(TWViewsMgr::photosPath("Tumbak Nari"), ".\\Resources\\Photos\\Tumbak\\");
  EXPECT_EQ(TWViewsMgr::photosPath("Harmonium 2"), ".\\Resources\\Photos\\Harmonium\\");
  EXPECT_EQ(TWViewsMgr::photosPath("(x)"), ".\\Resources\\Photos\\\\");
  EXPECT_EQ(TWViewsMgr::photosPath("Tabla"), ".\\Resources\\Photos\\Tabla\\");
}

}  // namespace
