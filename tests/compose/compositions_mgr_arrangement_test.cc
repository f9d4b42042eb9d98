// Editing the arrangement of a track of the main composition through the
// compositions manager: new track items, their durations, linked copies and
// detaching one, moving (and asking whether a move would go), removing,
// pasting a cycle of a base onto a track, loop points and volume curves.
// The arrangement is read back beat by beat: which item each track beat
// plays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/bundled_bases_dir.h"
#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "compose/instrument_track.h"
#include "instruments/instrument.h"
#include "instruments/midi_patch.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/swar_manager.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"
#include "model/strokes_manager.h"
#include "settings/preferences.h"

namespace {

// UTF-8 bytes of the section sign. In the text forms below it ends every field, the last one
// included, so "4", "50", "12", "0" is written with four of them.
const std::string kSep = "\xC2\xA7";

// Fixture that gives each test its own working copy of one base and a cleared main composition at
// index 0. Tests change the arrangement through the manager, then read it back with two helpers:
// beats() tells which item sounds on each beat, while cells() captures the exact cell layout.
// Tracks are named by zero-based index, but occurrences of an item on a track are counted from 1.
class ArrangementTest : public ::testing::Test {
 protected:
  // The directories are set before the base is loaded, and the services are filled in before the
  // manager is built from them. A failed ASSERT here keeps the test body from running, so the
  // tests may use the base and composition 0 without checking them again.
  void SetUp() override {
    settings.setDirectories(work.dir.string());
    TWPatchTable::addDefaults(patches);
    services.preferences = &settings;
    services.bases = &bases;
    services.patches = &patches;
    services.notes = &notes;
    services.strokes = &strokes;
    compositions = std::make_unique<TWCompositionsMgr>(bases, services);
    ASSERT_NE(bases.loadBase(work.base("Tabla.vnb")), nullptr) << bases.lastError();
    ASSERT_TRUE(compositions->clearComposition(0));
  }
  // The manager was built on the bases and services held by this fixture, so it is destroyed while
  // all of them still exist.
  void TearDown() override { compositions.reset(); }

  // A new tabla track of the main composition; its index.
  std::int64_t newTrack(std::int32_t signature) {
    // addTrack answers with the new number of tracks, 0 meaning failure, so the index of the added
    // track is one less. On failure the EXPECT only records the error and -1 is returned.
    const std::size_t count = compositions->addTrack(0, "Tabla", 1, "Tabla", 0, signature, 80, 0);
    EXPECT_GT(count, 0u);
    return static_cast<std::int64_t>(count) - 1;
  }
  // Dereferences without a check, so the index must name an existing track.
  TWInstrumentTrack& track(std::int64_t index) { return *compositions->track(0, index); }

  // The item each track beat plays (null for empty time).
  std::vector<const TWRhythmicItem*> beats(std::int64_t index) {
    TWInstrumentTrack& t = track(index);
    const TWRhythmicSequence& arrangement = *t.arrangement();
    // The arrangement's length is in grid units. With 4 beats per unit, a length of 6 gives 24
    // beats.
    const std::int32_t total = (arrangement.length() * LMFraction(t.beatsPerUnit())).integerPart();
    std::vector<const TWRhythmicItem*> played;
    for (std::int32_t b = 0; b < total; ++b) {
      // Samples the middle of each beat as a fraction of the whole length, so a lookup never lands
      // on the border between two cells. For 16 beats, beat 0 is read at 1/32 and beat 15 at
      // 31/32. With no beats the loop does not run, so the denominator is never 0.
      TWCellPosition at = arrangement.cellAt(LMFraction(2 * b + 1, 2 * total));
      played.push_back(t.isEmptyTime(at.index) ? nullptr : arrangement.cell(at.index)->item());
    }
    return played;
  }
  // `count` beats of `item` from `from`.
  static bool plays(const std::vector<const TWRhythmicItem*>& map, const TWRhythmicItem* item, std::size_t from,
                    std::size_t count) {
    // A range running past the end counts as not played, even when asking for empty time with a
    // null item. This also keeps the loop within the map.
    if (from + count > map.size()) return false;
    for (std::size_t b = from; b < from + count; ++b)
      if (map[b] != item) return false;
    return true;
  }
  // The arrangement's cells, to tell that nothing changed.
  std::vector<std::pair<const TWRhythmicItem*, LMFraction>> cells(std::int64_t index) {
    // Widths are kept beside the items, so a cell that was split or merged shows up even if each
    // beat still plays the same item. Items are compared by address, so a rename would go
    // unnoticed.
    std::vector<std::pair<const TWRhythmicItem*, LMFraction>> all;
    const TWRhythmicSequence& arrangement = *track(index).arrangement();
    for (std::size_t i = 0; i < arrangement.cellCount(); ++i)
      all.emplace_back(arrangement.cell(i)->item(), arrangement.cell(i)->width());
    return all;
  }

  vela_test::BundledBasesDir work{"arrangement", {"Tabla.vnb"}};
  TWPreferences settings;
  TWSwarManager notes;
  TWStrokesManager strokes{&notes};
  TWComponentsMgr bases{settings, notes, strokes};
  TWPatchTable patches;
  TWCompositionServices services;
  std::unique_ptr<TWCompositionsMgr> compositions;
};

TEST_F(ArrangementTest, NewItemsTakeTheFirstEmptyBeatsInFoldersOfTheirOwn) {
  const std::int64_t t = newTrack(4);
  ASSERT_EQ(beats(t).size(), 16u);
  TWRhythmicItem* first = compositions->addTrackItem(t, 8);
  TWRhythmicItem* second = compositions->addTrackItem(t, 4);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->itemName(), "New Component");
  EXPECT_EQ(first->folder()->name(), "Comp#1");
  EXPECT_EQ(second->folder()->name(), "Comp#2");
  EXPECT_TRUE(plays(beats(t), first, 0, 8));
  EXPECT_TRUE(plays(beats(t), second, 8, 4));
  EXPECT_TRUE(plays(beats(t), nullptr, 12, 4));
  EXPECT_EQ(compositions->trackItemDuration(t, first, 1), 8);
  EXPECT_EQ(compositions->trackItemDuration(t, second, 1), 4);
  // An occurrence that does not exist has duration 0, which later tests use to prove how many
  // occurrences are left.
  EXPECT_EQ(compositions->trackItemDuration(t, second, 2), 0);
  EXPECT_TRUE(compositions->composition(0)->dirty());
  // Durations below a beat and tracks that are not there are refused.
  EXPECT_EQ(compositions->addTrackItem(t, 0), nullptr);
  EXPECT_EQ(compositions->addTrackItem(t, -3), nullptr);
  EXPECT_EQ(compositions->addTrackItem(t + 1, 4), nullptr);
}

TEST_F(ArrangementTest, ItemLongerThanTheArrangementGrowsIt) {
  const std::int64_t t = newTrack(4);
  TWRhythmicItem* item = compositions->addTrackItem(t, 24);
  ASSERT_NE(item, nullptr);
  const TWRhythmicSequence& arrangement = *track(t).arrangement();
  // 24 beats at 4 per unit make 6 units, up from the 4 units (16 beats) of a new track. The wrap
  // point and the beat count have to follow the length.
  EXPECT_EQ(arrangement.length(), LMFraction(6));
  EXPECT_EQ(arrangement.WrapAt(), LMFraction(6));
  EXPECT_EQ(arrangement.NrOfBeats(), LMFraction(6));
  EXPECT_EQ(beats(t).size(), 24u);
  EXPECT_TRUE(plays(beats(t), item, 0, 24));
  // More cells than a sequence holds are refused, and nothing is left.
  const auto before = cells(t);
  EXPECT_EQ(compositions->addTrackItem(t, 70000), nullptr);
  EXPECT_EQ(cells(t), before);
}

TEST_F(ArrangementTest, LinkedCopiesAndDetachingOne) {
  const std::int64_t t = newTrack(4);
  TWRhythmicItem* item = compositions->addTrackItem(t, 4);
  // Two copies after occurrence 1 give three occurrences side by side, beats 0 to 11. All share
  // one item pointer, yet line up as separate occurrences: the third still reports 4 beats, not
  // 12.
  ASSERT_TRUE(compositions->createLinkedCopies(t, item, 1, 2));
  auto map = beats(t);
  EXPECT_TRUE(plays(map, item, 0, 12));
  EXPECT_EQ(compositions->trackItemDuration(t, item, 3), 4);
  ASSERT_TRUE(compositions->renameItem(item, "Tihai"));
  // Beat 8 belongs to the third occurrence, so seeing the new name there shows that the copies
  // share the item itself.
  EXPECT_EQ(beats(t)[8]->itemName(), "Tihai");

  TWRhythmicItem* copy = compositions->detachLinkedCopy(t, item, 2);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->itemName(), "Copy of Tihai");
  EXPECT_NE(copy->folder(), item->folder());
  map = beats(t);
  EXPECT_TRUE(plays(map, item, 0, 4));
  EXPECT_TRUE(plays(map, copy, 4, 4));
  EXPECT_TRUE(plays(map, item, 8, 4));
  // Once the middle occurrence has its own item, the remaining ones are renumbered: the former
  // third, at beat 8, is now the second, and there is no third any more.
  EXPECT_EQ(compositions->trackItemDuration(t, item, 2), 4);
  EXPECT_EQ(compositions->trackItemDuration(t, item, 3), 0);
  EXPECT_EQ(compositions->detachLinkedCopy(t, item, 3), nullptr);
  EXPECT_FALSE(compositions->createLinkedCopies(t, item, 1, 0));
  EXPECT_FALSE(compositions->createLinkedCopies(t, item, 1, INT32_MAX));
}

TEST_F(ArrangementTest, MovesGoOnlyToEmptyBeatsAndAskingChangesNothing) {
  const std::int64_t t = newTrack(4);
  const std::int64_t other = newTrack(4);
  TWRhythmicItem* a = compositions->addTrackItem(t, 4);
  TWRhythmicItem* b = compositions->addTrackItem(t, 4);
  const auto before = cells(t);
  // 60 positions per grid unit of 4 beats: 15 per beat.
  const struct {
    std::int64_t x;
    bool accepted;
  } cases[] = {{0, false}, {15, false}, {60, true}, {90, true}, {120, true}, {-15, false}, {15 * 13, true}, {15 * 40, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(compositions->canMoveToTrack(t, c.x, t, b, 1), c.accepted) << c.x;
    EXPECT_EQ(cells(t), before) << c.x;
  }
  // The source track named here does not hold b, so there is no occurrence to move even though the
  // target beats are empty.
  EXPECT_FALSE(compositions->canMoveToTrack(t, 120, other, b, 1));
  // So far out that the cells could not be held, or the position not even
  // computed: refused, and the occurrence stays.
  for (std::int64_t far : {std::int64_t{60} * 20000, std::int64_t{INT32_MAX}}) {
    EXPECT_FALSE(compositions->moveTrackItem(t, b, 1, far)) << far;
    EXPECT_EQ(cells(t), before) << far;
  }
  EXPECT_FALSE(compositions->moveTrackItem(t, b, 1, 0));
  EXPECT_FALSE(compositions->moveTrackItem(t, b, 1, -60));
  EXPECT_EQ(cells(t), before);
  // 90 is 3/2 grid units: track beat 6; the item's own beats count as empty.
  ASSERT_TRUE(compositions->moveTrackItem(t, b, 1, 90));
  auto map = beats(t);
  EXPECT_TRUE(plays(map, a, 0, 4));
  EXPECT_TRUE(plays(map, nullptr, 4, 2));
  EXPECT_TRUE(plays(map, b, 6, 4));
  // Past the end the arrangement grows.
  ASSERT_TRUE(compositions->moveTrackItem(t, a, 1, 15 * 18));
  map = beats(t);
  EXPECT_EQ(map.size(), 24u);
  EXPECT_TRUE(plays(map, a, 18, 4));
  EXPECT_TRUE(plays(map, nullptr, 0, 6));
}

TEST_F(ArrangementTest, DurationChangesNeverCutAnotherOccurrence) {
  const std::int64_t t = newTrack(4);
  TWRhythmicItem* a = compositions->addTrackItem(t, 4);
  TWRhythmicItem* b = compositions->addTrackItem(t, 4);
  // Puts b on beats 8 to 11, leaving 4 to 7 empty as room for a to grow.
  ASSERT_TRUE(compositions->moveTrackItem(t, b, 1, 15 * 8));
  const auto before = cells(t);
  // Ten beats would reach into b at beat 8. The request is refused as a whole instead of being
  // trimmed to the 8 beats that fit.
  EXPECT_FALSE(compositions->setTrackItemDuration(t, a, 1, 10));
  EXPECT_EQ(cells(t), before);
  EXPECT_FALSE(compositions->setTrackItemDuration(t, a, 1, 0));
  EXPECT_FALSE(compositions->setTrackItemDuration(t, a, 2, 4));
  ASSERT_TRUE(compositions->setTrackItemDuration(t, a, 1, 8));
  EXPECT_TRUE(plays(beats(t), a, 0, 8));
  EXPECT_TRUE(plays(beats(t), b, 8, 4));
  // Shortening frees beats 2 to 7 and does not pull b forward.
  ASSERT_TRUE(compositions->setTrackItemDuration(t, a, 1, 2));
  EXPECT_TRUE(plays(beats(t), nullptr, 2, 6));
  // b ends the arrangement: it may grow past the end.
  ASSERT_TRUE(compositions->setTrackItemDuration(t, b, 1, 12));
  EXPECT_EQ(beats(t).size(), 20u);
  EXPECT_TRUE(plays(beats(t), b, 8, 12));
}

TEST_F(ArrangementTest, RemovedOccurrenceLeavesOneEmptyCellPerBeat) {
  const std::int64_t t = newTrack(4);
  TWRhythmicItem* item = compositions->addTrackItem(t, 8);
  compositions->setCurrentItem(item);
  ASSERT_TRUE(compositions->removeTrackItem(t, item, 1));
  EXPECT_EQ(compositions->currentItem(), nullptr);
  // The 8 freed beats become 8 single cells, which join the 8 empty ones already there. The count
  // would differ if the removed occurrence left one wide empty cell.
  EXPECT_EQ(track(t).arrangement()->cellCount(), 16u);
  EXPECT_TRUE(plays(beats(t), nullptr, 0, 16));
  EXPECT_FALSE(compositions->removeTrackItem(t, item, 1));
  // The item stays in the library.
  EXPECT_EQ(item->library()->findItem(item->fullPath()), item);
}

TEST_F(ArrangementTest, CycleOfABasePastesInWholeRowsThatFit) {
  const std::int64_t t = newTrack(1);
  TWFactory& base = *bases.baseNamed("Tabla")->library();
  TWFolder* thekas = base.findFolder("All:Thekas\\");
  TWRhythmicSequence* cycle = compositions->addSequence(thekas, "Sixteen", "", 16, 16, 1, 1);
  ASSERT_NE(cycle, nullptr);
  // A track's own items are repeated with linked copies, not pasted.
  TWRhythmicItem* own = compositions->addTrackItem(t, 4);
  compositions->setCopyItem(own);
  EXPECT_FALSE(compositions->canPasteToTrack(t, 0));
  // Frees beats 0 to 3 again, so that the paste below has all 16 beats of the track empty.
  ASSERT_TRUE(compositions->removeTrackItem(t, own, 1));

  compositions->setCopyItem(cycle);
  ASSERT_TRUE(compositions->canPasteToTrack(t, 0));
  EXPECT_FALSE(compositions->canPasteToTrack(t, -1));
  ASSERT_TRUE(compositions->pasteToTrack(t, 0));
  EXPECT_TRUE(compositions->clipboard().item.empty());
  TWRhythmicItem* pasted = track(t).arrangement()->cell(0)->item();
  // The track receives an item of its own, filed in the library of the track's instrument, and not
  // a reference to the cycle in the base.
  ASSERT_NE(pasted, cycle);
  EXPECT_EQ(pasted->itemName(), "Sixteen");
  EXPECT_EQ(pasted->library(), track(t).instrument()->library());
  EXPECT_TRUE(plays(beats(t), pasted, 0, 16));

  // Six empty beats before the next item take one row of four.
  const std::int64_t u = newTrack(1);
  TWRhythmicItem* blocker = compositions->addTrackItem(u, 4);
  // With a signature of 1 a beat spans 60 positions, so this is beat 6 and beats 0 to 5 become
  // empty.
  ASSERT_TRUE(compositions->moveTrackItem(u, blocker, 1, 60 * 6));
  // The earlier paste emptied the clipboard, so the cycle has to be copied again.
  compositions->setCopyItem(cycle);
  ASSERT_TRUE(compositions->pasteToTrack(u, 0));
  auto map = beats(u);
  // The pasted item is only known through the map. Without this check an empty beat 0 would let
  // the next line pass by matching null against null.
  EXPECT_NE(map[0], nullptr);
  EXPECT_TRUE(plays(map, map[0], 0, 4));
  EXPECT_TRUE(plays(map, nullptr, 4, 2));
  EXPECT_TRUE(plays(map, blocker, 6, 4));
}

TEST_F(ArrangementTest, LoopPointsAndVolumePointsAsText) {
  // Each point is a whole part followed by hundredths: "4" and "50" make 4 + 50/100 = 9/2.
  ASSERT_TRUE(compositions->setLoopPoints(0, "4" + kSep + "50" + kSep + "12" + kSep + "0" + kSep));
  EXPECT_EQ(compositions->composition(0)->loopStart(), LMFraction(9, 2));
  EXPECT_EQ(compositions->composition(0)->loopEnd(), LMFraction(12));
  EXPECT_EQ(compositions->loopPoints(0), "4" + kSep + "50" + kSep + "12" + kSep + "0" + kSep);
  EXPECT_EQ(compositions->loopPoints(7), "");
  // A start after the end is refused.
  EXPECT_FALSE(compositions->setLoopPoints(0, "9" + kSep + "0" + kSep + "2" + kSep + "0" + kSep));

  const std::int64_t t = newTrack(4);
  auto* item = static_cast<TWRhythmicSequence*>(compositions->addTrackItem(t, 8));
  // Adding the track and item has already marked the composition as changed. Clearing the mark
  // makes the later dirty() check depend on the volume edit alone.
  compositions->composition(0)->setDirty(false);
  // Kept sorted by position; an equal position goes after; values are MIDI
  // data bytes and junk reads as 0.
  compositions->setVolumePoints(*item, "3" + kSep + "50" + kSep + "100" + kSep + "1" + kSep + "0" + kSep + "200" +
                                           kSep + "3" + kSep + "50" + kSep + "x" + kSep);
  EXPECT_EQ(TWCompositionsMgr::volumePoints(*item),
            "1" + kSep + "0" + kSep + "127" + kSep + "3" + kSep + "50" + kSep + "100" + kSep + "3" + kSep + "50" +
                kSep + "0" + kSep);
  EXPECT_TRUE(compositions->composition(0)->dirty());
  ASSERT_TRUE(compositions->canUndo());
  EXPECT_EQ(compositions->undo(), 1);
  EXPECT_EQ(TWCompositionsMgr::volumePoints(*item), "");
}

TEST_F(ArrangementTest, RemovingATrackOrTheCompositionForgetsWhatNamedItsItems) {
  const std::int64_t t = newTrack(4);
  TWRhythmicItem* item = compositions->addTrackItem(t, 4);
  compositions->setCurrentItem(item);
  compositions->setCopyItem(item);
  // Leaves an undo step that refers to the item, beside the current item and the clipboard.
  // Removing the track has to clear all three, or they would still name an item of a track that is
  // gone.
  compositions->setVolumePoints(*static_cast<TWRhythmicSequence*>(item), "1" + kSep + "0" + kSep + "64" + kSep);
  ASSERT_TRUE(compositions->removeTrack(0, t));
  EXPECT_EQ(compositions->currentItem(), nullptr);
  EXPECT_FALSE(compositions->canUndo());
  EXPECT_EQ(compositions->clipboard().liveItem(), nullptr);
  EXPECT_FALSE(compositions->canPasteFolder(bases.baseNamed("Tabla")->library()->firstRootFolder()));

  // Clearing the composition: the same for its items.
  const std::int64_t u = newTrack(4);
  TWRhythmicItem* other = compositions->addTrackItem(u, 4);
  // A cut item this time, so that the clipboard is emptied for both ways of filling it.
  compositions->setCutItem(other);
  compositions->setVolumePoints(*static_cast<TWRhythmicSequence*>(other), "1" + kSep + "0" + kSep + "64" + kSep);
  ASSERT_TRUE(compositions->clearComposition(0));
  EXPECT_TRUE(compositions->clipboard().item.empty());
  EXPECT_FALSE(compositions->canUndo());
  // With nothing to undo the result is 0, against 1 for the step undone in the volume test.
  EXPECT_EQ(compositions->undo(), 0);
}

}  // namespace
