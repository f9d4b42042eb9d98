// Reading and writing the bundled Tabla base: what start-up and every save
// of a base cost. The base is the one the build generates.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "settings/preferences.h"
#include "library/components_mgr.h"
#include "library/swar_manager.h"
#include "model/strokes_manager.h"

namespace {

const std::string kTabla = std::string(VELA_BASES_DIR) + "/Tabla.vnb";

void LoadTablaBase(benchmark::State& state) {
  TWPreferences settings;
  TWSwarManager notes;
  for (auto _ : state) {
    TWStrokesManager strokes(&notes);
    TWComponentsMgr bases(settings, notes, strokes);
    if (bases.loadBase(kTabla) == nullptr) {
      state.SkipWithError(bases.lastError().c_str());
      return;
    }
  }
}
BENCHMARK(LoadTablaBase)->Unit(benchmark::kMicrosecond);

}  // namespace
