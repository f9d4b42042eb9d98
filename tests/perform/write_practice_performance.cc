// Plays the bundled practice part 1 as a learner would, with its timing set
// to tempo preset 3 (100), an increase of 5 and one avartan: the three
// practice tracks are started through the playback manager (offline sink),
// which renders the performance to "Default.mid" in the directory given,
// for read_practice_tempo.py to read with a MIDI reader we did not write.
#include <filesystem>
#include <iostream>
#include <string>

#include "compose/composition.h"
#include "host/class_registry.h"
#include "host/core.h"

namespace fs = std::filesystem;

namespace {

int perform(const fs::path& dir) {
  const fs::path run = fs::path(VELA_BINARY_DIR) / "run";
  TWCore core;
  if (!core.compositions().loadComposition((run / "Part1.vnp").string(), 1)) {
    std::cerr << "Part1.vnp: " << core.compositions().lastCompositionError() << "\n";
    return 1;
  }
  core.practiceTiming().setTempo(1, 3);
  core.practiceTiming().setIncreaseBy(1, 5);
  core.practiceTiming().setAvartans(1, 1);
  const TWComposition* part = core.compositions().composition(1);
  if (part->cycleBeats() != LMFraction(16) || part->tempo() != LMFraction(100)) {
    std::cerr << "Part1.vnp is not a 16-beat cycle at 100\n";
    return 1;
  }
  core.playback().setFiles((dir / "Default.mid").string(), (run / "DLS").string() + "/");
  core.playback().setSinkKind(CVelaSinkKind::offline);
  for (int track = 0; track < 3; ++track) {
    if (!core.playback().playPracticeTrack(1, track)) {
      std::cerr << "practice track " << track << " does not play\n";
      return 1;
    }
  }
  for (int track = 0; track < 3; ++track) core.playback().stopPracticeTrack(1, track);
  core.playback().release();
  return fs::exists(dir / "Default.mid") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_practice_performance <directory>\n";
    return 2;
  }
  fs::create_directories(argv[1]);
  registerPersistentClasses();
  int status = perform(argv[1]);
  unregisterPersistentClasses();
  return status;
}
