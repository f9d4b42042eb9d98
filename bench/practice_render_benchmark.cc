// Rendering a four-hour practice part (tabla, harmonium and tanpura, the
// tempo rising every eight cycles) and writing it as a MIDI file: what a
// practice session costs before it starts. Records the event count; the
// time should stay well under a second (events are inserted near the end
// of their lists, never by a scan from the start).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "compose/composition.h"
#include "host/core.h"
#include "library/factory.h"
#include "perform/midi_file.h"
#include "perform/practice_timing.h"
#include "perform/sequencer.h"

namespace {

TWRhythmicItem* item(TWCore& core, const char* base, const char* path) {
  TWInstrument* instrument = core.bases().findBase(base);
  return instrument != nullptr && instrument->library() != nullptr ? instrument->library()->findItem(path) : nullptr;
}

void RenderFourHourPractice(benchmark::State& state) {
  TWCore core;
  core.preferences().setDirectories(std::string(VELA_BASES_DIR) + "/..");
  if (!core.bases().loadAutoLoadBases()) {
    state.SkipWithError("the bundled bases do not load");
    return;
  }
  TWRhythmicItem* teentaal = item(core, "Tabla", "All:Thekas\\Teentaal\\Teentaal");
  TWRhythmicItem* sargam = item(core, "Harmonium", "All:Alankars\\Alankar 1 Sargam");
  TWRhythmicItem* drone = item(core, "Tanpura", "All:Drones\\Even Plucks\\Even Plucks");
  if (teentaal == nullptr || sargam == nullptr || drone == nullptr) {
    state.SkipWithError("the bundled items are missing");
    return;
  }
  const TWCompositionServices& services = core.compositions().compositionServices();
  TWComposition practice(RWCString("Tabla"), teentaal, 1, services);
  practice.adoptTrack(std::make_unique<TWInstrumentTrack>("Harmonium", &practice, sargam, services));
  practice.adoptTrack(std::make_unique<TWInstrumentTrack>("Tanpura", &practice, drone, services));
  practice.track(1)->setChannel(1);
  practice.track(2)->setChannel(2);
  practice.assignAlternateChannels();
  practice.setPracticePart(true);
  practice.setTempo(LMFraction(100));
  practice.setIncreaseBy(1);
  practice.setAvartans(1);  // 8 cycles between increases
  practice.setDuration(durationForPreset(17));  // four hours

  TWRenderOptions options;
  options.preferences = &core.preferences();
  std::size_t events = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const TWRenderedComposition rendered = TWSequencer::render(practice, options);
    const std::vector<std::uint8_t> file = TWMidiFile::bytes(rendered);
    events = rendered.eventCount();
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["events"] = static_cast<double>(events);
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(RenderFourHourPractice)->Unit(benchmark::kMillisecond);

}  // namespace
