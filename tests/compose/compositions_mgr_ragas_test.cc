// Ragas through the compositions manager on the bundled Harmonium base: the
// alankars a new raga gets, the checks that refuse a raga before anything is
// made, updates and removal, saving into the raga's own component file, and
// the glides of the alankars' cells.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/bundled_bases_dir.h"
#include "compose/compositions_mgr.h"
#include "host/core.h"
#include "instruments/instrument.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/raga_library.h"
#include "library/swar.h"
#include "model/melodic_stroke.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"
#include "model/specific_sequence.h"
#include "settings/preferences.h"

namespace fs = std::filesystem;

namespace {

// Semitones above Sa. The tests expect a note to sound at key 60 plus its entry, so 0 is key 60
// and the upper Sa, 12, is key 72.
const std::vector<std::int32_t> kBilawalUp{0, 2, 4, 5, 7, 9, 11, 12};
const std::vector<std::int32_t> kBilawalDown{12, 11, 9, 7, 5, 4, 2, 0};

// Builds a raga that the checks accept, so a test need change only the value it is about. Tests
// that compare the record afterwards rely on these very numbers, such as thaat 3 and vadi 5.
TWRagaValues raga(const char* name, std::vector<std::int32_t> aroha = kBilawalUp,
                  std::vector<std::int32_t> avaroha = kBilawalDown) {
  TWRagaValues values;
  values.name = name;
  values.thaat = 3;
  values.jati = 2;
  values.vadi = 5;
  values.samvadi = 1;
  values.time = 7;
  values.moods = {1, 0, 1};
  values.aroha = std::move(aroha);
  values.avaroha = std::move(avaroha);
  return values;
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  // A map keyed by file name makes two snapshots comparable with ==, since directory iteration has
  // no fixed order.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Binary mode keeps the bytes as they are on disk, without newline translation.
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().filename().string()] = bytes.str();
  }
  return files;
}

// Works on a private copy of the bundled bases, with Tabla loaded as a rhythmic base beside the
// melodic Harmonium. The helpers find things by path across all libraries of the Harmonium base,
// because a raga added by a test sits in a library of its own.
class CompositionsMgrRagasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directories are set before any base is loaded, so that the core works in the copied
    // folder.
    core.preferences().setDirectories(work.dir.string());
    ASSERT_NE(bases.loadBase(work.base("Tabla.vnb")), nullptr) << bases.lastError();
    ASSERT_TRUE(compositions.openBase(work.base("Harmonium-All.vnb"), TWBaseFormat::componentFile));
    // The file is Harmonium-All.vnb, but the base is looked up by its instrument name, Harmonium.
    harmonium = bases.findBase("Harmonium");
    ASSERT_NE(harmonium, nullptr);
  }

  // The library holding the root `name` in the Harmonium base, or null.
  TWFactory* libraryOf(const char* name) const {
    // A root's path is its name with a colon, such as "Yaman:". The libraries are tried in turn
    // and the first one with that root is returned.
    for (std::size_t i = 0; i < harmonium->libraryCount(); ++i)
      if (harmonium->libraryAt(i)->findFolder(RWCString(std::string(name) + ":")) != nullptr)
        return harmonium->libraryAt(i);
    return nullptr;
  }
  TWFolder* root(const char* name) const {
    TWFactory* library = libraryOf(name);
    return library != nullptr ? library->findFolder(RWCString(std::string(name) + ":")) : nullptr;
  }
  // Looks up a path such as "Bilawali:Alankars\First alankar". A missing library, a missing item
  // and an item that is no sequence all give null, which the tests use to show that an alankar was
  // not made.
  TWRhythmicSequence* alankar(const char* raga, const char* name) const {
    TWFactory* library = libraryOf(raga);
    if (library == nullptr) return nullptr;
    return dynamic_cast<TWRhythmicSequence*>(library->findItem(RWCString(std::string(raga) + ":Alankars\\" + name)));
  }
  // The key of the note cell `i` plays, -1 for none.
  static int keyOf(const TWRhythmicSequence& sequence, std::size_t i) {
    // A cell may have no strokes, or strokes without a note. Both count as a rest and give -1,
    // which no real key can equal.
    const TWMultiStroke* strokes = sequence.cell(i)->strokes();
    const TWSwar* note = strokes != nullptr ? strokes->firstNote() : nullptr;
    return note != nullptr ? static_cast<int>(note->key()) : -1;
  }

  // Declared before the core so that the folder exists first and is removed only after the core is
  // destroyed. The two references below it bind to parts of the core, so they must follow it.
  vela_test::BundledBasesDir work{"ragas", {"Tabla.vnb", "Harmonium-All.vnb"}};
  TWCore core;
  TWComponentsMgr& bases = core.bases();
  TWCompositionsMgr& compositions = core.compositions();
  TWInstrument* harmonium = nullptr;
};

// Entry k is the name of the alankar that row k of the expected figures describes, so the order
// matters.
const char* const kAlankarNames[] = {"First alankar", "Second Alankar", "Third Alankar", "Fourth Alankar",
                                     "Fifth Alankar"};

// The expected figures follow from the note counts. For alankar k over n aroha notes the wrap is k
// * (n - k + 1) + 1, and the beats add the same sum for the avaroha. With k = 3 and n = 8 that is
// 3 * 6 + 1 = 19, and 38 beats in all. Tinsur, with 3 notes up and 4 down, has 4 + 5 = 9 beats in
// its first alankar and wraps at 4.
TEST_F(CompositionsMgrRagasTest, NewRagaGetsItsAlankars) {
  const struct {
    const char* name;
    std::vector<std::int32_t> aroha, avaroha;
    // Beats and wrap of each alankar made; those after are not made.
    std::vector<std::pair<int, int>> alankars;
  } cases[] = {
      {"Bilawali", kBilawalUp, kBilawalDown, {{18, 9}, {30, 15}, {38, 19}, {42, 21}, {42, 21}}},
      // Five notes each way: no fifth alankar.
      {"Bhoopali", {0, 2, 4, 7, 9}, {12, 9, 7, 4, 2}, {{12, 6}, {18, 9}, {20, 10}, {18, 9}}},
      // Aroha and avaroha of different lengths; three notes make only the first two.
      {"Tinsur", {0, 4, 7}, {12, 7, 4, 0}, {{9, 4}, {12, 5}}},
  };
  // All the ragas go into the same base one after another, so their names must differ or the later
  // ones would be refused as taken.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(compositions.addNewRaga("Harmonium", raga(c.name, c.aroha, c.avaroha)));
    for (std::size_t k = 0; k < 5; ++k) {
      TWRhythmicSequence* made = alankar(c.name, kAlankarNames[k]);
      // The list of figures is shorter than five where alankars are left out, so an index past its
      // end means the item must be absent.
      if (k >= c.alankars.size()) {
        EXPECT_EQ(made, nullptr) << k + 1;
        continue;
      }
      ASSERT_NE(made, nullptr) << k + 1;
      EXPECT_EQ(made->NrOfBeats(), LMFraction(c.alankars[k].first)) << k + 1;
      EXPECT_EQ(made->WrapAt(), LMFraction(c.alankars[k].second)) << k + 1;
      EXPECT_EQ(made->duration(), LMFraction(c.alankars[k].first)) << k + 1;
      EXPECT_EQ(made->tempo(), LMFraction(160));
      EXPECT_EQ(made->attribute(TWSequenceAttribute::style), "Alankar");
      EXPECT_EQ(made->attribute(TWSequenceAttribute::reporter), "Automatically generated");
    }
  }
}

TEST_F(CompositionsMgrRagasTest, AlankarCellsPlayTheRagaNotes) {
  ASSERT_TRUE(compositions.addNewRaga("Harmonium", raga("Bilawali")));
  TWRhythmicSequence* first = alankar("Bilawali", "First alankar");
  ASSERT_NE(first, nullptr);
  // The last aroha and avaroha notes absorbed their neighbours: 16 cells,
  // those two of two beats.
  ASSERT_EQ(first->cellCount(), 16u);
  // Cells 0 to 7 go up and cells 8 to 15 come down, so one loop checks both halves. Both halves
  // hold the upper Sa: cell 7 and cell 8 are key 72.
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(keyOf(*first, i), 60 + kBilawalUp[i]) << i;
    EXPECT_EQ(keyOf(*first, 8 + i), 60 + kBilawalDown[i]) << i;
  }
  // A cell's width is a share of the whole sequence, so multiplying by the length gives beats.
  // Here 14 cells of one beat and two of two beats make up the 18 beats.
  EXPECT_EQ(first->cell(7)->width() * first->length(), LMFraction(2));
  EXPECT_EQ(first->cell(15)->width() * first->length(), LMFraction(2));
  EXPECT_EQ(first->cell(8)->width() * first->length(), LMFraction(1));

  TWRhythmicSequence* second = alankar("Bilawali", "Second Alankar");
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->cellCount(), 30u);
  // Overlapping pairs of neighbouring notes: 60 62, 62 64 and so on. Eight notes give seven pairs,
  // and a rest fills the fifteenth beat of each half.
  const std::vector<int> expected{60, 62, 62, 64, 64, 65, 65, 67, 67, 69, 69, 71, 71, 72, -1,
                                  72, 71, 71, 69, 69, 67, 67, 65, 65, 64, 64, 62, 62, 60, -1};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(keyOf(*second, i), expected[i]) << i;

  TWFolder* bilawali = root("Bilawali");
  // The cast relies on root() looking up a path that ends at the colon, which names a root folder
  // and not a folder below one.
  auto* rootFolder = static_cast<TWRootFolder*>(bilawali);
  ASSERT_NE(rootFolder->defaultItem(), nullptr);
  EXPECT_EQ(rootFolder->defaultItem()->name(), "Silence");
  EXPECT_EQ(rootFolder->defaultItem()->alias(0), "-");
  // The harmonium has one part: nothing for "Other Strokes" to hold.
  EXPECT_EQ(libraryOf("Bilawali")->findFolder("Bilawali:Other Strokes\\"), nullptr);
}

TEST_F(CompositionsMgrRagasTest, RecordHoldsTheHostValues) {
  TWRagaValues values = raga("Bilawali");
  ASSERT_TRUE(compositions.addNewRaga("Harmonium", values));
  TWRaagProperties* record = ragaOf(root("Bilawali"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->name(), "Bilawali");
  EXPECT_EQ(semitonesOf(record->aroha()), kBilawalUp);
  EXPECT_EQ(semitonesOf(record->avaroha()), kBilawalDown);
  EXPECT_EQ(notePosition(record->vadi()), 5);
  EXPECT_EQ(notePosition(record->samvadi()), 1);
  EXPECT_EQ(record->thaat(), 3);
  EXPECT_EQ(record->jati(), 2);
  EXPECT_EQ(record->time(), 7);
  EXPECT_EQ(record->moods(), (TWRaagProperties::Moods{true, false, true}));

  values = raga("Bilawala");
  // Zero and negative positions are accepted and mean that the raga has no such note, so the
  // record answers null for them. Only positions above 12 are refused.
  values.vadi = 0;
  values.samvadi = -3;
  ASSERT_TRUE(compositions.addNewRaga("Harmonium", values));
  EXPECT_EQ(ragaOf(root("Bilawala"))->vadi(), nullptr);
  EXPECT_EQ(ragaOf(root("Bilawala"))->samvadi(), nullptr);
  // A folder of the base that is no raga has no record.
  EXPECT_EQ(ragaOf(root("All")), nullptr);
  EXPECT_EQ(ragaOf(nullptr), nullptr);
}

// Every refusal leaves no library, no file record and no file: the bases
// directory is byte for byte as before, even after a save.
TEST_F(CompositionsMgrRagasTest, RefusedRagasCreateNothing) {
  // Written before the snapshot, so it belongs to the expected state. The temporary stream closes
  // at the end of the statement, which puts the text on disk before the directory is read. Its
  // content doesn't matter: the file's presence alone takes the name Kafi.
  std::ofstream(work.dir / "Bases" / "Kafi.vnb") << "not a base of ours";
  const std::map<std::string, std::string> before = snapshot(work.dir / "Bases");
  const std::size_t files = bases.fileCount(), libraries = harmonium->libraryCount();

  // Starts from an acceptable raga and applies one change, so each case has a single reason to be
  // refused.
  auto with = [](const char* name, auto change) {
    TWRagaValues values = raga(name);
    change(values);
    return values;
  };
  auto same = [](TWRagaValues&) {};
  // The note cases sit just outside the key range: 72 would be key 132 and -61 would be key -1.
  // The extreme integers check that the range tests also hold for values where careless arithmetic
  // would overflow.
  const struct {
    const char* base;
    TWRagaValues values;
    TWRagaRefusal refusal;
  } cases[] = {
      {"Nothing", raga("Bhoopali"), TWRagaRefusal::noBase},
      {"Tabla", raga("Bhoopali"), TWRagaRefusal::notMelodic},
      {"Harmonium", with("", same), TWRagaRefusal::badName},
      {"Harmonium", with("a/b", same), TWRagaRefusal::badName},
      {"Harmonium", with("a\\b", same), TWRagaRefusal::badName},
      {"Harmonium", with("Raga:One", same), TWRagaRefusal::badName},
      {"Harmonium", with("..", same), TWRagaRefusal::badName},
      {"Harmonium", with(" Bhoopali", same), TWRagaRefusal::badName},
      {"Harmonium", with("Bhoopali.", same), TWRagaRefusal::badName},
      {"Harmonium", with("Bho\npali", same), TWRagaRefusal::badName},
      {"Harmonium", with("Bho*pali", same), TWRagaRefusal::badName},
      {"Harmonium", with(std::string(101, 'a').c_str(), same), TWRagaRefusal::badName},
      {"Harmonium", with("Yaman", same), TWRagaRefusal::nameTaken},
      {"Harmonium", with("All", same), TWRagaRefusal::nameTaken},
      {"Harmonium", with("Kafi", same), TWRagaRefusal::nameTaken},  // a file not loaded
      {"Harmonium", with("Bhoopali", [](TWRagaValues& v) { v.aroha = {0, 2}; }), TWRagaRefusal::tooFewNotes},
      {"Harmonium", with("Bhoopali", [](TWRagaValues& v) { v.avaroha = {}; }), TWRagaRefusal::tooFewNotes},
      {"Harmonium", with("Bhoopali", [](TWRagaValues& v) { v.aroha.push_back(72); }), TWRagaRefusal::noteOutOfRange},
      {"Harmonium", with("Bhoopali", [](TWRagaValues& v) { v.avaroha[0] = -61; }), TWRagaRefusal::noteOutOfRange},
      {"Harmonium", with("Bhoopali", [](TWRagaValues& v) { v.aroha[1] = INT32_MIN; }), TWRagaRefusal::noteOutOfRange},
      {"Harmonium", with("Bhoopali", [](TWRagaValues& v) { v.vadi = 13; }), TWRagaRefusal::badVadi},
      {"Harmonium", with("Bhoopali", [](TWRagaValues& v) { v.samvadi = INT32_MAX; }), TWRagaRefusal::badVadi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.name.str());
    // checkNewRaga gives the reason, while addNewRaga answers only false. Comparing the counts
    // after each case shows which case left something behind.
    EXPECT_EQ(compositions.checkNewRaga(c.base, c.values), c.refusal);
    EXPECT_FALSE(compositions.addNewRaga(c.base, c.values));
    EXPECT_EQ(bases.fileCount(), files);
    EXPECT_EQ(harmonium->libraryCount(), libraries);
  }
  // The edges that pass: keys 0 and 131, three notes, vadi 12.
  TWRagaValues edges = raga("Edges", {-60, 0, 71}, {71, 0, -60});
  edges.vadi = 12;
  // Only checked and not added, because a raga made here would change the directory at the save
  // below and break the comparison.
  EXPECT_EQ(compositions.checkNewRaga("Harmonium", edges), TWRagaRefusal::none);

  EXPECT_FALSE(bases.anyDirty());
  ASSERT_TRUE(bases.saveAll());
  std::map<std::string, std::string> after = snapshot(work.dir / "Bases");
  // The backups are new files that the snapshot taken earlier can't contain, so they are dropped
  // before comparing. The bases themselves must still match.
  after.erase("Harmonium-All.~nb");  // the backup copies a save makes
  after.erase("Tabla.~nb");
  EXPECT_EQ(after, before);
}

TEST_F(CompositionsMgrRagasTest, UpdateChecksBeforeItRenames) {
  ASSERT_TRUE(compositions.addNewRaga("Harmonium", raga("Bhoopali")));
  // The updates are given this subfolder and not the root, which shows that a raga is found from a
  // folder inside it.
  TWFolder* alankars = libraryOf("Bhoopali")->findFolder("Bhoopali:Alankars\\");
  ASSERT_NE(alankars, nullptr);
  // The pointer is kept across the rename: an update changes this record in place, and the root
  // under the new name must still lead to it.
  TWRaagProperties* record = ragaOf(alankars);

  // No raga, a taken name, a bad name, a bad vadi: nothing changes.
  EXPECT_FALSE(compositions.updateRaga(root("All"), raga("Allegro")));
  EXPECT_NE(root("All"), nullptr);
  EXPECT_EQ(root("Allegro"), nullptr);
  // Copies are taken so that the last one can be altered. Bhoopala is a free and valid name, so
  // its vadi of 13 is the only ground for refusal, and the old name must survive it.
  for (TWRagaValues refused : {raga("Yaman"), raga("Bad:Name"), raga(""), raga("Bhoopala")}) {
    if (refused.name == "Bhoopala") refused.vadi = 13;
    EXPECT_FALSE(compositions.updateRaga(alankars, refused)) << refused.name.str();
    EXPECT_EQ(record->name(), "Bhoopali");
    EXPECT_EQ(record->thaat(), 3);
    EXPECT_NE(root("Bhoopali"), nullptr);
  }

  TWRagaValues changed = raga("Bhupali");
  changed.thaat = 9;
  changed.vadi = 3;
  // Moods 8 and 9 are set and mood 0, which was set when the raga was made, is not. The new flags
  // therefore replace the old ones and are not added to them.
  changed.moods = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  ASSERT_TRUE(compositions.updateRaga(alankars, changed));
  EXPECT_EQ(record->name(), "Bhupali");
  EXPECT_EQ(record->thaat(), 9);
  EXPECT_EQ(notePosition(record->vadi()), 3);
  EXPECT_TRUE(record->moods()[8]);
  EXPECT_FALSE(record->moods()[0]);
  EXPECT_EQ(semitonesOf(record->aroha()), kBilawalUp);  // the lists stay
  EXPECT_EQ(root("Bhoopali"), nullptr);
  EXPECT_EQ(ragaOf(root("Bhupali")), record);
  EXPECT_TRUE(libraryOf("Bhupali")->file()->dirty());
  // The same name again is no clash with itself.
  EXPECT_TRUE(compositions.updateRaga(alankars, changed));
}

// A library of several ragas: the raga named goes, not the library's first root.
TEST_F(CompositionsMgrRagasTest, RemoveTakesTheGivenRagasOwnRoot) {
  TWFactory* library = libraryOf("Yaman");
  ASSERT_EQ(library, libraryOf("All"));
  // A folder below the Yaman root stands for the raga here. It goes with its root, so this pointer
  // must not be used after the removal.
  TWFolder* yamanFolder = library->findFolder("Yaman:Exercises\\");
  ASSERT_NE(yamanFolder, nullptr);
  EXPECT_FALSE(compositions.removeRaga(root("All")));  // no raga
  EXPECT_FALSE(compositions.removeRaga(nullptr));
  ASSERT_TRUE(compositions.removeRaga(yamanFolder));
  EXPECT_EQ(library->findFolder("Yaman:"), nullptr);
  EXPECT_NE(library->findFolder("All:"), nullptr);
  EXPECT_NE(library->findFolder("Kirwani:"), nullptr);
  // The removal also leaves no item or folder selected.
  EXPECT_EQ(compositions.currentItem(), nullptr);
  EXPECT_EQ(compositions.currentFolder(), nullptr);
  EXPECT_TRUE(library->file()->dirty());
}

TEST_F(CompositionsMgrRagasTest, NewRagaSavesIntoItsOwnFileAndLoadsAgain) {
  ASSERT_TRUE(compositions.addNewRaga("Harmonium", raga("Bhoopali", {0, 2, 4, 7, 9, 12}, {12, 9, 7, 4, 2, 0})));
  const fs::path file = work.dir / "Bases" / "Bhoopali.vnb";
  EXPECT_FALSE(fs::exists(file));  // not written until the bases are saved
  EXPECT_TRUE(bases.anyDirty());
  // Saves this one component file, where saveAll would go through the bases.
  ASSERT_TRUE(bases.saveFile(*libraryOf("Bhoopali")->file())) << bases.lastError();
  ASSERT_TRUE(fs::exists(file));

  // A second core loads the file, so what is checked below was read from disk and not left over in
  // the first core.
  TWCore again;
  again.preferences().setDirectories(work.dir.string());
  TWInstrument* loaded = again.bases().loadBase(file.string());
  ASSERT_NE(loaded, nullptr) << again.bases().lastError();
  TWFactory* library = loaded->library();
  TWRaagProperties* record = ragaOf(library->findFolder("Bhoopali:"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(semitonesOf(record->aroha()), (std::vector<std::int32_t>{0, 2, 4, 7, 9, 12}));
  EXPECT_EQ(notePosition(record->vadi()), 5);
  auto* second = dynamic_cast<TWRhythmicSequence*>(library->findItem("Bhoopali:Alankars\\Second Alankar"));
  ASSERT_NE(second, nullptr);
  // Six notes give five overlapping pairs, so each half has 5 * 2 + 1 = 11 beats and the whole has
  // 22.
  EXPECT_EQ(second->NrOfBeats(), LMFraction(22));
  EXPECT_EQ(keyOf(*second, 1), 62);
}

TEST_F(CompositionsMgrRagasTest, GlidesOfAlankarCells) {
  ASSERT_TRUE(compositions.addNewRaga("Harmonium", raga("Bilawali")));
  TWRhythmicSequence* first = alankar("Bilawali", "First alankar");
  // The glide calls take only a cell index. They work on the current item, and the current base
  // decides whether a glide may be set, so both are chosen first.
  compositions.setCurrentItem(first);
  compositions.selectBase("Harmonium");
  const std::size_t last = first->cellCount() - 1;

  // Without a glide: the interval to the next cell's note, cell 0 after the last.
  EXPECT_EQ(compositions.meendInterval(0), 2);
  EXPECT_EQ(compositions.meendInterval(7), 0);  // upper Sa to upper Sa
  EXPECT_EQ(compositions.meendInterval(8), -1);
  EXPECT_EQ(compositions.meendInterval(last), 0);  // Sa to Sa
  EXPECT_EQ(compositions.meendInterval(last - 1), -2);
  EXPECT_EQ(compositions.meendSpan(0), 0);
  EXPECT_FALSE(compositions.meendPlayNext(0));

  // An interval of 3 differs from the 2 derived from the notes, so the getter must be reading the
  // stored glide.
  ASSERT_TRUE(compositions.setMeend(0, 3, 40, true, 1, 5));
  EXPECT_EQ(compositions.meendInterval(0), 3);
  EXPECT_EQ(compositions.meendSpan(0), 40);
  EXPECT_TRUE(compositions.meendPlayNext(0));
  EXPECT_EQ(compositions.meendFunction(0), 1);
  EXPECT_EQ(compositions.meendExtra(0), 5);
  EXPECT_NE(compositions.undoCopy(), nullptr);

  // Past the cells: refused, and the getters answer 0.
  for (std::size_t bad : {first->cellCount(), first->cellCount() + 1, static_cast<std::size_t>(-1)}) {
    EXPECT_FALSE(compositions.setMeend(bad, 2, 60, false, 0, 0));
    EXPECT_EQ(compositions.meendInterval(bad), 0);
    EXPECT_EQ(compositions.meendSpan(bad), 0);
    EXPECT_FALSE(compositions.meendPlayNext(bad));
    EXPECT_EQ(compositions.meendFunction(bad), 0);
    EXPECT_EQ(compositions.meendExtra(bad), 0);
  }

  // An interval of 0 clears the glide and the record that held only it.
  ASSERT_TRUE(compositions.setMeend(0, 0, 40, false, 1, 5));
  EXPECT_EQ(first->cell(0)->record(), nullptr);
  EXPECT_EQ(compositions.meendSpan(0), 0);
  // With the glide gone, the interval is again derived from the next cell's note.
  EXPECT_EQ(compositions.meendInterval(0), 2);

  // On a rhythmic base nothing is set.
  compositions.selectBase("Tabla");
  // Cell 1 is valid and belongs to the same sequence as before, so the refusal comes from the
  // selected base alone.
  EXPECT_FALSE(compositions.setMeend(1, 2, 60, false, 0, 0));
  EXPECT_EQ(first->cell(1)->record(), nullptr);
}

}  // namespace
