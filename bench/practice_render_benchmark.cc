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
#include "rows/bundled_practice.h"

namespace {

void RenderFourHourPractice(benchmark::State& state) {
  TWCore core;
  std::string missing;
  const std::unique_ptr<TWComposition> part = vela_bench::bundledPractice(core, missing);
  if (part == nullptr) {
    state.SkipWithError(missing.c_str());
    return;
  }
  TWComposition& practice = *part;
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
