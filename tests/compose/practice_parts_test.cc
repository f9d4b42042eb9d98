// The bundled practice parts: the practice listing of their cycles and
// tunes for a tempo, the track's choice of its item, and the bundled part
// that takes the place of a practice part file that is missing or cannot
// be read.
#include "compose/practice_listing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "common/bundled_bases_dir.h"
#include "compose/composition.h"
#include "compose/composition_file.h"
#include "compose/compositions_mgr.h"
#include "compose/instrument_track.h"
#include "host/core.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_sequence.h"
#include "platform/host_messages.h"

namespace fs = std::filesystem;

namespace {

using Load = TWCompositionsMgr::TWPracticePartLoad;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spill(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

fs::path runDir() { return fs::path(VELA_BINARY_DIR) / "run"; }
// The parts as generated: the run folder's copies change whenever a core
// started there (the run demo) shuts down.
fs::path practiceDir() { return fs::path(VELA_BINARY_DIR) / "practice"; }

// The names of a folder list's entries.
std::vector<std::string> names(const std::string& list) {
  std::vector<std::string> found;
  std::size_t start = 0;
  for (std::size_t end = list.find('\xA7'); end != std::string::npos; end = list.find('\xA7', start)) {
    const std::string entry = list.substr(start, end - start);
    found.push_back(entry.substr(0, entry.find('[')));
    start = end + 1;
  }
  return found;
}

bool holds(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

class MessageCatcher {
 public:
  MessageCatcher() {
    HostMessageSinks sinks;
    sinks.broadcastCoreMessage = [this](const std::string& text) { messages.push_back(text); };
    previous_ = installHostMessageSinks(sinks);
  }
  ~MessageCatcher() { installHostMessageSinks(previous_); }
  std::vector<std::string> messages;

 private:
  HostMessageSinks previous_;
};

class PracticeParts : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int n = 1; n <= 3; ++n) bundled[n - 1] = slurp(practiceDir() / TWCompositionsMgr::practicePartFile(n));
    for (const std::string& part : bundled) ASSERT_FALSE(part.empty());
    core.compositions().setBundledPracticeParts([this](std::int64_t n) {
      return n >= 1 && n <= 3 ? std::string_view(bundled[n - 1]) : std::string_view();
    });
  }

  // The names of the tracks of slot `slot` and their arrangements' paths.
  std::vector<std::string> tracks(std::int64_t slot) {
    std::vector<std::string> found;
    const TWComposition* part = core.compositions().composition(slot);
    for (std::size_t i = 0; part != nullptr && i < part->trackCount(); ++i) {
      const TWInstrumentTrack* track = part->track(static_cast<std::int64_t>(i));
      found.push_back(track->name().str() + " " +
                      (track->arrangement() ? track->arrangement()->fullPath().str() : std::string("-")));
    }
    return found;
  }

  std::string bundled[3];
  TWCore core;
};

const std::vector<std::string> kPart1Tracks = {
    "Tabla All:Thekas\\Teentaal\\Teentaal", "Harmonium Yaman:Cycles\\Teentaal\\Yaman Lehra in Teentaal",
    "Tanpura All:Drones\\Pa Sa Sa Sa\\Pa Sa Sa Sa"};

TEST_F(PracticeParts, TheListingOffersTheCyclesOfTheTempoRange) {
  core.preferences().setDirectories(runDir().string());
  ASSERT_TRUE(core.bases().loadAutoLoadBases());
  const TWTempoPresets& presets = core.preferences().tempoPresets;
  TWInstrument* tabla = core.bases().findBase("Tabla");
  TWInstrument* harmonium = core.bases().findBase("Harmonium");
  ASSERT_NE(tabla, nullptr);
  ASSERT_NE(harmonium, nullptr);
  // The vilambit thekas are for levels 0 to 2, the drut ones for 4 to 6,
  // the others for every level; 39 is below preset 1 (level 0).
  const struct {
    int tempo;
    std::vector<std::string> offered, notOffered;
  } cases[] = {
      {100, {"Teentaal", "Jhaptaal", "Rupak", "Keherwa Laggi"}, {"Vilambit Teentaal", "Drut Teentaal"}},
      {39, {"Teentaal", "Vilambit Teentaal", "Vilambit Ektaal"}, {"Drut Teentaal"}},
      {40, {"Vilambit Teentaal"}, {"Drut Ektaal"}},
      {149, {"Teentaal"}, {"Vilambit Teentaal", "Drut Teentaal"}},
      {150, {"Drut Teentaal", "Drut Ektaal", "Teentaal"}, {"Vilambit Ektaal"}},
      {960, {"Drut Teentaal"}, {"Vilambit Teentaal"}},
  };
  for (const auto& c : cases) {
    const auto listed = names(practiceListing(tabla, rhythmicCyclesPath(*tabla), LMFraction(c.tempo), presets));
    for (const std::string& name : c.offered) EXPECT_TRUE(holds(listed, name)) << c.tempo << " " << name;
    for (const std::string& name : c.notOffered) EXPECT_FALSE(holds(listed, name)) << c.tempo << " " << name;
  }
  EXPECT_EQ(names(practiceListing(harmonium, tunesPath("Yaman"), LMFraction(100), presets)),
            (std::vector<std::string>{"Teentaal", "Ektaal", "Jhaptaal", "Rupak"}));
  // What names no folder lists nothing.
  EXPECT_EQ(practiceListing(harmonium, tunesPath("Malkauns"), LMFraction(100), presets), "");
  EXPECT_EQ(practiceListing(tabla, "", LMFraction(100), presets), "");
  EXPECT_EQ(practiceListing(nullptr, "Thekas\\", LMFraction(100), presets), "");
}

TEST_F(PracticeParts, ABundledPartChoosesItsItemsFromItsOwnCopies) {
  // No base is loaded: the part carries what it plays.
  std::istringstream in(bundled[0]);
  TWCompositionReadResult read = readComposition(in, core.compositions().compositionServices());
  ASSERT_NE(read.composition, nullptr) << read.error;
  TWComposition& part = *read.composition;
  const TWTempoPresets& presets = core.preferences().tempoPresets;
  EXPECT_EQ(part.tempoIndex(), 3);
  EXPECT_EQ(part.tempo(), LMFraction(100));
  EXPECT_TRUE(holds(names(practiceRhythmicCycles(part, presets)), "Teentaal"));
  EXPECT_TRUE(holds(names(practiceTunes(part, "Yaman", presets)), "Teentaal"));
  EXPECT_TRUE(holds(names(practiceTunes(part, "Kirwani", presets)), "Rupak"));

  TWInstrumentTrack& rhythm = *part.track(0);
  rhythm.selectPracticeFolder("Thekas\\Jhaptaal\\", LMFraction(100));
  ASSERT_NE(rhythm.arrangement(), nullptr);
  EXPECT_EQ(rhythm.arrangement()->fullPath(), "All:Thekas\\Jhaptaal\\Jhaptaal");
  EXPECT_EQ(rhythm.arrangementFolder()->path(), "All:Thekas\\Jhaptaal\\");
  EXPECT_EQ(part.cycleBeats(), LMFraction(10));
  // The drone keeps its own time: the cycle stays the rhythm's.
  TWInstrumentTrack& drone = *part.track(2);
  drone.selectPracticeFolder("Drones\\Five Strings\\", LMFraction(100));
  ASSERT_NE(drone.arrangement(), nullptr);
  EXPECT_EQ(part.cycleBeats(), LMFraction(10));
  // A folder with no practice cycle for the tempo, a tempo of 0, a path of
  // no folder: no arrangement.
  rhythm.selectPracticeFolder("Thekas\\Drut Teentaal\\", LMFraction(100));
  EXPECT_NE(rhythm.arrangementFolder(), nullptr);
  EXPECT_EQ(rhythm.arrangement(), nullptr);
  rhythm.selectPracticeFolder("Thekas\\Teentaal\\", LMFraction(0));
  EXPECT_EQ(rhythm.arrangement(), nullptr);
  rhythm.selectPracticeFolder("Thekas\\Nowhere\\", LMFraction(100));
  EXPECT_EQ(rhythm.arrangementFolder(), nullptr);
  EXPECT_EQ(rhythm.arrangement(), nullptr);
  rhythm.selectPracticeFolder("", LMFraction(100));
  EXPECT_EQ(rhythm.arrangementFolder(), nullptr);
}

// A track whose instrument changes gets the base's instrument by name; a copy
// without the library would list nothing and choose nothing.
TEST_F(PracticeParts, AReplacedTrackListsAndChoosesFromItsOwnCopyOfTheBase) {
  core.preferences().setDirectories(runDir().string());
  ASSERT_TRUE(core.bases().loadAutoLoadBases());
  std::istringstream in(bundled[0]);
  TWCompositionReadResult read = readComposition(in, core.compositions().compositionServices());
  ASSERT_NE(read.composition, nullptr) << read.error;
  TWComposition& part = *read.composition;
  const TWTempoPresets& presets = core.preferences().tempoPresets;
  TWInstrument* tabla = core.bases().findBase("Tabla");
  ASSERT_NE(tabla, nullptr);

  TWInstrumentTrack* rhythm = part.replaceTrack(0, "Tabla");
  TWInstrumentTrack* melody = part.replaceTrack(1, "Harmonium");
  ASSERT_NE(rhythm, nullptr);
  ASSERT_NE(melody, nullptr);
  EXPECT_EQ(rhythm->arrangement(), nullptr);
  EXPECT_TRUE(rhythm->ownsInstrument());
  ASSERT_NE(rhythm->instrument()->library(), nullptr);
  EXPECT_NE(rhythm->instrument()->library(), tabla->library());
  EXPECT_EQ(rhythm->instrument()->library()->owner(), rhythm->instrument());
  EXPECT_EQ(rhythm->instrument()->tradition(), tabla->tradition());
  EXPECT_TRUE(holds(names(practiceRhythmicCycles(part, presets)), "Jhaptaal"));
  EXPECT_EQ(names(practiceTunes(part, "Yaman", presets)),
            (std::vector<std::string>{"Teentaal", "Ektaal", "Jhaptaal", "Rupak"}));

  rhythm->selectPracticeFolder("Thekas\\Jhaptaal\\", part.tempo());
  ASSERT_NE(rhythm->arrangement(), nullptr);
  EXPECT_EQ(rhythm->arrangement()->fullPath(), "All:Thekas\\Jhaptaal\\Jhaptaal");
  EXPECT_EQ(rhythm->arrangement()->library(), rhythm->instrument()->library());
  EXPECT_EQ(part.cycleBeats(), LMFraction(10));
  // What the practice part does to its cycle stays out of the loaded base.
  TWFolder* baseFolder = tabla->library()->findFolder("All:Thekas\\Jhaptaal\\");
  ASSERT_NE(baseFolder, nullptr);
  TWRhythmicSequence* baseCycle = practiceCycleIn(baseFolder, 3);
  ASSERT_NE(baseCycle, nullptr);
  const LMFraction baseTempo = baseCycle->tempo();
  rhythm->arrangement()->setTempo(baseTempo + LMFraction(7));
  EXPECT_EQ(baseCycle->tempo(), baseTempo);

  // Saved and read back without the bases, the part chooses the same.
  std::istringstream again(compositionBytes(part));
  TWCompositionReadResult reread = readComposition(again, core.compositions().compositionServices());
  ASSERT_NE(reread.composition, nullptr) << reread.error;
  ASSERT_NE(reread.composition->track(0)->arrangement(), nullptr);
  EXPECT_EQ(reread.composition->track(0)->arrangement()->fullPath(), "All:Thekas\\Jhaptaal\\Jhaptaal");

  // A name no base has keeps an empty track that lists nothing.
  TWInstrumentTrack* none = part.replaceTrack(0, "Nowhere");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->instrument(), nullptr);
  EXPECT_EQ(practiceRhythmicCycles(part, presets), "");
}

TEST_F(PracticeParts, AMissingOrUnreadableFileGivesTheBundledPart) {
  vela_test::BundledBasesDir dir("practice-fallback", {});
  const fs::path file = dir.dir / "Part1.vnp";
  std::string newer = bundled[0];
  newer.replace(newer.find("VN309"), 5, "VN399");
  const struct {
    const char* what;
    const char* bytes;  // null: no file
    std::string contents;
  } cases[] = {
      {"missing", nullptr, ""},
      {"damaged", "", "not a practice part at all"},
      {"truncated", "", bundled[0].substr(0, bundled[0].size() / 2)},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    fs::remove(file);
    if (c.bytes != nullptr) spill(file, c.contents);
    EXPECT_EQ(core.compositions().loadPracticePart(1, dir.dir.string()), Load::bundled) << c.what;
    const TWComposition* part = core.compositions().composition(1);
    ASSERT_NE(part, nullptr) << c.what;
    EXPECT_TRUE(part->practicePart()) << c.what;
    EXPECT_EQ(part->path(), file.string()) << c.what;
    EXPECT_EQ(tracks(1), kPart1Tracks) << c.what;
    // Shut-down writes it over the file, as it was bundled.
    ASSERT_TRUE(core.compositions().savePracticeParts()) << core.compositions().lastCompositionError();
    EXPECT_EQ(slurp(file), bundled[0]) << c.what;
  }

  // A newer program's file is kept: the bundled part has no path.
  MessageCatcher catcher;
  spill(file, newer);
  EXPECT_EQ(core.compositions().loadPracticePart(1, dir.dir.string()), Load::bundled);
  EXPECT_EQ(core.compositions().composition(1)->path(), "");
  EXPECT_EQ(tracks(1), kPart1Tracks);
  ASSERT_TRUE(core.compositions().savePracticeParts());
  EXPECT_EQ(slurp(file), newer);
  EXPECT_EQ(catcher.messages.size(), 1u);  // the reader's upgrade message

  // A file read is the file's; without bundled parts the slot keeps what
  // it held.
  spill(file, bundled[1]);
  EXPECT_EQ(core.compositions().loadPracticePart(1, dir.dir.string()), Load::read);
  EXPECT_EQ(tracks(1)[0], "Tabla All:Thekas\\Jhaptaal\\Jhaptaal");
  core.compositions().setBundledPracticeParts({});
  fs::remove(file);
  EXPECT_EQ(core.compositions().loadPracticePart(1, dir.dir.string()), Load::standIn);
  EXPECT_EQ(tracks(1)[0], "Tabla All:Thekas\\Jhaptaal\\Jhaptaal");
}

TEST_F(PracticeParts, StartUpInAnEmptyDirectoryGivesTheThreePartsAndOneMessage) {
  vela_test::BundledBasesDir dir("practice-start", {});
  fs::remove_all(dir.dir / "Bases");  // not even a base
  const fs::path before = fs::current_path();
  fs::current_path(dir.dir);  // practice parts are read from the working directory
  MessageCatcher catcher;
  core.start(0, dir.dir.string());
  fs::current_path(before);
  EXPECT_EQ(catcher.messages,
            (std::vector<std::string>{"Part1.vnp, Part2.vnp and Part3.vnp were missing or could not be read; the "
                                      "practice parts bundled with VelaNudra take their place."}));
  EXPECT_EQ(tracks(1), kPart1Tracks);
  for (std::int64_t slot = 1; slot <= 3; ++slot) {
    const std::vector<std::string> held = tracks(slot);
    ASSERT_EQ(held.size(), 3u) << slot;
    EXPECT_EQ(held[0].rfind("Tabla All:Thekas\\", 0), 0u) << held[0];
    EXPECT_EQ(held[1].rfind("Harmonium ", 0), 0u) << held[1];
    EXPECT_EQ(held[2].rfind("Tanpura All:Drones\\", 0), 0u) << held[2];
    EXPECT_TRUE(core.compositions().isCompletePracticePart(slot));
  }
  // The same parts as a start-up that reads the generated files (which, like
  // any start-up, lays their views out and so stores the views' scale).
  vela_test::BundledBasesDir withFiles("practice-start-files", {});
  for (int n = 1; n <= 3; ++n) spill(withFiles.dir / TWCompositionsMgr::practicePartFile(n), bundled[n - 1]);
  TWCore fromFiles;
  fs::current_path(withFiles.dir);
  fromFiles.start(0, withFiles.dir.string());
  fs::current_path(before);
  for (std::int64_t slot = 1; slot <= 3; ++slot) {
    const std::string read = compositionBytes(*fromFiles.compositions().composition(slot));
    EXPECT_TRUE(compositionBytes(*core.compositions().composition(slot)) == read) << slot;
  }
}

TEST(PracticePartsMessage, NamesEachPartOnce) {
  EXPECT_EQ(TWCompositionsMgr::bundledPracticePartsMessage({}), "");
  EXPECT_EQ(TWCompositionsMgr::bundledPracticePartsMessage({2}),
            "Part2.vnp was missing or could not be read; the practice part bundled with VelaNudra takes its place.");
  EXPECT_EQ(TWCompositionsMgr::bundledPracticePartsMessage({1, 3}),
            "Part1.vnp and Part3.vnp were missing or could not be read; the practice parts bundled with VelaNudra "
            "take their place.");
}

}  // namespace
