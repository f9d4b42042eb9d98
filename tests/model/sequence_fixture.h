// A small library for the sequence tests: one root "All" whose default item
// is the silence bol "-", bols made on demand, and cycles of equal cells.
#pragma once

#include <string>

#include "library/factory.h"
#include "library/folder.h"
#include "model/joined_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_pattern.h"

struct SequenceLibrary {
  TWFactory factory;
  TWRootFolder* root = nullptr;
  TWJoinedStroke* silence = nullptr;

  SequenceLibrary() {
    factory.container().setLegacyLayout(false);
    root = factory.addRootFolder("All");
    silence = factory.newJoinedStroke("-", "", root, nullptr);
    root->setDefaultItem(silence);
  }

  TWJoinedStroke* bol(const std::string& name) {
    if (auto* found = dynamic_cast<TWJoinedStroke*>(factory.findItem("All:" + name))) return found;
    return factory.newJoinedStroke(name, "", root, nullptr);
  }

  // `beats` cells of one beat each, over one row, sam 1.
  TWRhythmicCycle* cycle(const std::string& name, int beats) {
    return factory.newRhythmicCycle(name, "", root, LMFraction(1), LMFraction(beats), LMFraction(beats),
                                    LMFraction(beats));
  }

  // A cycle whose cells play the given bols in order.
  TWRhythmicCycle* cycleOf(const std::string& name, std::initializer_list<const char*> bols) {
    TWRhythmicCycle* made = cycle(name, static_cast<int>(bols.size()));
    std::size_t i = 0;
    for (const char* b : bols) {
      made->replaceCells(bol(b), i, i, LMFraction(), LMFraction());
      ++i;
    }
    return made;
  }
};
