// The arrangement the composition tests play: the track's first cell plays a
// cycle "Outer" whose first four cells play "Inner" (Dha Ta Ta Dha), both
// made in the track's own library from bols pasted from the tabla base.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "compose/instrument_track.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/fraction.h"
#include "model/rhythmic_cycle.h"
#include "instruments/instrument.h"

namespace vela_test {

inline void arrangeNestedCycles(TWInstrumentTrack& track, const TWFactory& tablaBase) {
  TWFactory* own = track.instrument()->library();
  TWRootFolder* root = own->firstRootFolder();
  TWRhythmicItem* dha = own->pasteItem(tablaBase.findItem("All:Dha"), root, "Dha");
  TWRhythmicItem* ta = own->pasteItem(tablaBase.findItem("All:Ta"), root, "Ta");
  ASSERT_TRUE(dha && ta);
  TWFolder* comp = own->addSubFolder("Comp#1", root);
  TWRhythmicCycle* inner =
      own->newRhythmicCycle("Inner", "", comp, LMFraction(1), LMFraction(4), LMFraction(4), LMFraction(4));
  TWRhythmicItem* bols[] = {dha, ta, ta, dha};
  for (std::size_t i = 0; i < 4; ++i) inner->replaceCells(bols[i], i, i, LMFraction(), LMFraction());
  TWRhythmicCycle* outer =
      own->newRhythmicCycle("Outer", "", comp, LMFraction(1), LMFraction(8), LMFraction(8), LMFraction(8));
  EXPECT_EQ(outer->replaceCells(inner, 0, 3, LMFraction(), LMFraction()), 4u);
  for (std::size_t i = 4; i < 8; ++i) outer->replaceCells(dha, i, i, LMFraction(), LMFraction());
  EXPECT_GT(track.arrangement()->replaceCells(outer, 0, 0, LMFraction(), LMFraction()), 0u);
}

}  // namespace vela_test
