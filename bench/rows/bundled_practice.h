// The practice part the render measurements play: Teentaal on tabla, the
// first sargam alankar on harmonium and an even-plucked drone, at tempo 100,
// over the bundled bases. The caller sets its playing time and tempo rise.
#pragma once

#include <memory>
#include <string>

#include "compose/composition.h"
#include "compose/instrument_track.h"
#include "host/core.h"
#include "instruments/instrument.h"
#include "library/factory.h"
#include "model/fraction.h"

namespace vela_bench {

// Loads the bundled bases into `core` and builds the part; null with the
// reason in `error` when the bases or their items are missing.
inline std::unique_ptr<TWComposition> bundledPractice(TWCore& core, std::string& error) {
  core.preferences().setDirectories(std::string(VELA_BASES_DIR) + "/..");
  if (!core.bases().loadAutoLoadBases()) {
    error = "the bundled bases do not load";
    return nullptr;
  }
  auto item = [&core](const char* base, const char* path) -> TWRhythmicItem* {
    TWInstrument* instrument = core.bases().findBase(base);
    return instrument != nullptr && instrument->library() != nullptr ? instrument->library()->findItem(path)
                                                                      : nullptr;
  };
  TWRhythmicItem* teentaal = item("Tabla", "All:Thekas\\Teentaal\\Teentaal");
  TWRhythmicItem* sargam = item("Harmonium", "All:Alankars\\Alankar 1 Sargam");
  TWRhythmicItem* drone = item("Tanpura", "All:Drones\\Even Plucks\\Even Plucks");
  if (teentaal == nullptr || sargam == nullptr || drone == nullptr) {
    error = "the bundled items are missing";
    return nullptr;
  }
  const TWCompositionServices& services = core.compositions().compositionServices();
  auto practice = std::make_unique<TWComposition>(RWCString("Tabla"), teentaal, 1, services);
  practice->adoptTrack(std::make_unique<TWInstrumentTrack>("Harmonium", practice.get(), sargam, services));
  practice->adoptTrack(std::make_unique<TWInstrumentTrack>("Tanpura", practice.get(), drone, services));
  practice->track(1)->setChannel(1);
  practice->track(2)->setChannel(2);
  practice->assignAlternateChannels();
  practice->setPracticePart(true);
  practice->setTempo(LMFraction(100));
  return practice;
}

}  // namespace vela_bench
