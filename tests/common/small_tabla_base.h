// A small tabla base written as a component file: the bols Dha (Na and Ge)
// and Ta (Na) and a silent default item "Silence" in the root "All". The
// composition tests arrange it; the golden files keep its bytes.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "library/components_file.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/any_stroke.h"
#include "model/joined_stroke.h"
#include "model/multi_stroke.h"
#include "platform/rw_stream.h"

namespace vela_test {

inline void writeSmallTablaBase(const std::string& path) {
  TWRhythmicInstrument tabla("Tabla");
  TWInstrumentSound* na = tabla.partAt(0)->addSound("Na", nullptr, nullptr, 60);
  TWInstrumentSound* ge = tabla.partAt(1)->addSound("Ge", nullptr, nullptr, 40);
  TWFactory* library = tabla.setLibrary(std::make_unique<TWFactory>());
  library->container().setLegacyLayout(false);
  TWRootFolder* all = library->addRootFolder("All");
  all->setDefaultItem(library->newJoinedStroke("Silence", "", all, nullptr));
  TWJoinedStroke* dha = library->newJoinedStroke("Dha", "", all, nullptr);
  dha->strokes(0)->add(std::make_unique<TWAnyStroke>(na, nullptr, "open", 3, 0));
  dha->strokes(0)->add(std::make_unique<TWAnyStroke>(ge, nullptr, "open", 3, 0));
  TWJoinedStroke* ta = library->newJoinedStroke("Ta", "", all, nullptr);
  ta->strokes(0)->add(std::make_unique<TWAnyStroke>(na, nullptr, "open", 3, 0));
  TWComponentsFile file{RWCString(path), &tabla, library};
  std::ofstream out(path, std::ios::binary);
  RWpostream stream(out);
  stream << static_cast<const RWCollectable*>(&file);
}

}  // namespace vela_test
