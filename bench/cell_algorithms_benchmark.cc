// The cell algorithms at the sizes an editing session meets: a theka typed
// into a cycle, a beat split into thirds and merged back, and a nested
// sequence refreshed after its inner cycle changed.
#include <benchmark/benchmark.h>

#include "library/factory.h"
#include "library/folder.h"
#include "model/joined_stroke.h"
#include "model/rhythmic_cycle.h"

namespace {

// Holds what the benchmarks need to build cycles: a factory, one root folder with "-" as its
// default item, and the four bols that kTeentaal names. Each benchmark makes its own before its
// timed loop, so set-up is not measured and edits in one do not reach another.
struct Library {
  TWFactory factory;
  TWRootFolder* root = nullptr;

  Library() {
    factory.container().setLegacyLayout(false);
    root = factory.addRootFolder("All");
    root->setDefaultItem(factory.newJoinedStroke("-", "", root, nullptr));
    for (const char* bol : {"Dha", "Dhin", "Tin", "Ta"}) factory.newJoinedStroke(bol, "", root, nullptr);
  }

  TWRhythmicCycle* cycle(const char* name, int beats) {
    return factory.newRhythmicCycle(name, "", root, LMFraction(1), LMFraction(beats), LMFraction(beats),
                                    LMFraction(beats));
  }
};

constexpr const char* kTeentaal =
    "Dha Dhin Dhin Dha Dha Dhin Dhin Dha Dha Tin Tin Ta Ta Dhin Dhin Dha";

void TypeTheka(benchmark::State& state) {
  Library library;
  TWRhythmicCycle* cycle = library.cycle("Teentaal", 16);
  // Cells 0 to 15 take the sixteen bols of the text; passes after the first type the same bols
  // over those already there.
  for (auto _ : state) benchmark::DoNotOptimize(cycle->setCellsFromText(kTeentaal, 0, 15));
}
BENCHMARK(TypeTheka);

void SplitIntoThirdsAndMerge(benchmark::State& state) {
  Library library;
  TWRhythmicCycle* cycle = library.cycle("Teentaal", static_cast<int>(state.range(0)));
  // The merge undoes the split within the same pass. Without it each pass would leave two more
  // cells, and later passes would time a longer cycle.
  for (auto _ : state) {
    cycle->splitCells(3, 3);
    cycle->mergeCells(3, 3);
    benchmark::DoNotOptimize(cycle->sumWidths());
  }
}
// The same edit near the front of a short and a long cycle shows how the cost grows with the cell
// count.
BENCHMARK(SplitIntoThirdsAndMerge)->Arg(16)->Arg(256);

void RefreshNestedSequence(benchmark::State& state) {
  Library library;
  TWRhythmicCycle* inner = library.cycle("Teentaal", 16);
  inner->setCellsFromText(kTeentaal, 0, 15);
  TWRhythmicCycle* outer = library.cycle("Composition", 64);
  for (std::size_t i = 0; i < 64; i += 16) outer->replaceCells(inner, i, i + 15, LMFraction(), LMFraction());
  for (auto _ : state) {
    inner->splitCells(0, 2);
    inner->mergeCells(0, 2);
    // One refresh follows both edits, and the outer width is read only after it.
    inner->refreshUsers();
    benchmark::DoNotOptimize(outer->sumWidths());
  }
}
BENCHMARK(RefreshNestedSequence);

}  // namespace
