// The bases the build generates from data/bases/ (tools/make_bases): they
// load as the core loads them at start-up, hold what a learner needs, and
// let a theka be typed into a new cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/preferences.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/swar_manager.h"
#include "model/any_stroke.h"
#include "model/bar.h"
#include "model/joined_stroke.h"
#include "model/melodic_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/strokes_manager.h"
#include "perform/instrument.h"
#include "perform/instrument_part.h"
#include "perform/instrument_sound.h"

namespace {

class BundledBasesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.setDirectories(std::string(VELA_BINARY_DIR) + "/run");
    ASSERT_TRUE(std::filesystem::is_directory(settings.basesDirectory.str())) << settings.basesDirectory.str();
    // The default auto-load list names the three bundled files.
    ASSERT_TRUE(mgr.loadAutoLoadBases());
  }

  // The items cell by cell of the cycle at `path` of the Tabla base.
  std::vector<std::string> cells(const char* path) {
    auto* cycle = dynamic_cast<TWRhythmicCycle*>(tabla()->library()->findItem(path));
    std::vector<std::string> names;
    if (cycle == nullptr) return names;
    for (std::size_t i = 0; i < cycle->cellCount(); ++i)
      names.push_back(cycle->cell(i)->item() != nullptr ? cycle->cell(i)->item()->itemName().str() : "?");
    return names;
  }
  TWInstrument* tabla() { return mgr.findBase("Tabla"); }

  TWPreferences settings;
  TWSwarManager notes;
  TWStrokesManager strokes{&notes};
  TWComponentsMgr mgr{settings, notes, strokes};
};

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

TEST_F(BundledBasesTest, TheThreeBasesLoadAtStartUp) {
  ASSERT_EQ(mgr.baseCount(), 3u);
  const std::string sep(kNamesSeparator);
  EXPECT_EQ(mgr.listBases(TWBaseKind::rhythmic, false), "Tabla" + sep);
  EXPECT_EQ(mgr.listBases(TWBaseKind::melodic, false), "Harmonium" + sep);
  EXPECT_EQ(mgr.listBases(TWBaseKind::drone, false), "Tanpura" + sep);
  ASSERT_NE(mgr.findBase("Harmonium"), nullptr);
  EXPECT_EQ(mgr.findBase("Harmonium")->name(), "General");
}

TEST_F(BundledBasesTest, TablaHandsSoundsAndBols) {
  TWInstrument* base = tabla();
  ASSERT_NE(base, nullptr);
  ASSERT_TRUE(base->isRhythmic());
  struct Sound {
    const char* part;
    const char* name;
    int key;
  } sounds[] = {{"Right Hand", "Na", 60}, {"Right Hand", "Tin", 62}, {"Right Hand", "Di", 69},
                {"Left Hand", "Ge", 36},  {"Left Hand", "Ka", 38},   {"Left Hand", "Kat", 40}};
  for (const Sound& s : sounds) {
    TWInstrumentPart* part = base->findPart(s.part);
    ASSERT_NE(part, nullptr) << s.part;
    TWInstrumentSound* sound = part->findSound(s.name);
    ASSERT_NE(sound, nullptr) << s.name;
    EXPECT_EQ(sound->key(), s.key) << s.name;
  }
  struct Bol {
    const char* name;
    std::vector<std::string> sounds;
  } bols[] = {{"Dha", {"Na", "Ge"}}, {"Dhin", {"Tin", "Ge"}}, {"Dhi", {"Ti", "Ge"}},
              {"Ki", {"Ka"}},        {"Tu", {"Tun"}},         {"-", {}}};
  for (const Bol& b : bols) {
    auto* bol = dynamic_cast<TWJoinedStroke*>(base->library()->findItem(std::string("All:") + b.name));
    ASSERT_NE(bol, nullptr) << b.name;
    std::vector<std::string> struck;
    for (std::size_t i = 0; i < bol->strokeSet().entries(); ++i)
      struck.push_back(bol->strokeSet().at(i)->sound()->name().str());
    EXPECT_EQ(struck, b.sounds) << b.name;
  }
  EXPECT_EQ(base->library()->firstRootFolder()->defaultItem(), base->library()->findItem("All:-"));
}

TEST_F(BundledBasesTest, ThekasHaveTheirBolsSamAndVibhags) {
  struct Tala {
    const char* path;
    int beats;
    const char* bols;
    std::vector<std::pair<int, bool>> marks;  // beat, khali
  } talas[] = {
      {"All:Thekas\\Teentaal\\Teentaal", 16, "Dha Dhin Dhin Dha Dha Dhin Dhin Dha Dha Tin Tin Ta Ta Dhin Dhin Dha",
       {{1, false}, {5, false}, {9, true}, {13, false}}},
      {"All:Thekas\\Ektaal\\Ektaal", 12, "Dhin Dhin Dha Ge Ti Ra Ki Te Tu Na Kat Ta Dha Ge Ti Ra Ki Te Dhin Na",
       {{1, false}, {3, true}, {5, false}, {7, true}, {9, false}, {11, false}}},
      {"All:Thekas\\Jhaptaal\\Jhaptaal", 10, "Dhi Na Dhi Dhi Na Ti Na Dhi Dhi Na",
       {{1, false}, {3, false}, {6, true}, {8, false}}},
      {"All:Thekas\\Rupak\\Rupak", 7, "Ti Ti Na Dhi Na Dhi Na", {{1, true}, {4, false}, {6, false}}},
      {"All:Thekas\\Keherwa\\Keherwa", 8, "Dha Ge Na Ti Na Ka Dhi Na", {{1, false}, {5, true}}},
      {"All:Thekas\\Dadra\\Dadra", 6, "Dha Dhin Na Dha Tin Na", {{1, false}, {4, true}}},
      {"All:Thekas\\Jhoomra\\Jhoomra", 14,
       "Dhin - Dha Ti Ra Ki Te Dhin Dhin Dha Ge Ti Ra Ki Te Tin - Ta Ti Ra Ki Te Dhin Dhin Dha Ge Ti Ra Ki Te",
       {{1, false}, {4, false}, {8, true}, {11, false}}},
      {"All:Thekas\\Deepchandi\\Deepchandi", 14, "Dha Dhin - Dha Dha Tin - Ta Tin - Dha Dha Dhin -",
       {{1, false}, {4, false}, {8, true}, {11, false}}},
      {"All:Thekas\\Dhamar\\Dhamar", 14, "Ka Dhi Te Dhi Te Dha - Ga Ti Te Ti Te Ta -",
       {{1, false}, {6, false}, {8, true}, {11, false}}},
      {"All:Thekas\\Chautaal\\Chautaal", 12, "Dha Dha Din Ta Ki Te Dha Din Ta Ti Te Ka Ta Ga Di Ga Na",
       {{1, false}, {3, true}, {5, false}, {7, true}, {9, false}, {11, false}}},
  };
  for (const Tala& t : talas) {
    SCOPED_TRACE(t.path);
    auto* cycle = dynamic_cast<TWRhythmicCycle*>(tabla()->library()->findItem(t.path));
    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(cycle->length(), LMFraction(t.beats));
    EXPECT_EQ(cycle->sam(), LMFraction(1));
    EXPECT_EQ(cycle->sumWidths(), LMFraction(1));
    EXPECT_EQ(cells(t.path), split(t.bols));
    EXPECT_EQ(cycle->attribute(TWSequenceAttribute::style), "Practice Cycle");
    std::vector<std::pair<int, bool>> marks;
    for (RWCollectable* member : cycle->bars()) {
      auto* bar = static_cast<TWBar*>(member);
      marks.emplace_back(bar->beat().integerPart(), bar->isKhali());
    }
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, t.marks);
  }
  // A beat of two bols is two half-beat cells.
  auto* ektaal = dynamic_cast<TWRhythmicCycle*>(tabla()->library()->findItem("All:Thekas\\Ektaal\\Ektaal"));
  EXPECT_EQ(ektaal->cell(2)->width(), LMFraction(1, 24));
  EXPECT_EQ(ektaal->cell(4)->width(), LMFraction(1, 48));
}

// What a learner does: a new cycle, and the theka typed cell by cell.
TEST_F(BundledBasesTest, ALearnerCanTypeATheka) {
  TWFactory* library = tabla()->library();
  TWFolder* thekas = library->findFolder("All:Thekas\\");
  ASSERT_NE(thekas, nullptr);
  TWRhythmicCycle* mine =
      library->newRhythmicCycle("Mine", "", thekas, LMFraction(1), LMFraction(8), LMFraction(8), LMFraction(8));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->cell(0)->item(), library->findItem("All:-"));
  std::size_t cell = 0;
  for (const char* beat : {"Dha", "Ge", "Na", "Ti", "Na", "Ka", "Dhi", "Na"}) cell += mine->setCellsFromText(beat, cell, cell);
  EXPECT_EQ(cells("All:Thekas\\Mine"), split("Dha Ge Na Ti Na Ka Dhi Na"));
  EXPECT_EQ(mine->setCellsFromText("Ti Ra Ki Te", 3, 3), 4u);
  EXPECT_EQ(mine->cellCount(), 11u);
}

TEST_F(BundledBasesTest, TanpuraStringsAndDronePatterns) {
  TWInstrument* tanpura = mgr.findBase("Tanpura");
  ASSERT_NE(tanpura, nullptr);
  ASSERT_TRUE(tanpura->isDrone());
  TWInstrumentPart* strings = tanpura->mainPart();
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->soundCount(), 5u);
  TWFactory* library = tanpura->library();
  for (int n = 0; n < 4; ++n) {
    auto* pattern = dynamic_cast<TWRhythmicCycle*>(library->findItem("All:Drones\\Sequence " + std::to_string(n)));
    ASSERT_NE(pattern, nullptr) << n;
    EXPECT_EQ(pattern->cell(0)->item(), library->findItem("All:p"));
  }
  // The first string is chosen by typing a note label into the first cell;
  // every pattern ends with the low Sa, sounding at key 48 for Sa at C.
  auto* low = dynamic_cast<TWMelodicStroke*>(library->findItem("All:Kharaj"));
  ASSERT_NE(low, nullptr);
  TWAnyStroke* pluck = low->strokeSet().first();
  ASSERT_NE(pluck, nullptr);
  EXPECT_EQ(pluck->sound()->keyFor(pluck->note(), 0, nullptr), 48);
  auto* pa = dynamic_cast<TWMelodicStroke*>(library->findItem("All:p"));
  ASSERT_NE(pa, nullptr);
  EXPECT_EQ(pa->strokeSet().first()->sound()->keyFor(pa->strokeSet().first()->note(), 2, nullptr), 57);
}

TEST_F(BundledBasesTest, HarmoniumPlaysThreeOctaves) {
  TWInstrument* harmonium = mgr.findBase("Harmonium");
  ASSERT_NE(harmonium, nullptr);
  TWFactory* library = harmonium->library();
  struct Note {
    const char* name;
    int key;
  } keys[] = {{".s", 48}, {"s", 60}, {"r-", 61}, {"m+", 66}, {"s.", 72}, {"n.", 83}};
  for (const Note& n : keys) {
    auto* note = dynamic_cast<TWMelodicStroke*>(library->findItem(std::string("All:") + n.name));
    ASSERT_NE(note, nullptr) << n.name;
    TWAnyStroke* stroke = note->strokeSet().first();
    EXPECT_EQ(stroke->note()->key(), static_cast<std::uint32_t>(n.key)) << n.name;
    EXPECT_EQ(stroke->sound()->keyFor(stroke->note(), 0, nullptr), n.key) << n.name;
  }
  std::size_t notes = 0;
  for (TWRhythmicItem* item : library->ownedItems())
    if (dynamic_cast<TWMelodicStroke*>(item) != nullptr && item->itemName() != "-") ++notes;
  EXPECT_EQ(notes, 36u);
  EXPECT_NE(library->findItem("All:Alankars\\Aroha"), nullptr);
}

}  // namespace
