// The bases the build generates from data/bases/ (tools/make_bases): they
// load as the core loads them at start-up, and hold exactly what
// docs/bases_source.md lists for a musician to check: the key map, the
// bols, every tala, lehra, raga and drone pattern. The tables of that file
// are read here, so the documentation and the bases cannot drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "settings/preferences.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/raag_properties.h"
#include "library/swar.h"
#include "library/swar_manager.h"
#include "model/any_stroke.h"
#include "model/bar.h"
#include "model/joined_stroke.h"
#include "model/melodic_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"

namespace {

std::string trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(trim(part));
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

std::string unquote(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
  return text;
}

// The rows of the table of docs/bases_source.md whose header starts with
// `firstHeader`; a cell's "\|" is a "|" of its text.
std::vector<std::vector<std::string>> docTable(const std::string& firstHeader) {
  std::ifstream docs(std::string(VELA_SOURCE_DIR) + "/docs/bases_source.md");
  std::vector<std::vector<std::string>> rows;
  bool inTable = false;
  for (std::string line; std::getline(docs, line);) {
    if (!inTable) {
      inTable = line.rfind("| " + firstHeader + " |", 0) == 0;
      continue;
    }
    if (line.empty() || line[0] != '|') break;
    if (line.rfind("|---", 0) == 0) continue;
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
        cell += '|';
        ++i;
      } else if (line[i] == '|') {
        cells.push_back(trim(cell));
        cell.clear();
      } else {
        cell += line[i];
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

int number(const std::string& text) { return std::stoi(text); }

// The label of a note (".n", "s", "g-."), from its key as the bases name it.
std::string labelOf(const TWSwarManager& notes, const TWSwar* note) {
  int semitones = static_cast<int>(note->key()) - 60;
  int octave = semitones >= 0 ? semitones / 12 : -((11 - semitones) / 12);
  return notes.label(semitones - 12 * octave + 1, octave).str();
}

// A cell as the docs' source form gives it: the item's name and its width.
using Cell = std::pair<std::string, LMFraction>;

// The cells a source form makes (docs/bases_source.md, "Source format"):
// beats split at blanks ("|" between vibhags), shares at ",", names by the
// longest of `names` from the left, "=" growing the cell before.
std::vector<Cell> expectedCells(const std::string& source, const std::vector<std::string>& names, int beats) {
  std::vector<Cell> cells;
  const LMFraction beat(1);  // widths in beats
  std::string beatsText = source;
  std::replace(beatsText.begin(), beatsText.end(), '|', ' ');
  for (const std::string& word : words(beatsText)) {
    if (word == "=") {
      if (cells.empty()) return {};
      cells.back().second += beat;
      continue;
    }
    std::vector<std::string> shares = split(word, ',');
    for (const std::string& share : shares) {
      std::vector<std::string> parts;
      for (std::size_t at = 0; at < share.size();) {
        std::size_t best = 0;
        for (const std::string& name : names)
          if (name.size() > best && share.compare(at, name.size(), name) == 0) best = name.size();
        if (best == 0) return {};  // not made of the root's items
        parts.push_back(share.substr(at, best));
        at += best;
      }
      LMFraction width = beat / LMFraction(static_cast<std::int32_t>(shares.size())) /
                         LMFraction(static_cast<std::int32_t>(parts.size()));
      for (const std::string& part : parts) cells.emplace_back(part, width);
    }
  }
  LMFraction total;
  for (const Cell& cell : cells) total += cell.second;
  if (total != LMFraction(beats)) return {};
  return cells;
}

class BundledBasesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.setDirectories(std::string(VELA_BINARY_DIR) + "/run");
    ASSERT_TRUE(std::filesystem::is_directory(settings.basesDirectory.str())) << settings.basesDirectory.str();
    // The default auto-load list names the three bundled files.
    ASSERT_TRUE(mgr.loadAutoLoadBases());
    ASSERT_NE(tabla(), nullptr);
    ASSERT_NE(harmonium(), nullptr);
    ASSERT_NE(tanpura(), nullptr);
  }

  TWInstrument* tabla() { return mgr.findBase("Tabla"); }
  TWInstrument* harmonium() { return mgr.findBase("Harmonium"); }
  TWInstrument* tanpura() { return mgr.findBase("Tanpura"); }

  static TWRhythmicCycle* cycleAt(TWInstrument* base, const std::string& path) {
    return dynamic_cast<TWRhythmicCycle*>(base->library()->findItem(path));
  }
  // The names of the items directly in the root `root`, what typing finds.
  static std::vector<std::string> rootNames(TWInstrument* base, const std::string& root) {
    std::vector<std::string> names;
    for (TWRhythmicItem* item : base->library()->ownedItems())
      if (item->folder() != nullptr && item->folder()->path().str() == root + ":") names.push_back(item->itemName().str());
    return names;
  }
  static std::vector<Cell> cellsOf(const TWRhythmicCycle& cycle) {
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < cycle.cellCount(); ++i) {
      TWSequencedItem* cell = cycle.cell(i);
      cells.emplace_back(cell->item() != nullptr ? cell->item()->itemName().str() : "?",
                         cell->width() * cycle.length());
    }
    return cells;
  }
  // The cycle's bars as (beat, khali).
  static std::vector<std::pair<int, bool>> marksOf(const TWRhythmicCycle& cycle) {
    std::vector<std::pair<int, bool>> marks;
    for (RWCollectable* member : cycle.bars()) {
      auto* bar = static_cast<TWBar*>(member);
      marks.emplace_back(static_cast<int>(bar->beat().integerPart()), bar->isKhali());
    }
    std::sort(marks.begin(), marks.end());
    return marks;
  }
  // The bars the docs' vibhags ("4+4+4+4") and marks ("X 2 0 3") give.
  static std::vector<std::pair<int, bool>> marksFrom(const std::string& vibhags, const std::string& marks, int* beats) {
    std::vector<std::pair<int, bool>> result;
    std::vector<std::string> sizes = split(vibhags, '+');
    std::vector<std::string> signs = words(marks);
    EXPECT_EQ(sizes.size(), signs.size()) << vibhags << " / " << marks;
    int beat = 1;
    for (std::size_t i = 0; i < sizes.size() && i < signs.size(); ++i) {
      result.emplace_back(beat, signs[i] == "0");
      beat += number(sizes[i]);
    }
    *beats = beat - 1;
    return result;
  }
  // Its practice style and levels, the "Levels" column ("0–6").
  static void expectPractice(const TWRhythmicCycle& cycle, const std::string& levels) {
    EXPECT_EQ(cycle.attribute(TWSequenceAttribute::style), "Practice Cycle");
    std::size_t dash = levels.find("–");
    ASSERT_NE(dash, std::string::npos) << levels;
    EXPECT_EQ(cycle.fromTempo(), number(levels.substr(0, dash)));
    EXPECT_EQ(cycle.toTempo(), number(levels.substr(dash + std::string("–").size())));
  }

  TWPreferences settings;
  TWSwarManager notes;
  TWStrokesManager strokes{&notes};
  TWComponentsMgr mgr{settings, notes, strokes};
};

TEST_F(BundledBasesTest, TheThreeBasesLoadAtStartUp) {
  ASSERT_EQ(mgr.baseCount(), 3u);
  const std::string sep(kNamesSeparator);
  EXPECT_EQ(mgr.listBases(TWBaseKind::rhythmic, false), "Tabla" + sep);
  EXPECT_EQ(mgr.listBases(TWBaseKind::melodic, false), "Harmonium" + sep);
  EXPECT_EQ(mgr.listBases(TWBaseKind::drone, false), "Tanpura" + sep);
  EXPECT_EQ(harmonium()->name(), "General");
}

// The sound banks are made to this map: every tabla sound at its key, and
// no sound the map does not list.
TEST_F(BundledBasesTest, TablaSoundsAreTheKeyMap) {
  std::vector<std::vector<std::string>> rows = docTable("Key | Hand | Sound");
  ASSERT_EQ(rows.size(), 15u);
  std::size_t sounds = 0;
  for (const char* part : {"Right Hand", "Left Hand"}) sounds += tabla()->findPart(part)->soundCount();
  EXPECT_EQ(sounds, rows.size());
  for (const std::vector<std::string>& row : rows) {
    SCOPED_TRACE(row[2]);
    TWInstrumentPart* part = tabla()->findPart(row[1] == "dayan" ? "Right Hand" : "Left Hand");
    ASSERT_NE(part, nullptr);
    TWInstrumentSound* sound = part->findSound(RWCString(row[2]));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->key(), number(row[0]));
  }
}

// Every bol of the root strikes the sounds the docs give it, and the docs
// name every bol.
TEST_F(BundledBasesTest, BolsStrikeTheDocumentedSounds) {
  std::set<std::string> documented;
  for (const std::vector<std::string>& row : docTable("Bols | Sounds")) {
    for (const std::string& name : split(unquote(row[0]), ',')) {
      SCOPED_TRACE(name);
      documented.insert(name);
      std::multiset<std::string> expected;
      if (name == "-") {
        // The silence strikes nothing.
      } else if (row[1] == "their own sound") {
        expected.insert(name);
      } else {
        for (const std::string& sound : split(row[1].substr(0, row[1].find(" (")), '+')) expected.insert(sound);
      }
      auto* bol = dynamic_cast<TWJoinedStroke*>(tabla()->library()->findItem("All:" + name));
      ASSERT_NE(bol, nullptr);
      std::multiset<std::string> struck;
      for (std::size_t i = 0; i < bol->strokeSet().entries(); ++i)
        struck.insert(bol->strokeSet().at(i)->sound()->name().str());
      EXPECT_EQ(struck, expected);
    }
  }
  std::vector<std::string> names = rootNames(tabla(), "All");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), documented);
  EXPECT_EQ(tabla()->library()->firstRootFolder()->defaultItem(), tabla()->library()->findItem("All:-"));
}

// Every bundled tala, variant and Carnatic tala: its beats add up, its
// vibhags and marks, its theka, tempo and practice levels are the docs',
// every bol is one the base defines, and the docs list every theka there is.
TEST_F(BundledBasesTest, EveryTalaIsTheDocumentedTheka) {
  std::vector<std::vector<std::string>> rows = docTable("Theka | Tala | Beats");
  ASSERT_GE(rows.size(), 30u);
  const std::vector<std::string> names = rootNames(tabla(), "All");
  std::set<std::string> listed;
  for (const std::vector<std::string>& row : rows) {
    const std::string& name = row[0];
    SCOPED_TRACE(name);
    const std::string path = "All:Thekas\\" + name + "\\" + name;
    listed.insert(path);
    TWRhythmicCycle* cycle = cycleAt(tabla(), path);
    ASSERT_NE(cycle, nullptr);
    int beats = number(row[2]);
    int vibhagBeats = 0;
    EXPECT_EQ(marksOf(*cycle), marksFrom(row[3], row[4], &vibhagBeats));
    EXPECT_EQ(vibhagBeats, beats);
    EXPECT_EQ(cycle->length(), LMFraction(beats));
    EXPECT_EQ(cycle->sam(), LMFraction(1));
    EXPECT_EQ(cycle->sumWidths(), LMFraction(1));
    EXPECT_EQ(cycle->attribute(TWSequenceAttribute::cycle), RWCString(row[1]));
    EXPECT_EQ(cycle->tempo(), LMFraction(number(row[5])));
    expectPractice(*cycle, row[6]);
    // The tala's own laya is among its practice levels.
    int level = settings.tempoLevel(cycle->tempo());
    EXPECT_TRUE(cycle->fromTempo() <= level && level <= cycle->toTempo()) << level;
    std::vector<Cell> expected = expectedCells(row[7], names, beats);
    ASSERT_FALSE(expected.empty()) << row[7];
    EXPECT_EQ(cellsOf(*cycle), expected);
    for (std::size_t i = 0; i < cycle->cellCount(); ++i)
      EXPECT_NE(dynamic_cast<TWJoinedStroke*>(cycle->cell(i)->item()), nullptr) << i;
    // A variant keeps its tala's vibhags.
    if (row[1] != name) {
      TWRhythmicCycle* tala = cycleAt(tabla(), "All:Thekas\\" + row[1] + "\\" + row[1]);
      ASSERT_NE(tala, nullptr);
      EXPECT_EQ(marksOf(*cycle), marksOf(*tala));
    }
  }
  std::set<std::string> present;
  for (TWRhythmicItem* item : tabla()->library()->ownedItems())
    if (dynamic_cast<TWRhythmicCycle*>(item) != nullptr) present.insert(item->fullPath().str());
  EXPECT_EQ(present, listed);
  // What the issue of the bundled content asked for is among them.
  for (const char* tala : {"Tilwada", "Adachautaal", "Sooltaal", "Tevra", "Punjabi", "Dhumali", "Bhajani", "Khemta",
                           "Adi", "Rupaka", "Misra Chapu", "Khanda Chapu", "Vilambit Teentaal", "Drut Ektaal",
                           "Keherwa Laggi", "Dadra Laggi", "Teentaal Dugun", "Ektaal Chaugun"})
    EXPECT_EQ(listed.count("All:Thekas\\" + std::string(tala) + "\\" + tala), 1u) << tala;
}

// What a learner does: a new cycle, and bols typed cell by cell, the split
// ones included.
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
  EXPECT_EQ(mine->setCellsFromText("Ti Ra Ki Te", 3, 3), 4u);
  EXPECT_EQ(mine->setCellsFromText("Kre Dhe", 0, 0), 2u);
  EXPECT_EQ(mine->setCellsFromText("Dhe Re Dhe Re", 2, 2), 4u);
  std::vector<std::string> typed;
  for (const Cell& c : cellsOf(*mine)) typed.push_back(c.first);
  EXPECT_EQ(typed, words("Kre Dhe Dhe Re Dhe Re Na Ti Ra Ki Te Na Ka Dhi Na"));
  // Written run together, as a source or a musician writes them, they split
  // into the bols typed above.
  std::vector<std::string> parts;
  for (const Cell& c : expectedCells("KreDhe DheReDheRe TiRaKiTe", rootNames(tabla(), "All"), 3))
    parts.push_back(c.first);
  EXPECT_EQ(parts, words("Kre Dhe Dhe Re Dhe Re Ti Ra Ki Te"));
}

// Each raga of the harmonium base is a root with the description the docs
// give.
TEST_F(BundledBasesTest, RagasAreTheDocumented) {
  std::vector<std::vector<std::string>> rows = docTable("Raga | Thaat");
  ASSERT_EQ(rows.size(), 3u);
  for (const std::vector<std::string>& row : rows) {
    SCOPED_TRACE(row[0]);
    TWFolder* root = harmonium()->library()->findFolder(row[0] + ":");
    ASSERT_NE(root, nullptr);
    TWRaagProperties* raga = root->rootFolder()->raagProperties();
    ASSERT_NE(raga, nullptr);
    EXPECT_EQ(raga->name(), RWCString(row[0]));
    EXPECT_EQ(raga->thaat(), number(row[1]));
    EXPECT_EQ(raga->jati(), number(row[2]));
    EXPECT_EQ(labelOf(notes, raga->vadi()), row[3]);
    EXPECT_EQ(labelOf(notes, raga->samvadi()), row[4]);
    EXPECT_EQ(raga->time(), number(row[5]));
    std::vector<std::string> aroha, avaroha;
    for (TWSwar* note : raga->arohaNotes()) aroha.push_back(labelOf(notes, note));
    for (TWSwar* note : raga->avarohaNotes()) avaroha.push_back(labelOf(notes, note));
    EXPECT_EQ(aroha, words(row[6]));
    EXPECT_EQ(avaroha, words(row[7]));
    for (const char* exercise : {"Aroha", "Avaroha", "Pakad"})
      EXPECT_NE(cycleAt(harmonium(), row[0] + ":Exercises\\" + exercise), nullptr) << exercise;
  }
}

// Every lehra: where the practice parts look for it, the docs' notes, the
// vibhags of its tala's theka, and only notes of its raga.
TEST_F(BundledBasesTest, EveryLehraIsTheDocumentedTune) {
  std::map<int, std::set<std::string>> ragasOfBeats;
  for (const std::vector<std::string>& row : docTable("Lehra | Raga")) {
    const std::string& raga = row[1];
    const std::string& tala = row[2];
    SCOPED_TRACE(row[0]);
    TWRhythmicCycle* lehra = cycleAt(harmonium(), raga + ":Cycles\\" + tala + "\\" + row[0]);
    ASSERT_NE(lehra, nullptr);
    int beats = number(row[3]);
    ragasOfBeats[beats].insert(raga);
    EXPECT_EQ(lehra->length(), LMFraction(beats));
    EXPECT_EQ(lehra->sam(), LMFraction(1));
    EXPECT_EQ(lehra->sumWidths(), LMFraction(1));
    EXPECT_EQ(lehra->tempo(), LMFraction(number(row[4])));
    EXPECT_EQ(lehra->attribute(TWSequenceAttribute::cycle), RWCString(tala));
    expectPractice(*lehra, "0–6");
    TWRhythmicCycle* theka = cycleAt(tabla(), "All:Thekas\\" + tala + "\\" + tala);
    ASSERT_NE(theka, nullptr);
    EXPECT_EQ(lehra->length(), theka->length());
    EXPECT_EQ(marksOf(*lehra), marksOf(*theka));
    std::vector<Cell> expected = expectedCells(row[5], rootNames(harmonium(), raga), beats);
    ASSERT_FALSE(expected.empty()) << row[5];
    EXPECT_EQ(cellsOf(*lehra), expected);
    TWRaagProperties* properties = harmonium()->library()->findFolder(raga + ":")->rootFolder()->raagProperties();
    ASSERT_NE(properties, nullptr);
    std::set<int> positions;
    for (const RWOrdered* list : {&properties->aroha(), &properties->avaroha()})
      for (RWCollectable* member : *list) positions.insert(static_cast<const TWSwar*>(member)->position());
    for (std::size_t i = 0; i < lehra->cellCount(); ++i) {
      auto* note = dynamic_cast<TWMelodicStroke*>(lehra->cell(i)->item());
      ASSERT_NE(note, nullptr) << i;
      if (note->strokeSet().isEmpty()) continue;  // a rest
      ASSERT_EQ(note->folder(), lehra->folder()->rootFolder()) << i;
      EXPECT_EQ(positions.count(note->strokeSet().first()->note()->position()), 1u)
          << note->itemName().str() << " is not a note of " << raga;
    }
  }
  for (int beats : {16, 12, 10, 7}) EXPECT_GE(ragasOfBeats[beats].size(), 3u) << beats;
}

// The alankars are set in a tala (its theka's vibhags), the thaats run up
// an octave and back.
TEST_F(BundledBasesTest, AlankarsAndThaats) {
  std::size_t alankars = 0;
  std::size_t thaats = 0;
  for (TWRhythmicItem* item : harmonium()->library()->ownedItems()) {
    auto* cycle = dynamic_cast<TWRhythmicCycle*>(item);
    if (cycle == nullptr) continue;
    const std::string folder = cycle->folder()->path().str();
    SCOPED_TRACE(cycle->fullPath().str());
    if (folder == "All:Alankars\\" && cycle->itemName().str().rfind("Alankar ", 0) == 0) {
      ++alankars;
      std::string tala = cycle->attribute(TWSequenceAttribute::cycle).str();
      TWRhythmicCycle* theka = cycleAt(tabla(), "All:Thekas\\" + tala + "\\" + tala);
      ASSERT_NE(theka, nullptr) << tala;
      EXPECT_EQ(cycle->length(), theka->length());
      EXPECT_EQ(marksOf(*cycle), marksOf(*theka));
    } else if (folder == "All:Thaats\\") {
      ++thaats;
      ASSERT_EQ(cycle->cellCount(), 16u);
      std::vector<std::uint32_t> keys;
      for (std::size_t i = 0; i < 16; ++i)
        keys.push_back(static_cast<TWMelodicStroke*>(cycle->cell(i)->item())->strokeSet().first()->note()->key());
      EXPECT_EQ(keys.front(), 60u);
      EXPECT_EQ(keys[7], 72u);
      EXPECT_TRUE(std::is_sorted(keys.begin(), keys.begin() + 8));
      EXPECT_TRUE(std::equal(keys.begin(), keys.begin() + 8, keys.rbegin()));
    }
  }
  EXPECT_GE(alankars, 10u);
  EXPECT_EQ(thaats, 10u);
}

TEST_F(BundledBasesTest, TanpuraStringsAndDronePatterns) {
  ASSERT_TRUE(tanpura()->isDrone());
  TWInstrumentPart* strings = tanpura()->mainPart();
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->soundCount(), 5u);
  TWFactory* library = tanpura()->library();
  std::vector<std::vector<std::string>> rows = docTable("Pattern | Beats");
  ASSERT_GE(rows.size(), 5u);
  const std::vector<std::string> names = rootNames(tanpura(), "All");
  for (const std::vector<std::string>& row : rows) {
    SCOPED_TRACE(row[0]);
    TWRhythmicCycle* pattern = cycleAt(tanpura(), "All:Drones\\" + row[0] + "\\" + row[0]);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(row[0].find("Sequence"), std::string::npos);
    EXPECT_EQ(pattern->length(), LMFraction(number(row[1])));
    EXPECT_EQ(pattern->tempo(), LMFraction(number(row[2])));
    expectPractice(*pattern, "0–6");
    EXPECT_EQ(cellsOf(*pattern), expectedCells(row[3], names, number(row[1])));
    // The first cell plucks the first string, whose note the user chooses.
    auto* first = dynamic_cast<TWMelodicStroke*>(pattern->cell(0)->item());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->strokeSet().first()->sound()->name(), "Pa/Ma String");
  }
  // The standard plucking is 2-1-1-2.
  std::vector<Cell> standard = cellsOf(*cycleAt(tanpura(), "All:Drones\\Pa Sa Sa Sa\\Pa Sa Sa Sa"));
  std::vector<LMFraction> widths;
  for (const Cell& c : standard) widths.push_back(c.second);
  EXPECT_EQ(widths, (std::vector<LMFraction>{LMFraction(2), LMFraction(1), LMFraction(1), LMFraction(2)}));
  // Every string's note sounds at its key for Sa at C (track Sa 0), the
  // first string's at its key moved by the track's Sa.
  struct Pluck {
    const char* name;
    int sa;
    int key;
  } plucks[] = {{"Kharaj", 0, 48}, {"Sa", 0, 60}, {"Ni", 0, 59}, {"Ni-", 0, 58}, {"p", 2, 57}};
  for (const Pluck& p : plucks) {
    auto* item = dynamic_cast<TWMelodicStroke*>(library->findItem(std::string("All:") + p.name));
    ASSERT_NE(item, nullptr) << p.name;
    TWAnyStroke* stroke = item->strokeSet().first();
    EXPECT_EQ(stroke->sound()->keyFor(stroke->note(), p.sa, nullptr), p.key) << p.name;
  }
}

TEST_F(BundledBasesTest, HarmoniumPlaysThreeOctaves) {
  TWFactory* library = harmonium()->library();
  struct Note {
    const char* name;
    int key;
  } keys[] = {{".s", 48}, {"s", 60}, {"r-", 61}, {"m+", 66}, {"s.", 72}, {"g-.", 75}, {"n.", 83}};
  for (const char* root : {"All", "Kirwani", "Yaman", "Chandrakauns"}) {
    for (const Note& n : keys) {
      auto* note = dynamic_cast<TWMelodicStroke*>(library->findItem(std::string(root) + ":" + n.name));
      ASSERT_NE(note, nullptr) << root << ":" << n.name;
      TWAnyStroke* stroke = note->strokeSet().first();
      EXPECT_EQ(stroke->note()->key(), static_cast<std::uint32_t>(n.key)) << n.name;
      EXPECT_EQ(stroke->sound()->keyFor(stroke->note(), 0, nullptr), n.key) << n.name;
    }
    std::vector<std::string> names = rootNames(harmonium(), root);
    EXPECT_EQ(names.size(), 37u) << root;  // 36 notes and the silence
  }
  EXPECT_NE(library->findItem("All:Alankars\\Aroha"), nullptr);
}

}  // namespace
