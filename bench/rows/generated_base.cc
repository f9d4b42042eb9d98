/*
 * Builds a Tabla instrument and its library in memory, fills the library set by set until the
 * requested item count is reached, then writes it out as a component file. In each set the bols
 * come first, because the cycles made next take their beats from them and from the cycle before.
 * The content depends only on the item count, so equal counts give the same library. A refused
 * item or a failed write throws.
 */
#include "generated_base.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "library/components_file.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/any_stroke.h"
#include "model/fraction.h"
#include "model/joined_stroke.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_cycle.h"
#include "platform/rw_stream.h"

namespace vela_bench {

namespace {

// Items per folder pair: a folder of bols and a folder of cycles.
constexpr std::size_t kBolsPerSet = 40;
// A full set is 40 + 60 = 100 items; the folders around them are not counted.
constexpr std::size_t kCyclesPerSet = 60;
// A chain of cycles each playing the one made before it is this long at
// most, so that no chain nests deeper than a user's would.
constexpr std::size_t kChain = 10;
constexpr int kBeats = 16;

std::string numbered(const char* stem, std::size_t n) { return std::string(stem) + " " + std::to_string(n); }

}  // namespace

std::size_t writeGeneratedBase(const std::string& path, std::size_t items) {
  TWRhythmicInstrument tabla("Tabla");
  // The order matters: entries 0 and 1 belong to part 0, entries 2 and 3 to part 1, and the
  // two-stroke bols below rely on it.
  std::vector<TWInstrumentSound*> sounds = {
      tabla.partAt(0)->addSound("Na", nullptr, nullptr, 60), tabla.partAt(0)->addSound("Ti", nullptr, nullptr, 62),
      tabla.partAt(1)->addSound("Ge", nullptr, nullptr, 40), tabla.partAt(1)->addSound("Ke", nullptr, nullptr, 41)};
  const char* styles[] = {"open", "closed", "muted", "rim"};
  TWFactory* library = tabla.setLibrary(std::make_unique<TWFactory>());
  library->container().setLegacyLayout(false);
  TWRootFolder* all = library->addRootFolder("All");
  all->setDefaultItem(library->newJoinedStroke("Silence", "", all, nullptr));
  // Starts at one because "Silence" already counts. For 10,000 items, sets 0 to 98 add 9,900 and
  // set 99 stops after 40 bols and 59 cycles.
  std::size_t made = 1;

  for (std::size_t set = 0; made < items; ++set) {
    TWFolder* group = library->addSubFolder(RWCString(numbered("Set", set)), all);
    TWFolder* bolsFolder = library->addSubFolder("Bols", group);
    TWFolder* cyclesFolder = library->addSubFolder("Cycles", group);
    std::vector<TWRhythmicItem*> bols;
    for (std::size_t b = 0; b < kBolsPerSet && made < items; ++b, ++made) {
      TWJoinedStroke* bol = library->newJoinedStroke(RWCString(numbered("Bol", b)), "", bolsFolder, nullptr);
      if (bol == nullptr) throw std::runtime_error("a generated bol was refused");
      bol->strokes(0)->add(std::make_unique<TWAnyStroke>(sounds[b % 4], nullptr, styles[b % 4], 3, 0));
      // Odd bols get a second stroke from the other part, since adding 2 modulo 4 crosses over:
      // bol 1 joins "Ti" with "Ke".
      if (b % 2 == 1)
        bol->strokes(0)->add(std::make_unique<TWAnyStroke>(sounds[(b + 2) % 4], nullptr, styles[(b / 2) % 4], 2, 0));
      bols.push_back(bol);
    }
    TWRhythmicCycle* previous = nullptr;
    for (std::size_t c = 0; c < kCyclesPerSet && made < items; ++c, ++made) {
      TWRhythmicCycle* cycle = library->newRhythmicCycle(RWCString(numbered("Theka", c)), "generated", cyclesFolder,
                                                         LMFraction(1), LMFraction(kBeats), LMFraction(kBeats),
                                                         LMFraction(kBeats));
      if (cycle == nullptr) throw std::runtime_error("a generated cycle was refused");
      int first = 0;
      // Cycles 0, 10, 20 and so on start a new chain and play bols alone.
      if (previous != nullptr && c % kChain != 0) {
        // The first four beats play the first four beats of the cycle before.
        if (cycle->replaceCells(previous, 0, 3, LMFraction(1), LMFraction(4)) == 0)
          throw std::runtime_error("a cycle refused the cycle before it");
        first = 4;
      }
      for (int beat = first; beat < kBeats && !bols.empty(); ++beat) {
        // Counts back from the end, where each beat still to fill has one cell, so the index holds
        // even if the four chained beats became fewer cells: with 13 cells, beat 4 is cell 13 - 12
        // = 1; with 16 it is cell 4.
        const std::size_t cell = cycle->cellCount() - static_cast<std::size_t>(kBeats - beat);
        cycle->replaceCells(bols[(c + static_cast<std::size_t>(beat)) % bols.size()], cell, cell, LMFraction(),
                            LMFraction());
      }
      previous = cycle;
    }
  }

  TWComponentsFile file{RWCString(path), &tabla, library};
  std::ofstream out(path, std::ios::binary);
  writeComponentsFile(file, out);
  // Closing flushes the buffered bytes, so the test after it also catches a failure in the last
  // write, as well as a failed open.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
  return library->ownedItems().size();
}

}  // namespace vela_bench
