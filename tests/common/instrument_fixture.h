// Small instruments with a library, as the stroke and item tests need them.
#pragma once

#include <memory>

#include "library/factory.h"
#include "library/swar_manager.h"
#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"

namespace vela_test {

// A tabla with the sounds Na and Tin (right hand) and Ge (left hand), and a
// main library with one root "All".
struct Tabla {
  TWRhythmicInstrument instrument{"Tabla"};
  TWFactory* library = nullptr;
  TWInstrumentSound* na = nullptr;
  TWInstrumentSound* tin = nullptr;
  TWInstrumentSound* ge = nullptr;

  Tabla() {
    library = instrument.setLibrary(std::make_unique<TWFactory>(&instrument));
    library->container().setLegacyLayout(false);
    library->addRootFolder("All");
    na = instrument.findPart("Right Hand")->addSound("Na", nullptr, nullptr, 42);
    tin = instrument.findPart("Right Hand")->addSound("Tin", nullptr, nullptr, 43);
    ge = instrument.findPart("Left Hand")->addSound("Ge", nullptr, nullptr, 36);
  }
};

// A sitar whose main part has a sound "Main" over keys 48 to 84, with a main
// library with one root "Raag".
struct Sitar {
  TWStringsInstrument instrument{"Sitar"};
  TWFactory* library = nullptr;
  TWInstrumentSound* main = nullptr;

  explicit Sitar(TWSwarManager& notes) {
    library = instrument.setLibrary(std::make_unique<TWFactory>(&instrument));
    library->container().setLegacyLayout(false);
    library->addRootFolder("Raag");
    main = instrument.mainPart()->addSound("Main", notes.noteAtKey(48), notes.noteAtKey(84), 0);
  }
};

}  // namespace vela_test
