// Rows "wave render" and "wave realtime": a five-minute practice part (tabla,
// harmonium and tanpura over the bundled bases) rendered as a MIDI file and
// turned into a wave file offline by our converter MIDIToWave, against
// Debian's fluidsynth command rendering the same file with the same banks as
// fast as it can (-F); and our converter's speed as a multiple of real time.
// Both programs are whole processes, started alternately with an argument
// vector.
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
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
#include "perform/wave_export.h"
#include "platform/process.h"
#include "bundled_practice.h"
#include "row.h"

namespace {

constexpr int kRuns = 3;
constexpr double kMusicSeconds = 300;
constexpr int kWaveHeaderBytes = 44;
// Either program must finish five minutes of music far sooner than this.
constexpr auto kLimit = std::chrono::minutes(2);

std::int64_t fileSize(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? std::int64_t(status.st_size) : -1;
}

}  // namespace

int main() {
  using namespace vela_bench;
  TWCore core;
  std::string missing;
  const std::unique_ptr<TWComposition> part = bundledPractice(core, missing);
  check(part != nullptr, missing);
  TWComposition& practice = *part;
  practice.setDuration(durationForPreset(0));  // five minutes

  char folderTemplate[] = "/tmp/vela-bench-wave-XXXXXX";
  check(::mkdtemp(folderTemplate) != nullptr, "cannot make a temporary folder");
  const std::string folder = folderTemplate;
  const std::string midi = folder + "/Practice.mid";
  const std::string ourWave = folder + "/ours.wav";
  const std::string peerWave = folder + "/peer.wav";

  TWRenderOptions options;
  options.preferences = &core.preferences();
  std::size_t events = 0;
  {
    const TWRenderedComposition rendered = TWSequencer::render(practice, options);
    events = rendered.eventCount();
    std::string error;
    check(TWMidiFile::write(midi, rendered, &error), "the MIDI file is not written: " + error);
  }
  const std::vector<std::string> banks = TWWaveExporter::bankList(core.playback().soundBanks(practice));
  check(banks.size() == 3, "the part names " + std::to_string(banks.size()) + " banks, not 3");
  // The converter's /n is a minimum; 0 lets the music alone decide the length.
  const std::vector<std::string> ours = TWWaveExporter::converterArguments(midi, ourWave, VELA_DLS_DIR, banks, 0);
  std::vector<std::string> peer = {"-ni", "-F", peerWave, "-r", "44100"};
  for (const std::string& bank : banks) peer.push_back(std::string(VELA_DLS_DIR) + "/" + bank);
  peer.push_back(midi);

  bool oursDone = true;
  bool peerDone = true;
  const Pair wave = timePair(
      kRuns,
      [&] {
        std::filesystem::remove(ourWave);
        oursDone = oursDone && runProcess(VELA_CONVERTER, ours, folder, kLimit).succeeded();
      },
      [&] {
        std::filesystem::remove(peerWave);
        peerDone = peerDone && runProcess(VELA_FLUIDSYNTH, peer, folder, kLimit).succeeded();
      });
  check(oursDone, "MIDIToWave failed");
  check(peerDone, "fluidsynth failed");
  // Both write 16-bit stereo: the whole part and its release, and not wildly
  // more (the tails differ: ours stops at silence, fluidsynth at its own end).
  const std::int64_t ourFrames = (fileSize(ourWave) - kWaveHeaderBytes) / TWWaveExporter::kBytesPerFrame;
  const std::int64_t peerFrames = (fileSize(peerWave) - kWaveHeaderBytes) / TWWaveExporter::kBytesPerFrame;
  const auto musicFrames = std::int64_t(kMusicSeconds * TWWaveExporter::kSampleRate);
  check(ourFrames >= musicFrames && ourFrames < musicFrames * 11 / 10,
        "MIDIToWave wrote " + std::to_string(ourFrames) + " frames for five minutes");
  check(peerFrames >= musicFrames && peerFrames < musicFrames * 11 / 10,
        "fluidsynth wrote " + std::to_string(peerFrames) + " frames for five minutes");
  const std::string work = std::to_string(events) + " events, " + std::to_string(ourFrames) + " / " +
                           std::to_string(peerFrames) + " frames";
  printRow("wave render", 1, "MIDIToWave", wave.ours, "fluidsynth -F", wave.peer, work);
  // The music's time over our render time: how many times real time.
  printRow("wave realtime", 0, "music", double(ourFrames) / TWWaveExporter::kSampleRate, "MIDIToWave",
           wave.ours, std::to_string(ourFrames) + " frames");
  std::filesystem::remove_all(folder);
  return 0;
}
