// The composition slots of the compositions manager over the bundled bases:
// open, save, save as and clear; files that cannot be used leave the slot as
// it was; the practice parts; and the selection when the composition it
// names is replaced.
#include "compose/compositions_mgr.h"

#include <gtest/gtest.h>

#include "compose/nested_arrangement.h"

#include "common/bundled_bases_dir.h"
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "compose/composition.h"
#include "compose/composition_file.h"
#include "platform/host_messages.h"
#include "settings/preferences.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/swar_manager.h"
#include "model/rhythmic_cycle.h"
#include "model/sequenced_item.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"
#include "instruments/midi_patch.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spill(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Byte streams compared without printing them whole.
::testing::AssertionResult sameBytes(const std::string& a, const std::string& b) {
  if (a == b) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at " << at;
}

// Collects what the core tells the host while it lives.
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

class CompositionsMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.setDirectories(dir.string());
    TWPatchTable::addDefaults(patches);
    services.preferences = &settings;
    services.bases = &bases;
    services.patches = &patches;
    services.notes = &notes;
    services.strokes = &strokes;
    compositions = std::make_unique<TWCompositionsMgr>(bases, services);
    ASSERT_NE(bases.loadBase(work.base("Tabla.vnb")), nullptr) << bases.lastError();
  }
  void TearDown() override { compositions.reset(); }
  std::string at(const char* name) const { return (dir / name).string(); }

  // Slot `slot` cleared and given a tabla track whose first cell plays a
  // cycle "Outer" that nests "Inner", both made in the track's own library
  // from bols pasted from the base.
  TWComposition& arrangeTabla(std::int64_t slot) {
    EXPECT_TRUE(compositions->clearComposition(slot));
    TWComposition& composition = *compositions->composition(slot);
    EXPECT_EQ(composition.addTrack("Tabla", 2, "Tabla", 3, 1, 90, -10), 1u);
    vela_test::arrangeNestedCycles(*composition.track(0), *bases.baseNamed("Tabla")->library());
    return composition;
  }

  vela_test::BundledBasesDir work{"mgr", {"Tabla.vnb"}};
  fs::path dir = work.dir;
  TWPreferences settings;
  TWSwarManager notes;
  TWStrokesManager strokes{&notes};
  TWComponentsMgr bases{settings, notes, strokes};
  TWPatchTable patches;
  TWCompositionServices services;
  std::unique_ptr<TWCompositionsMgr> compositions;
};

TEST_F(CompositionsMgrTest, SaveAsNamesTheFileAndSaveKeepsABackupOfTheFormerOne) {
  TWComposition& song = arrangeTabla(0);
  EXPECT_FALSE(compositions->saveComposition(0));  // cleared: no path yet
  EXPECT_FALSE(compositions->saveCompositionAs(0, ""));

  ASSERT_TRUE(compositions->saveCompositionAs(0, at("Song"))) << compositions->lastCompositionError();
  EXPECT_EQ(song.path(), at("Song.vnc"));
  const std::string first = slurp(dir / "Song.vnc");
  EXPECT_TRUE(sameBytes(first, compositionBytes(song)));
  EXPECT_FALSE(fs::exists(dir / "Compositions" / "Song.~nc"));  // nothing to back up yet
  EXPECT_FALSE(compositions->wasUpdated());

  ASSERT_TRUE(compositions->setCompositionBPM(72));
  song.setDirty(true);
  EXPECT_TRUE(compositions->wasUpdated());
  ASSERT_TRUE(compositions->saveComposition(0));
  EXPECT_TRUE(sameBytes(slurp(dir / "Compositions" / "Song.~nc"), first));
  EXPECT_NE(slurp(dir / "Song.vnc"), first);
  EXPECT_FALSE(compositions->wasUpdated());

  // A path naming a composition or practice file in any case is kept as it is.
  for (const char* name : {"Mixed.VnC", "upper.VNC", "Other.vnp"}) {
    ASSERT_TRUE(compositions->saveCompositionAs(0, at(name))) << name;
    EXPECT_EQ(song.path(), at(name));
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  }
}

TEST_F(CompositionsMgrTest, OpenedCompositionEqualsTheSavedOneWithoutTheBases) {
  arrangeTabla(0);
  ASSERT_TRUE(compositions->saveCompositionAs(0, at("Song.vnc")));
  const std::string saved = slurp(dir / "Song.vnc");
  TWFactory* base = bases.baseNamed("Tabla")->library();
  compositions->setCurrentItem(base->findItem("All:Dha"));
  compositions->setCurrentFolder(base->firstRootFolder());
  compositions->setReadVersion("VN300");
  compositions->forgetLibrarySelection();
  bases.dropBases();

  compositions->setCurrentTrack(0);
  ASSERT_TRUE(compositions->loadComposition(at("Song.vnc"), 0)) << compositions->lastCompositionError();
  TWComposition* loaded = compositions->composition(0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->tempo(), LMFraction(120));
  EXPECT_EQ(loaded->duration(), 3000);
  ASSERT_EQ(loaded->trackCount(), 1u);
  EXPECT_EQ(loaded->track(0)->channel(), 2);
  EXPECT_EQ(loaded->track(0)->volume(), 90);
  EXPECT_EQ(loaded->path(), at("Song.vnc"));
  EXPECT_FALSE(loaded->practicePart());
  EXPECT_FALSE(compositions->wasUpdated());
  EXPECT_EQ(compositions->currentItem(), nullptr);
  EXPECT_EQ(compositions->currentFolder(), nullptr);
  EXPECT_EQ(compositions->currentTrack(), -1);
  EXPECT_EQ(compositions->readVersion(), "");
  // The nested cycle came with the file.
  TWInstrumentTrack* tabla = loaded->track(0);
  ASSERT_NE(tabla, nullptr);
  EXPECT_EQ(tabla->arrangement()->resolve(0), tabla->instrument()->library()->findItem("All:Dha"));
  // Saved once more and opened again, it is the same to the byte.
  const std::string reloaded = compositionBytes(*loaded);
  ASSERT_TRUE(compositions->saveCompositionAs(0, at("Again.vnc")));
  EXPECT_TRUE(sameBytes(slurp(dir / "Again.vnc"), reloaded));
  ASSERT_TRUE(compositions->loadComposition(at("Again.vnc"), 0));
  EXPECT_TRUE(sameBytes(compositionBytes(*compositions->composition(0)), reloaded));
  EXPECT_FALSE(saved.empty());
}

// Opening used to destroy the slot's composition before the file was read,
// and left a default composition under the path of a file it could not read.
TEST_F(CompositionsMgrTest, DamagedFileKeepsTheSlotAsItWas) {
  arrangeTabla(0);
  ASSERT_TRUE(compositions->saveCompositionAs(0, at("Song.vnc")));
  const std::string good = slurp(dir / "Song.vnc");
  spill(dir / "Broken.vnc", good.substr(0, good.size() / 2));
  spill(dir / "Garbage.vnc", "no composition at all");
  TWComposition* held = compositions->composition(0);

  for (const char* name : {"Broken.vnc", "Garbage.vnc", "Missing.vnc"}) {
    EXPECT_FALSE(compositions->loadComposition(at(name), 0)) << name;
    EXPECT_FALSE(compositions->lastCompositionError().empty()) << name;
    EXPECT_EQ(compositions->composition(0), held) << name;
    EXPECT_EQ(held->path(), at("Song.vnc"));
    EXPECT_TRUE(sameBytes(compositionBytes(*held), good));
  }
  // An empty slot gets a usable stand-in that saves over nothing.
  EXPECT_FALSE(compositions->loadComposition(at("Broken.vnc"), 2));
  ASSERT_NE(compositions->composition(2), nullptr);
  EXPECT_EQ(compositions->composition(2)->path(), "");
  EXPECT_EQ(compositions->composition(2)->trackCount(), 0u);
  EXPECT_FALSE(compositions->saveComposition(2));
  EXPECT_TRUE(sameBytes(slurp(dir / "Broken.vnc"), good.substr(0, good.size() / 2)));
}

TEST_F(CompositionsMgrTest, NewerFileIsRefusedWithTheUpgradeMessage) {
  arrangeTabla(0);
  ASSERT_TRUE(compositions->saveCompositionAs(0, at("Song.vnc")));
  std::string newer = slurp(dir / "Song.vnc");
  const std::size_t tag = newer.find("VN309");  // the composition's tag comes first
  ASSERT_NE(tag, std::string::npos);
  newer.replace(tag, 5, "VN310");
  spill(dir / "Newer.vnc", newer);
  TWComposition* held = compositions->composition(0);

  MessageCatcher catcher;
  EXPECT_FALSE(compositions->loadComposition(at("Newer.vnc"), 0));
  ASSERT_EQ(catcher.messages.size(), 1u);
  EXPECT_EQ(catcher.messages[0], compositionUpgradeMessage());
  EXPECT_EQ(compositions->composition(0), held);
  // A save goes to the composition's own file, never to the newer one.
  held->setDirty(true);
  ASSERT_TRUE(compositions->saveComposition(0));
  EXPECT_TRUE(sameBytes(slurp(dir / "Newer.vnc"), newer));

  EXPECT_FALSE(compositions->loadComposition(at("Newer.vnc"), 3));
  EXPECT_EQ(compositions->composition(3)->path(), "");
  EXPECT_TRUE(compositions->savePracticeParts());
  EXPECT_TRUE(sameBytes(slurp(dir / "Newer.vnc"), newer));
}

// Clearing slot 4 used to index past the four slots.
TEST_F(CompositionsMgrTest, SlotsOutsideZeroToThreeAreRefused) {
  arrangeTabla(0);
  ASSERT_TRUE(compositions->saveCompositionAs(0, at("Song.vnc")));
  const std::int64_t refused[] = {
      -1, 4, 5, 1000, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t slot : refused) {
    EXPECT_EQ(compositions->composition(slot), nullptr) << slot;
    EXPECT_EQ(compositions->track(slot, 0), nullptr) << slot;
    EXPECT_FALSE(compositions->clearComposition(slot)) << slot;
    EXPECT_FALSE(compositions->loadComposition(at("Song.vnc"), slot)) << slot;
    EXPECT_FALSE(compositions->saveComposition(slot)) << slot;
    EXPECT_FALSE(compositions->saveCompositionAs(slot, at("Other.vnc"))) << slot;
    EXPECT_EQ(TWCompositionsMgr::practiceSlot(slot), -1) << slot;
  }
  EXPECT_FALSE(fs::exists(dir / "Other.vnc"));
  for (std::int64_t slot = 0; slot < 4; ++slot) EXPECT_EQ(TWCompositionsMgr::practiceSlot(slot), slot);
  // Empty slots name nothing either.
  EXPECT_EQ(compositions->composition(1), nullptr);
  EXPECT_FALSE(compositions->saveComposition(1));
  EXPECT_EQ(compositions->track(0, 1), nullptr);
  EXPECT_EQ(compositions->track(0, -1), nullptr);
}

TEST_F(CompositionsMgrTest, ClearedCompositionHasTheSettingsOfANewOne) {
  EXPECT_FALSE(compositions->wasUpdated());
  EXPECT_EQ(compositions->compositionBPM(), 120);
  EXPECT_FALSE(compositions->setCompositionBPM(100));  // no main composition yet
  compositions->setCurrentTrack(2);
  ASSERT_TRUE(compositions->clearComposition(0));
  const TWComposition& cleared = *compositions->composition(0);
  EXPECT_EQ(cleared.duration(), 3000);
  EXPECT_EQ(cleared.increaseBy(), 0);
  EXPECT_EQ(cleared.avartans(), 0);
  EXPECT_EQ(cleared.tempoIndex(), 3);
  EXPECT_EQ(cleared.tempo(), LMFraction(120));
  EXPECT_EQ(cleared.cycleBeats(), LMFraction(16));
  EXPECT_EQ(cleared.path(), "");
  EXPECT_EQ(cleared.trackCount(), 0u);
  EXPECT_EQ(compositions->currentTrack(), -1);
  EXPECT_FALSE(compositions->wasUpdated());
}

// Later code divides by the tempo.
TEST_F(CompositionsMgrTest, TempoOfZeroOrLessIsRefused) {
  ASSERT_TRUE(compositions->clearComposition(0));
  for (std::int32_t bad : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_FALSE(compositions->setCompositionBPM(bad)) << bad;
    EXPECT_FALSE(compositions->setCurrentBPM(bad)) << bad;
  }
  EXPECT_EQ(compositions->compositionBPM(), 120);
  ASSERT_TRUE(compositions->setCompositionBPM(90));
  EXPECT_EQ(compositions->compositionBPM(), 90);
  EXPECT_FALSE(compositions->wasUpdated());  // a tempo change does not mark it

  TWFactory* base = bases.baseNamed("Tabla")->library();
  compositions->setCurrentItem(base->findItem("All:Dha"));
  EXPECT_EQ(compositions->currentBPM(), 120);  // not a sequence
  EXPECT_FALSE(compositions->setCurrentBPM(80));
  auto* teentaal = dynamic_cast<TWRhythmicSequence*>(base->findItem("All:Thekas\\Teentaal\\Teentaal"));
  ASSERT_NE(teentaal, nullptr);
  compositions->setCurrentItem(teentaal);
  const LMFraction before = teentaal->tempo();
  EXPECT_FALSE(compositions->setCurrentBPM(0));
  EXPECT_EQ(teentaal->tempo(), before);
  ASSERT_TRUE(compositions->setCurrentBPM(75));
  EXPECT_EQ(compositions->currentBPM(), 75);
}

// Clearing or replacing the main composition used to leave the selection
// naming the items and folders of the tracks it destroyed.
TEST_F(CompositionsMgrTest, ReplacingACompositionForgetsTheSelectionOfItsItems) {
  const struct {
    const char* how;
    bool (*replace)(TWCompositionsMgr&, const std::string& file);
  } cases[] = {
      {"clear", [](TWCompositionsMgr& m, const std::string&) { return m.clearComposition(0); }},
      {"load", [](TWCompositionsMgr& m, const std::string& file) { return m.loadComposition(file, 0); }},
  };
  for (const auto& c : cases) {
    TWComposition& song = arrangeTabla(0);
    ASSERT_TRUE(compositions->saveCompositionAs(0, at("Song.vnc")));
    TWInstrumentTrack* tabla = song.track(0);
    TWFactory* own = tabla->instrument()->library();
    TWRhythmicItem* outer = own->findItem("All:Comp#1\\Outer");
    ASSERT_NE(outer, nullptr);
    compositions->setCurrentTrack(0);
    compositions->selectBase("Tanpura");  // no such base: the current base stays none
    compositions->setCurrentItem(outer);
    EXPECT_EQ(compositions->trackOfItem(outer), tabla);
    EXPECT_EQ(compositions->currentBaseName(), "Tabla");  // the base of the track's name
    EXPECT_EQ(compositions->selectedItemPath(), "Track #1 : Outer");
    compositions->setCurrentFolder(outer->folder());
    ASSERT_TRUE(compositions->setUndo(outer, true, false));
    ASSERT_NE(compositions->undoCopy(), nullptr);

    ASSERT_TRUE(c.replace(*compositions, at("Song.vnc"))) << c.how;
    EXPECT_EQ(compositions->currentItem(), nullptr) << c.how;
    EXPECT_EQ(compositions->currentFolder(), nullptr) << c.how;
    EXPECT_EQ(compositions->currentTrack(), -1) << c.how;
    EXPECT_EQ(compositions->selectedItemPath(), "") << c.how;
    EXPECT_EQ(compositions->undoCopy(), nullptr) << c.how;
  }
  // Items of the bases are no track items, and a practice part's clearing
  // leaves them selected.
  TWFactory* base = bases.baseNamed("Tabla")->library();
  TWRhythmicItem* dha = base->findItem("All:Dha");
  compositions->setCurrentItem(dha);
  EXPECT_EQ(compositions->trackOfItem(dha), nullptr);
  EXPECT_EQ(compositions->selectedItemPath(), "All:Dha");
  ASSERT_TRUE(compositions->clearComposition(1));
  EXPECT_EQ(compositions->currentItem(), dha);
}

// Saving the practice parts reported only true or false, and Exit threw
// that away; now every part that could not be written gives its reason, for
// the message the user gets at Exit.
TEST_F(CompositionsMgrTest, RegressionAFailedPracticePartSaveGaveNoReason) {
  for (std::int64_t slot : {1, 2}) {
    ASSERT_TRUE(compositions->clearComposition(slot));
    TWComposition& part = *compositions->composition(slot);
    for (int i = 0; i < 3; ++i) part.addTrack("Tabla", static_cast<std::uint16_t>(i), "", 0, 1, 80, 0);
    part.setPracticePart(true);
    const std::string name = TWCompositionsMgr::practicePartFile(slot);
    ASSERT_TRUE(compositions->saveCompositionAs(slot, at(name.c_str()))) << compositions->lastCompositionError();
  }
  const std::string second = slurp(dir / "Part2.vnp");
  fs::remove(dir / "Part1.vnp");
  fs::create_directories(dir / "Part1.vnp" / "in the way");
  EXPECT_FALSE(compositions->savePracticeParts());
  EXPECT_NE(compositions->lastCompositionError().find("Part1.vnp"), std::string::npos)
      << compositions->lastCompositionError();
  EXPECT_TRUE(sameBytes(slurp(dir / "Part2.vnp"), second));  // the other part is still written
  fs::remove_all(dir / "Part1.vnp");
  EXPECT_TRUE(compositions->savePracticeParts());
  EXPECT_TRUE(compositions->lastCompositionError().empty());
}

TEST_F(CompositionsMgrTest, PracticePartsRoundTrip) {
  // A part of three arranged tracks: rhythm, melody and drone.
  ASSERT_TRUE(compositions->clearComposition(1));
  TWComposition& part = *compositions->composition(1);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(part.addTrack("Tabla", static_cast<std::uint16_t>(i), "", 0, 1, 80, 0), i + 1u);
  part.setPracticePart(true);
  part.setTempoIndex(5);
  ASSERT_TRUE(compositions->saveCompositionAs(1, at("Part1.vnp"))) << compositions->lastCompositionError();
  const std::string saved = slurp(dir / "Part1.vnp");
  EXPECT_FALSE(fs::exists(dir / "Compositions" / "Part1.~nc"));  // practice parts get no backup

  ASSERT_EQ(compositions->loadPracticePart(1, dir.string()), TWCompositionsMgr::TWPracticePartLoad::read) << compositions->lastCompositionError();
  const TWComposition& loaded = *compositions->composition(1);
  EXPECT_TRUE(loaded.practicePart());
  EXPECT_EQ(loaded.path(), at("Part1.vnp"));
  EXPECT_EQ(loaded.tempoIndex(), 5);
  EXPECT_EQ(loaded.trackCount(), 3u);
  ASSERT_TRUE(compositions->savePracticeParts());
  const std::string again = slurp(dir / "Part1.vnp");
  EXPECT_TRUE(sameBytes(again, compositionBytes(loaded)));
  ASSERT_EQ(compositions->loadPracticePart(1, dir.string()), TWCompositionsMgr::TWPracticePartLoad::read);
  EXPECT_TRUE(sameBytes(compositionBytes(*compositions->composition(1)), again));
  EXPECT_FALSE(saved.empty());
  // Without bundled parts, missing parts get stand-ins that are not saved.
  EXPECT_EQ(compositions->loadPracticePart(2, dir.string()), TWCompositionsMgr::TWPracticePartLoad::standIn);
  EXPECT_NE(compositions->composition(2), nullptr);
  EXPECT_EQ(compositions->loadPracticePart(4, dir.string()), TWCompositionsMgr::TWPracticePartLoad::standIn);
  EXPECT_EQ(compositions->loadPracticePart(0, dir.string()), TWCompositionsMgr::TWPracticePartLoad::standIn);
  EXPECT_TRUE(compositions->savePracticeParts());
  EXPECT_TRUE(sameBytes(slurp(dir / "Part1.vnp"), again));
  EXPECT_FALSE(fs::exists(dir / "Part2.vnp"));
  EXPECT_EQ(TWCompositionsMgr::practicePartFile(3), "Part3.vnp");
  EXPECT_EQ(TWCompositionsMgr::practicePartFile(4), "");
}

// Shut-down reported "practice part track 1 is incomplete" for a part the
// user could do nothing about; such a part is now left unwritten quietly,
// while saving it on purpose still fails.
TEST_F(CompositionsMgrTest, IncompletePracticePartIsNotWrittenNorReportedAtShutDown) {
  ASSERT_TRUE(compositions->clearComposition(1));
  TWComposition& part = *compositions->composition(1);
  part.addTrack("Tabla", 0, "", 0, 1, 80, 0);
  part.addTrack("Nowhere", 1, "", 0, 1, 80, 0);  // no such base: no arrangement
  part.addTrack("Tabla", 2, "", 0, 1, 80, 0);
  part.setPracticePart(true);
  spill(dir / "Part1.vnp", "the former part");
  part.setPath(at("Part1.vnp"));
  part.setDirty(true);
  EXPECT_FALSE(compositions->saveComposition(1));
  EXPECT_FALSE(compositions->isCompletePracticePart(1));
  EXPECT_TRUE(compositions->savePracticeParts());
  EXPECT_EQ(compositions->lastCompositionError(), "");
  EXPECT_EQ(slurp(dir / "Part1.vnp"), "the former part");
  EXPECT_TRUE(part.dirty());
}

TEST_F(CompositionsMgrTest, FailedSaveKeepsThePathAndTheDirtyFlag) {
  arrangeTabla(0);
  ASSERT_TRUE(compositions->saveCompositionAs(0, at("Song.vnc")));
  TWComposition& song = *compositions->composition(0);
  song.setDirty(true);
  EXPECT_FALSE(compositions->saveCompositionAs(0, at("missing/dir/Song.vnc")));
  EXPECT_FALSE(compositions->lastCompositionError().empty());
  EXPECT_TRUE(song.dirty());
  EXPECT_EQ(song.path(), at("Song.vnc"));
  EXPECT_TRUE(compositions->wasUpdated());
}

}  // namespace

namespace {

// A track's item belongs to the composition: the tree's delete would leave
// the track playing a freed item, so it refuses it (tracks remove their own).
TEST_F(CompositionsMgrTest, RegressionDeleteItemOfATrackItemLeftTheTrackPlayingFreedMemory) {
  for (std::int64_t slot : {0, 2}) {
    TWComposition& composition = arrangeTabla(slot);
    TWFactory* own = composition.track(0)->instrument()->library();
    // An item no cell plays, so nothing but the refusal keeps it.
    TWRhythmicItem* loose = own->newRhythmicCycle("Loose", "", own->findFolder("All:Comp#1\\"), LMFraction(1),
                                                  LMFraction(4), LMFraction(4), LMFraction(4));
    ASSERT_NE(loose, nullptr) << slot;
    EXPECT_EQ(compositions->deleteItem(loose), TWCompositionsMgr::kTrackItemRefusal) << slot;
    EXPECT_EQ(own->findItem("All:Comp#1\\Loose"), loose) << slot;
    EXPECT_EQ(compositions->undoCopy(), nullptr) << slot;
  }
  EXPECT_TRUE(compositions->saveCompositionAs(0, at("Arranged.vnc")));
}

}  // namespace
