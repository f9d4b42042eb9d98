// Row "practice render": a four-hour practice part (tabla, harmonium and
// tanpura over the bundled bases, the tempo rising every eight cycles)
// rendered to MIDI events and written as a MIDI file, as the playback
// manager does when the part is played, against writing the same bytes
// plainly.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compose/composition.h"
#include "host/core.h"
#include "library/factory.h"
#include "perform/midi_file.h"
#include "perform/playback_mgr.h"
#include "perform/practice_timing.h"
#include "perform/sequencer.h"
#include "bundled_practice.h"
#include "plain_file.h"
#include "row.h"

namespace {

constexpr int kRuns = 5;

}  // namespace

int main() {
  using namespace vela_bench;
  TWCore core;
  std::string missing;
  const std::unique_ptr<TWComposition> part = bundledPractice(core, missing);
  check(part != nullptr, missing);
  TWComposition& practice = *part;
  practice.setIncreaseBy(1);
  practice.setAvartans(1);  // 8 cycles between increases
  practice.setDuration(durationForPreset(17));  // four hours

  char folderTemplate[] = "/tmp/vela-bench-render-XXXXXX";
  check(::mkdtemp(folderTemplate) != nullptr, "cannot make a temporary folder");
  const std::string folder = folderTemplate;
  const std::string path = folder + "/Practice.mid";
  const std::string plainPath = folder + "/plain.bin";

  // The render as playing the part asks for it, notes listed: the file
  // written must hold the same bytes.
  TWRenderOptions options;
  options.preferences = &core.preferences();
  std::size_t events = 0;
  std::vector<std::uint8_t> bytes;
  {
    const TWRenderedComposition rendered = TWSequencer::render(practice, options);
    events = rendered.eventCount();
    bytes = TWMidiFile::bytes(rendered);
  }
  // What playing a practice track writes for the player.
  TWPlaybackMgr& playback = core.playback();
  playback.setMidiExport(false);
  playback.setCompositionPlay(false);
  const Pair render = timePair(
      kRuns,
      [&] { check(playback.writeMidiFile(&practice, path), "the MIDI file is not written"); },
      [&] { writePlain(plainPath, bytes.data(), bytes.size()); });
  const std::string written = readPlain(path);
  check(written.size() == bytes.size() && std::memcmp(written.data(), bytes.data(), bytes.size()) == 0,
        "the MIDI file written differs from the bytes rendered");
  // Four hours at 100 bpm and more: tens of thousands of beats, each striking.
  check(events > 100000, "only " + std::to_string(events) + " events for four hours");
  printRow("practice render", 3, "render+write", render.ours, "write", render.peer,
           std::to_string(events) + " events, " + std::to_string(bytes.size()) + " bytes");
  std::filesystem::remove_all(folder);
  return 0;
}
