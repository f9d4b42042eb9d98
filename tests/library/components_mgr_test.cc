// The bases manager over real files in a temporary directory: loading,
// merging, aliases, file names, saving with a backup, importing old
// libraries, and files that cannot be used.
#include "library/components_mgr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/stream_fixture.h"
#include "platform/host_messages.h"
#include "settings/preferences.h"
#include "library/components_file.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/swar_manager.h"
#include "model/any_stroke.h"
#include "model/joined_stroke.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"
#include "instruments/instrument_alias.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "platform/rw_stream.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exact, which the comparisons of saved files depend on. A file that
// can't be opened reads as an empty string and not as an error.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before any caller loads it. An existing file is truncated, and a missing parent
// directory is not created.
void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A small tabla base in memory: sounds Na (right) and Ge (left), a root with
// the silence "-", the bols Na, Ge and Dha, and a four-beat cycle typed in.
struct TablaSource {
  // The instrument is held here, while `library` is just the pointer setLibrary returned after
  // taking the factory over. It is good for as long as the instrument keeps that library.
  std::unique_ptr<TWInstrument> instrument;
  TWFactory* library = nullptr;

  // The order matters: the sounds come first because the bols point at them, and the bols come
  // before the cycle because its beats are typed as bol names that have to be found in the
  // library.
  explicit TablaSource(const RWCString& rootName = "All", const RWCString& name = "Tabla") {
    instrument = std::make_unique<TWRhythmicInstrument>(name);
    TWInstrumentSound* na = instrument->findPart("Right Hand")->addSound("Na", nullptr, nullptr, 60);
    TWInstrumentSound* ge = instrument->findPart("Left Hand")->addSound("Ge", nullptr, nullptr, 36);
    library = instrument->setLibrary(std::make_unique<TWFactory>(instrument.get()));
    library->container().setLegacyLayout(false);
    TWRootFolder* root = library->addRootFolder(rootName);
    // The silence is a joined stroke with no strokes added to it, and it becomes the root's
    // default item.
    root->setDefaultItem(library->newJoinedStroke("-", "", root, nullptr));
    bol(root, "Na", {na});
    bol(root, "Ge", {ge});
    bol(root, "Dha", {na, ge});
    TWFolder* thekas = library->addSubFolder("Thekas", root);
    TWRhythmicCycle* cycle = library->newRhythmicCycle("Short", "", thekas, LMFraction(1), LMFraction(4),
                                                       LMFraction(4), LMFraction(4));
    const char* beats[] = {"Dha", "Dha Ge", "Na", "Dha"};
    std::size_t cell = 0;
    // setCellsFromText returns how far to advance, so a beat of several bols moves the index
    // further. "Dha" takes one cell and "Dha Ge" takes two, so `cell` runs 0, 1, 3, 4 and ends at
    // 5, the cell count the loading test expects.
    for (const char* beat : beats) cell += cycle->setCellsFromText(beat, cell, cell);
    cycle->setAttribute(TWSequenceAttribute::composer, "Ustad");
  }

  // Puts one stroke per sound into a single joined stroke, so Dha strikes the same Na and Ge sound
  // objects that the separate bols use.
  void bol(TWFolder* root, const char* name, std::initializer_list<TWInstrumentSound*> sounds) {
    TWJoinedStroke* item = library->newJoinedStroke(name, "", root, nullptr);
    for (TWInstrumentSound* sound : sounds)
      item->strokeSet().add(std::make_unique<TWAnyStroke>(sound, nullptr, "", 0, 0));
  }

  // Encodes the base through a string stream and a short-lived file record, so no disk file is
  // touched and a test can cut or patch the bytes before writing them out.
  std::string bytes() const {
    TWComponentsFile file("x.vnb", instrument.get(), library);
    std::ostringstream out;
    writeComponentsFile(file, out);
    return out.str();
  }
};

class ComponentsMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time out of each
    // other's directory. Removing it first clears what an interrupted run with the same id may
    // have left.
    dir = fs::temp_directory_path() /
          ("vela-bases-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "Bases");
    // The manager member already exists when SetUp runs, so the tests rely on it reading the
    // directories from the settings when it works, not when it was constructed.
    settings.setDirectories(dir.string());
    HostMessageSinks sinks;
    // The sink captures the fixture and collects host messages in order, which lets tests check
    // both the text and the number of messages.
    sinks.broadcastCoreMessage = [this](const std::string& text) { messages.push_back(text); };
    previousSinks = installHostMessageSinks(std::move(sinks));
  }
  void TearDown() override {
    // The installed sink points into this fixture, so the previous sinks must be back before the
    // fixture is destroyed. Otherwise a later message would be pushed into a dead vector.
    installHostMessageSinks(std::move(previousSinks));
    fs::remove_all(dir);
  }

  std::string basePath(const std::string& name) const { return (dir / "Bases" / name).string(); }
  // A base of `instrument` with one empty root "All".
  std::string writeBareBase(const std::string& name, std::unique_ptr<TWInstrument> instrument) const {
    // The instrument is handed over to this call and does not outlive it. What remains is the
    // file, so a later load has to build everything from its bytes.
    TWFactory* library = instrument->setLibrary(std::make_unique<TWFactory>(instrument.get()));
    library->container().setLegacyLayout(false);
    library->addRootFolder("All");
    TWComponentsFile file("x", instrument.get(), library);
    std::ostringstream out;
    writeComponentsFile(file, out);
    writeAll(basePath(name), out.str());
    return basePath(name);
  }
  // Returns the path so that a call can be nested directly inside loadBase.
  std::string writeBase(const std::string& name, const TablaSource& source) const {
    std::string path = basePath(name);
    writeAll(path, source.bytes());
    return path;
  }

  fs::path dir;
  // Declaration order matters from here on: `strokes` takes the address of `notes`, and the
  // manager is given settings, notes and strokes. Members are destroyed in reverse, so the manager
  // goes before the three objects it was built on.
  TWPreferences settings;
  TWSwarManager notes;
  TWStrokesManager strokes{&notes};
  std::unique_ptr<TWComponentsMgr> mgr = std::make_unique<TWComponentsMgr>(settings, notes, strokes);
  std::vector<std::string> messages;
  HostMessageSinks previousSinks;
};

// Asks the libraries in index order, so the first one that has the path wins. The result is null
// when none has it, and the dynamic_casts at the call sites pass that null on to their assertions.
TWRhythmicItem* item(TWInstrument* base, const char* path) {
  for (std::size_t i = 0; i < base->libraryCount(); ++i)
    if (TWRhythmicItem* found = base->libraryAt(i)->findItem(path)) return found;
  return nullptr;
}

TEST_F(ComponentsMgrTest, SavedBaseLoadsBackEqualWithIdentityKept) {
  // The source is a temporary that is gone when this statement ends, so nothing checked below can
  // be leaning on its objects.
  TWInstrument* base = mgr->loadBase(writeBase("Tabla.vnb", TablaSource()));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->name(), "Tabla");
  EXPECT_EQ(base->baseIndex(), 0);
  ASSERT_EQ(mgr->fileCount(), 1u);
  TWComponentsFile* file = mgr->fileAt(0);
  EXPECT_EQ(file->instrument(), base);
  EXPECT_EQ(file->library(), base->library());
  // File, library and instrument refer to one another, and a load has to set these links in every
  // direction. Saving depends on the file's links to know what to write.
  EXPECT_EQ(base->library()->file(), file);
  EXPECT_EQ(base->library()->owner(), base);

  auto* dha = dynamic_cast<TWJoinedStroke*>(item(base, "All:Dha"));
  auto* cycle = dynamic_cast<TWRhythmicCycle*>(item(base, "All:Thekas\\Short"));
  ASSERT_NE(dha, nullptr);
  ASSERT_NE(cycle, nullptr);
  // One Dha object plays in cells 0, 3 and the first half of beat 2.
  ASSERT_EQ(cycle->cellCount(), 5u);
  // The four beats give the cells Dha, Dha, Ge, Na, Dha at indexes 0 to 4, so Dha sits at 0, 1 and
  // 4. Comparing pointers proves that the cells share one object and did not each load a copy.
  EXPECT_EQ(cycle->cell(0)->item(), dha);
  EXPECT_EQ(cycle->cell(1)->item(), dha);
  EXPECT_EQ(cycle->cell(4)->item(), dha);
  // The second beat holds two bols, so each takes half of a quarter: 1/4 divided by 2 is 1/8.
  EXPECT_EQ(cycle->cell(1)->width(), LMFraction(1, 8));
  // One user per cell that plays the bol, which shows that the back references were rebuilt along
  // with the cells.
  EXPECT_EQ(dha->users().entries(), 3u);
  // The bol strikes sounds of the loaded instrument itself.
  ASSERT_EQ(dha->strokeSet().entries(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(dha->strokeSet().at(i)->instrument(), base);
  EXPECT_EQ(cycle->attribute(TWSequenceAttribute::composer), "Ustad");

  // Save, then load with a fresh manager: the same bytes come out again.
  ASSERT_TRUE(mgr->saveFile(*file));
  const std::string saved = readAll(basePath("Tabla.vnb"));
  // The second manager gets its own notes and strokes managers, so nothing from the first load can
  // help it. It saves over the same file, which is why the first result was read into `saved`
  // beforehand.
  TWSwarManager otherNotes;
  TWStrokesManager otherStrokes(&otherNotes);
  TWComponentsMgr other(settings, otherNotes, otherStrokes);
  ASSERT_NE(other.loadBase(basePath("Tabla.vnb")), nullptr);
  ASSERT_TRUE(other.saveFile(*other.fileAt(0)));
  EXPECT_EQ(readAll(basePath("Tabla.vnb")), saved);
}

TEST_F(ComponentsMgrTest, TwoSpellingsOfOnePathLoadOneFile) {
  const std::string path = writeBase("Tabla.vnb", TablaSource());
  TWInstrument* base = mgr->loadBase(path);
  ASSERT_NE(base, nullptr);
  // The path operator joins without normalising, so these strings really differ: they contain
  // "/./", "/../Bases/" and a double slash. Loading any of them must return the base already held
  // and add neither a file nor a library.
  const std::string spellings[] = {
      path,
      (dir / "Bases" / "." / "Tabla.vnb").string(),
      (dir / "Bases" / ".." / "Bases" / "Tabla.vnb").string(),
      (dir / "Bases/").string() + "/Tabla.vnb",
  };
  for (const std::string& spelling : spellings) {
    EXPECT_EQ(mgr->loadBase(spelling), base) << spelling;
    EXPECT_NE(mgr->findFile(spelling), nullptr) << spelling;
  }
  EXPECT_EQ(mgr->fileCount(), 1u);
  EXPECT_EQ(base->libraryCount(), 1u);
}

TEST_F(ComponentsMgrTest, SecondFileOfTheSameInstrumentMergesIntoTheBase) {
  // Both sources use the default instrument name "Tabla", and that shared name is what makes the
  // second file join the first base. The root names differ so that the libraries can be told
  // apart.
  TWInstrument* base = mgr->loadBase(writeBase("Tabla.vnb", TablaSource("All")));
  TWInstrument* merged = mgr->loadBase(writeBase("Tabla-Kaida.vnb", TablaSource("Kaida")));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(merged, base);
  EXPECT_EQ(mgr->baseCount(), 1u);
  ASSERT_EQ(mgr->fileCount(), 2u);
  ASSERT_EQ(base->libraryCount(), 2u);
  TWFactory* second = base->libraryAt(1);
  // library() answers with the library added last, while libraryAt keeps the order of loading.
  // After a merge, code that needs the first library has to ask for it by index.
  EXPECT_EQ(base->library(), second);
  EXPECT_EQ(second->owner(), base);
  EXPECT_EQ(mgr->fileAt(1)->instrument(), base);
  EXPECT_EQ(mgr->fileAt(1)->library(), second);
  EXPECT_EQ(second->file(), mgr->fileAt(1));
  // The roots of both libraries, the older first.
  EXPECT_EQ(base->libraryAt(0)->firstRootFolder()->storedName(), "All");
  EXPECT_EQ(second->firstRootFolder()->storedName(), "Kaida");
  // The merged items strike the base's own sounds, not those of the
  // instrument object that was read with them and discarded.
  auto* dha = dynamic_cast<TWJoinedStroke*>(second->findItem("Kaida:Dha"));
  ASSERT_NE(dha, nullptr);
  for (std::size_t i = 0; i < dha->strokeSet().entries(); ++i) EXPECT_EQ(dha->strokeSet().at(i)->instrument(), base);

  // Each file writes its own library back.
  ASSERT_TRUE(mgr->saveAll());
  TWSwarManager otherNotes;
  TWStrokesManager otherStrokes(&otherNotes);
  TWComponentsMgr other(settings, otherNotes, otherStrokes);
  // Loaded by itself in a fresh manager, the second file can show just what was written into it,
  // so the missing "All:Dha" proves that the first library did not leak in.
  TWInstrument* kaida = other.loadBase(basePath("Tabla-Kaida.vnb"));
  ASSERT_NE(kaida, nullptr);
  EXPECT_NE(kaida->library()->findItem("Kaida:Dha"), nullptr);
  EXPECT_EQ(kaida->library()->findItem("All:Dha"), nullptr);
}

// A file whose instrument has no library joins the base without adding one,
// and writing it back must not write another file's library into it.
TEST_F(ComponentsMgrTest, FileWithoutLibraryMergesAndWritesNoLibrary) {
  TWInstrument* base = mgr->loadBase(writeBase("Tabla.vnb", TablaSource()));
  // The same name as the loaded base, so the file merges, but its record is given a null library.
  TWRhythmicInstrument bare("Tabla");
  TWComponentsFile record("x", &bare, nullptr);
  std::ostringstream out;
  writeComponentsFile(record, out);
  const std::string path = basePath("Bare.vnb");
  writeAll(path, out.str());
  ASSERT_EQ(mgr->loadBase(path), base);
  EXPECT_EQ(base->libraryCount(), 1u);
  TWComponentsFile* file = mgr->findFile(path);
  ASSERT_NE(file, nullptr);
  // The record must keep the null and not fall back on the base's current library, since that is
  // what saving would then write into this file.
  EXPECT_EQ(file->library(), nullptr);
  ASSERT_TRUE(mgr->saveFile(*file));

  TWSwarManager otherNotes;
  TWStrokesManager otherStrokes(&otherNotes);
  TWComponentsMgr other(settings, otherNotes, otherStrokes);
  TWInstrument* back = other.loadBase(path);
  ASSERT_NE(back, nullptr);
  // No library comes back, yet the instrument itself is still written with its parts.
  EXPECT_EQ(back->libraryCount(), 0u);
  EXPECT_EQ(back->partCount(), base->partCount());
}

// A file that cannot be decoded is abandoned whole: no base, file, folder or
// string of it stays, and the host hears why.
TEST_F(ComponentsMgrTest, UndecodableFilesLeaveTheManagerAsItWas) {
  const std::string good = TablaSource().bytes();
  // A well-formed object of another class, and below it a null reference. Both can be decoded as
  // far as the stream is concerned, so refusing them takes a check of what was read and not just
  // of the stream's state.
  TWInstrumentAlias stranger("x", "y", true, true, "z");
  const std::string wrongClass = vela_test::writeBytes([&](RWvostream& out) { out << &stranger; });
  const std::string nullFile = vela_test::writeBytes([](RWvostream& out) { out << static_cast<const RWCollectable*>(nullptr); });
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"garbage", std::string(200, '\x5a')},
      {"wrong class", wrongClass},
      {"null reference", nullFile},
  };
  // The cuts run from a single byte, through a quarter and a half, to everything but the last
  // byte, so decoding stops at very different depths.
  for (std::size_t cut : {std::size_t{1}, std::size_t{8}, good.size() / 4, good.size() / 2, good.size() - 1})
    cases.push_back({"truncated", good.substr(0, cut)});
  // Flipped bytes in the middle: either refused or read whole, never half.
  for (std::size_t at = 20; at < good.size(); at += good.size() / 7) {
    std::string flipped = good;
    // The exclusive-or turns over the low seven bits, so the byte is certain to differ from the
    // original.
    flipped[at] = static_cast<char>(flipped[at] ^ 0x7f);
    cases.push_back({"flipped", flipped});
  }

  // A base under another name is loaded first, so the checks can show that a failed load leaves
  // existing state alone and not merely that an empty manager stays empty.
  TWInstrument* kept = mgr->loadBase(writeBase("Kept.vnb", TablaSource("All", "Kept")));
  ASSERT_NE(kept, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = basePath("Broken.vnb");
    writeAll(path, c.bytes);
    // Cleared for each case, so the count of one below means exactly one message per refused file.
    messages.clear();
    TWInstrument* loaded = mgr->loadBase(path);
    if (loaded == nullptr) {
      EXPECT_EQ(mgr->baseCount(), 1u);
      EXPECT_EQ(mgr->fileCount(), 1u);
      EXPECT_EQ(mgr->findFile(path), nullptr);
      EXPECT_EQ(kept->libraryCount(), 1u);
      EXPECT_FALSE(mgr->lastError().empty());
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("Broken.vnb"), std::string::npos);
      // The notes and strokes managers are shared by all loads, so anything a half-read file had
      // registered there would still be held after the file was given up.
      EXPECT_EQ(notes.adoptedCount(), 0u);
      EXPECT_EQ(strokes.ownedCount(), 0u);
    } else {
      // A flip that still decodes gives a whole base; take it out again.
      EXPECT_NE(mgr->findFile(path), nullptr);
      // This drops the kept base too, which leaves `kept` dangling. It has to be loaded again
      // before the next case uses it.
      mgr->dropBases();
      kept = mgr->loadBase(basePath("Kept.vnb"));
      ASSERT_NE(kept, nullptr);
    }
  }
}

TEST_F(ComponentsMgrTest, NewerTagGivesTheUpgradeMessageAndLoadsNothing) {
  TablaSource source;
  // Writes a body of its own under the real class id: a tag one above the "VN309" that current
  // files carry, then the instrument. The reader therefore recognises the class and has to stop at
  // the tag.
  vela_test::OldLayout newer(TWComponentsFile::kClassId, [&](RWvostream& out) {
    RWCollectableString("VN310").recursiveSaveOn(out);
    out << static_cast<const RWCollectable*>(source.instrument.get());
  });
  const std::string path = basePath("Newer.vnb");
  writeAll(path, vela_test::writeBytes([&](RWvostream& out) { out << &newer; }));
  EXPECT_EQ(mgr->loadBase(path), nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], TWComponentsMgr::upgradeMessage());
  // Searching backwards from position 0 can match only at the very start, so this checks a prefix
  // and leaves the rest of the message open.
  EXPECT_EQ(messages[0].rfind("This base has been created with a new version of VelaNudra. Please upgrade", 0), 0u);
  EXPECT_EQ(mgr->baseCount(), 0u);
  EXPECT_EQ(mgr->fileCount(), 0u);
}

// A file of "VN306" has no tradition after the instrument's library flag; it
// reads, and the instrument keeps tradition 1. The file is the current one
// with the tag changed and the tradition taken out.
TEST_F(ComponentsMgrTest, OlderTagIsReadInItsOwnLayout) {
  TablaSource source;
  // A marker that can be found in the bytes. Its four bytes are equal, so the search does not
  // depend on byte order.
  source.instrument->setTradition(0x5a5a5a5a);
  std::string bytes = source.bytes();
  const std::string tradition = vela_test::writeBytes([](RWvostream& out) { out << std::int32_t{0x5a5a5a5a}; });
  std::size_t at = bytes.find(tradition);
  ASSERT_NE(at, std::string::npos);
  bytes.erase(at, tradition.size());
  at = bytes.find("VN309");
  ASSERT_NE(at, std::string::npos);
  // The new tag has the same five characters in length, so any length stored with the string stays
  // right.
  bytes.replace(at, 5, "VN306");
  const std::string path = basePath("Old.vnb");
  writeAll(path, bytes);
  TWInstrument* base = mgr->loadBase(path);
  ASSERT_NE(base, nullptr) << mgr->lastError();
  EXPECT_EQ(base->tradition(), 1);
  // The library reports the tag its file was read with, not the current one.
  EXPECT_EQ(base->library()->version(), "VN306");
  EXPECT_NE(base->library()->findItem("All:Dha"), nullptr);
}

// The three inputs are a path with no file, an empty path and a directory. All return null like a
// broken file does, but without a host message.
TEST_F(ComponentsMgrTest, MissingFileLoadsNothingAndSaysNothing) {
  EXPECT_EQ(mgr->loadBase(basePath("Missing.vnb")), nullptr);
  EXPECT_EQ(mgr->loadBase(""), nullptr);
  EXPECT_EQ(mgr->loadBase((dir / "Bases").string()), nullptr);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ComponentsMgrTest, AutoLoadListSkipsEmptyTokensMissingFilesAndPathsOutsideTheDirectory) {
  writeBase("Tabla.vnb", TablaSource());
  writeBase("Tanpura.vnb", TablaSource("All", "Tanpura"));
  // This base is complete and readable, so nothing but its place outside the Bases directory can
  // keep it from loading.
  writeAll(dir / "Outside.vnb", TablaSource("All", "Outside").bytes());
  // Five tokens: one is empty, one names no file and one climbs out of the directory. The first
  // and last load, and the call still returns true. The second base gets index 1, so skipped
  // tokens use up no index.
  settings.autoLoadBases = RWCollectableString("Tabla.vnb;;Missing.vnb;../Outside.vnb;Tanpura.vnb");
  EXPECT_TRUE(mgr->loadAutoLoadBases());
  ASSERT_EQ(mgr->baseCount(), 2u);
  EXPECT_EQ(mgr->baseAt(0)->name(), "Tabla");
  EXPECT_EQ(mgr->baseAt(1)->name(), "Tanpura");
  EXPECT_EQ(mgr->baseAt(1)->baseIndex(), 1);
}

TEST_F(ComponentsMgrTest, FindBaseGoesThroughAliases) {
  mgr->loadBase(writeBase("General.vnb", TablaSource("All", "General")));
  ASSERT_NE(mgr->baseNamed("General"), nullptr);
  // The argument is an alias name, which leads to the base through the alias's base name.
  // "Harmonium" therefore finds the base "General", while "General" itself finds nothing although
  // that base is loaded.
  EXPECT_EQ(mgr->findBase("Harmonium"), mgr->baseNamed("General"));
  EXPECT_EQ(mgr->findBase("General"), nullptr);  // a base name, not an alias
  EXPECT_EQ(mgr->findBase("Nothing"), nullptr);
  EXPECT_EQ(mgr->findBase("Tabla"), nullptr);    // alias without a base

  TWInstrument* general = mgr->baseNamed("General");
  TWRhythmicInstrument other("Other");  // no base, no alias of its name
  EXPECT_EQ(mgr->pickAlias("Tabla", general)->aliasName(), "Tanpura");  // first alias
  EXPECT_EQ(mgr->pickAlias("", &other)->aliasName(), "Tanpura");
  mgr->addAlias(std::make_unique<TWInstrumentAlias>("Other A", "Other", true, false, "Other"));
  mgr->addAlias(std::make_unique<TWInstrumentAlias>("Other B", "Other", true, false, "Other"));
  // The requested alias is kept when it belongs to the instrument. Otherwise the instrument's own
  // first alias is taken, so "Tabla" gives "Other A".
  EXPECT_EQ(mgr->pickAlias("Other B", &other)->aliasName(), "Other B");
  EXPECT_EQ(mgr->pickAlias("Tabla", &other)->aliasName(), "Other A");
}

// A base of an instrument no alias named loaded, but could be neither listed
// nor selected. It now gets an alias of its own name with its kind's flags;
// bases the built-in aliases name keep only those.
TEST_F(ComponentsMgrTest, RegressionBaseOfAnInstrumentWithoutAliasWasNotListed) {
  mgr->loadBase(writeBase("Tabla.vnb", TablaSource()));
  mgr->loadBase(writeBase("Pakhawaj.vnb", TablaSource("All", "Pakhawaj")));
  // "General" is already the base of the built-in alias "Harmonium", so it must not receive an
  // alias of its own name. That is checked after the loop.
  ASSERT_NE(mgr->loadBase(writeBareBase("General.vnb", std::make_unique<TWStringsInstrument>("General"))), nullptr);
  ASSERT_NE(mgr->loadBase(writeBareBase("Swarmandal.vnb", std::make_unique<TWDroneInstrument>("Swarmandal"))),
            nullptr);
  ASSERT_NE(mgr->loadBase(writeBareBase("Sitar.vnb", std::make_unique<TWStringsInstrument>("Sitar"))), nullptr);

  const struct {
    const char* alias;
    bool rhythmic;
    bool melodic;
  } cases[] = {{"Pakhawaj", true, false}, {"Swarmandal", false, false}, {"Sitar", false, true}};
  for (const auto& c : cases) {
    const TWInstrumentAlias* alias = mgr->findAlias(c.alias);
    ASSERT_NE(alias, nullptr) << c.alias;
    // An alias made on loading uses the one name three times, as alias, instrument and base, and
    // this lets findBase reach the base by its own name.
    EXPECT_EQ(alias->instrumentName(), c.alias);
    EXPECT_EQ(alias->baseName(), c.alias);
    EXPECT_EQ(alias->rhythmic(), c.rhythmic) << c.alias;
    EXPECT_EQ(alias->melodic(), c.melodic) << c.alias;
    EXPECT_EQ(mgr->findBase(c.alias), mgr->baseNamed(c.alias));
    EXPECT_EQ(mgr->pickAlias("Tabla", mgr->baseNamed(c.alias)), alias);
  }
  EXPECT_EQ(mgr->findAlias("General"), nullptr);
  const std::string sep(kNamesSeparator);
  // A separator follows each name, the last one included, and the names come in the order their
  // bases were loaded.
  EXPECT_EQ(mgr->listBases(TWBaseKind::rhythmic, false), "Tabla" + sep + "Pakhawaj" + sep);
  EXPECT_EQ(mgr->listBases(TWBaseKind::all, true),
            "Tabla" + sep + "Pakhawaj" + sep + "Harmonium" + sep + "Swarmandal" + sep + "Sitar" + sep);

  // The alias outlives the bases; loading the file again finds it.
  mgr->dropBases();
  ASSERT_NE(mgr->loadBase(basePath("Pakhawaj.vnb")), nullptr);
  EXPECT_EQ(mgr->listBases(TWBaseKind::rhythmic, false), "Pakhawaj" + sep);
}

TEST_F(ComponentsMgrTest, BaseListsByKind) {
  TablaSource tabla;
  mgr->loadBase(writeBase("Tabla.vnb", tabla));
  // A drone and a melodic base, written from instruments of those classes.
  auto writeInstrument = [&](const std::string& name, std::unique_ptr<TWInstrument> instrument) {
    TWFactory* library = instrument->setLibrary(std::make_unique<TWFactory>(instrument.get()));
    library->container().setLegacyLayout(false);
    library->addRootFolder("All");
    TWComponentsFile file("x", instrument.get(), library);
    std::ostringstream out;
    writeComponentsFile(file, out);
    writeAll(basePath(name), out.str());
    return mgr->loadBase(basePath(name));
  };
  ASSERT_NE(writeInstrument("Tanpura.vnb", std::make_unique<TWDroneInstrument>("Tanpura")), nullptr);
  ASSERT_NE(writeInstrument("General.vnb", std::make_unique<TWStringsInstrument>("General")), nullptr);
  ASSERT_NE(writeInstrument("Tumbi.vnb", std::make_unique<TWStringsInstrument>("Tumbi")), nullptr);
  // This alias has the same name as the base it leads to, and the lists below expect that name
  // once.
  mgr->addAlias(std::make_unique<TWInstrumentAlias>("Tumbi", "Tumbi", false, true, "Tumbi"));

  const std::string sep(kNamesSeparator);
  EXPECT_EQ(mgr->listBases(TWBaseKind::rhythmic, false), "Tabla" + sep);
  EXPECT_EQ(mgr->listBases(TWBaseKind::melodic, false), "Harmonium" + sep);
  EXPECT_EQ(mgr->listBases(TWBaseKind::drone, false), "Tanpura" + sep);
  EXPECT_EQ(mgr->listBases(TWBaseKind::all, true), "Tabla" + sep + "Tanpura" + sep + "Harmonium" + sep + "Tumbi" + sep);
  // With the flag false the list leaves out "Tumbi". The melodic list above likewise names just
  // "Harmonium".
  EXPECT_EQ(mgr->listBases(TWBaseKind::all, false), "Tabla" + sep + "Tanpura" + sep + "Harmonium" + sep);
  EXPECT_EQ(mgr->trackInstrumentNames(), "Tabla" + sep + "Tanpura" + sep + "Harmonium" + sep + "Tumbi" + sep);
  // The filter applies when the flag is false. With true "Tanpura" is still listed second, so it
  // starts after the 5 letters of "Tabla" and one separator.
  mgr->setAliasOffered([](const RWCString& alias) { return alias != "Tanpura"; });
  EXPECT_EQ(mgr->listBases(TWBaseKind::all, false), "Tabla" + sep + "Harmonium" + sep);
  EXPECT_EQ(mgr->listBases(TWBaseKind::all, true).find("Tanpura"), 5u + sep.size());
}

TEST_F(ComponentsMgrTest, BaseFileNamesStayInTheBasesDirectory) {
  const std::string bases = (dir / "Bases").string() + "/";
  // The name is the instrument, a dash and the suffix, with the dash dropped when the suffix is
  // empty. "General" contributes no name, which leaves "Bhairav.vnb" or a bare ".vnb". A slash or
  // backslash in either part gives an empty string, while ".." without a separator is just part of
  // a plain file name.
  struct Case {
    const char* instrument;
    const char* suffix;
    std::string expected;
  } cases[] = {
      {"Tabla", "Kaida", bases + "Tabla-Kaida.vnb"},
      {"General", "Bhairav", bases + "Bhairav.vnb"},
      {"Tabla", "", bases + "Tabla.vnb"},
      {"General", "", bases + ".vnb"},
      {"Tabla", "../../etc/passwd", ""},
      {"Tabla", "a\\b", ""},
      {"../Evil", "", ""},
      {"General", "..", bases + "...vnb"},
      {"Ta/bla", "Kaida", ""},
  };
  for (const Case& c : cases) {
    TWRhythmicInstrument instrument(c.instrument);
    // The instrument needs a library to get a file name at all; the bare one after the loop gets
    // an empty string.
    instrument.setLibrary(std::make_unique<TWFactory>());
    EXPECT_EQ(mgr->makeBaseFileName(instrument, c.suffix), c.expected) << c.instrument << " / " << c.suffix;
  }
  TWRhythmicInstrument bare("Tabla");
  EXPECT_EQ(mgr->makeBaseFileName(bare, "Kaida"), "");
}

TEST_F(ComponentsMgrTest, AddLibraryFileMakesALibraryWrittenOnlyBySaving) {
  TWInstrument* base = mgr->loadBase(writeBase("Tabla.vnb", TablaSource()));
  ASSERT_NE(base, nullptr);
  TWFactory* library = mgr->addLibraryFile(*base, "Kaida");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(base->library(), library);
  EXPECT_EQ(base->libraryCount(), 2u);
  ASSERT_NE(library->file(), nullptr);
  EXPECT_EQ(library->file()->fileName(), basePath("Tabla-Kaida.vnb"));
  // The library and its file record exist in memory before anything is on disk. The repeated
  // request below is therefore refused because the manager knows the file, not because it finds
  // one.
  EXPECT_FALSE(fs::exists(basePath("Tabla-Kaida.vnb")));
  EXPECT_EQ(mgr->addLibraryFile(*base, "Kaida"), nullptr);  // that file is known
  EXPECT_EQ(mgr->addLibraryFile(*base, "../Kaida"), nullptr);
  EXPECT_EQ(base->libraryCount(), 2u);
  library->addRootFolder("Kaida");
  ASSERT_TRUE(mgr->saveFile(*library->file()));
  EXPECT_TRUE(fs::exists(basePath("Tabla-Kaida.vnb")));
}

TEST_F(ComponentsMgrTest, SavingTwiceLeavesTheBackupOfTheFileBeforeTheSecondSave) {
  const std::string path = writeBase("Tabla.vnb", TablaSource());
  TWInstrument* base = mgr->loadBase(path);
  TWComponentsFile& file = *mgr->fileAt(0);
  ASSERT_TRUE(mgr->saveFile(file));
  const std::string first = readAll(path);
  // Together with the new root this changes the content, so the second save must produce bytes
  // that can be told apart from the first.
  base->library()->firstRootFolder()->setDefaultItem(nullptr);
  base->library()->addRootFolder("More");
  file.setDirty(true);
  EXPECT_TRUE(mgr->anyDirty());
  ASSERT_TRUE(mgr->saveFile(file));
  EXPECT_FALSE(file.dirty());
  EXPECT_FALSE(mgr->anyDirty());
  // The first save had backed up the file as the test wrote it. The second replaces that backup
  // with the result of the first save, so just one generation is kept.
  EXPECT_EQ(readAll(basePath("Tabla.~nb")), first);
  EXPECT_NE(readAll(path), first);
}

// The backup of a base kept outside the bases folder was skipped without a
// word when that folder was missing; saving makes it again.
TEST_F(ComponentsMgrTest, RegressionBackupSkippedWhenTheBasesFolderWasMissing) {
  fs::create_directories(dir / "Elsewhere");
  const fs::path path = dir / "Elsewhere" / "Tabla.vnb";
  writeAll(path, TablaSource().bytes());
  ASSERT_NE(mgr->loadBase(path.string()), nullptr);
  const std::string before = readAll(path);
  fs::remove_all(dir / "Bases");
  ASSERT_TRUE(mgr->saveFile(*mgr->fileAt(0)));
  // The backup goes into the Bases directory under the file's own name with another extension,
  // even though the base lives elsewhere.
  EXPECT_EQ(readAll(basePath("Tabla.~nb")), before);
  EXPECT_TRUE(messages.empty());
}

// Saving reported true when nothing was written and truncated the file in
// place; now a failed write returns false, keeps the old file and the flag.
// A directory in the file's place was backed up too, emptying the previous
// backup; only a regular file is backed up.
TEST_F(ComponentsMgrTest, RegressionSaveReportedTrueWhenNothingWasWritten) {
  const std::string path = writeBase("Tabla.vnb", TablaSource());
  ASSERT_NE(mgr->loadBase(path), nullptr);
  TWComponentsFile& file = *mgr->fileAt(0);
  const std::string before = readAll(path);

  // The tests run as root, where permissions do not stop a write: a parent
  // that is a regular file does, and so does a directory in the file's place.
  writeAll(dir / "plain", "x");
  fs::create_directories(dir / "Taken.vnb");
  // The backup name that "Taken.vnb" would use. Its old content shows afterwards whether the
  // refused save touched it.
  writeAll(basePath("Taken.~nb"), "previous backup");
  for (const fs::path& target : {dir / "plain" / "Tabla.vnb", dir / "Taken.vnb"}) {
    SCOPED_TRACE(target.string());
    // The one loaded record is pointed at each target in turn, so the original path is no longer
    // written and must still hold its first bytes at the end.
    file.setFileName(target.string());
    file.setDirty(true);
    EXPECT_FALSE(mgr->saveFile(file));
    EXPECT_TRUE(file.dirty());
    EXPECT_FALSE(mgr->lastError().empty());
    // The dirty file is still in the list, so saving everything has to report the same failure and
    // not hide it.
    EXPECT_FALSE(mgr->saveAll());
  }
  EXPECT_TRUE(fs::is_directory(dir / "Taken.vnb"));
  EXPECT_EQ(readAll(path), before);
  EXPECT_EQ(readAll(basePath("Taken.~nb")), "previous backup");
}

TEST_F(ComponentsMgrTest, DropBasesForgetsBasesAndFilesButNotAliases) {
  mgr->loadBase(writeBase("Tabla.vnb", TablaSource()));
  mgr->dropBases();
  EXPECT_EQ(mgr->baseCount(), 0u);
  EXPECT_EQ(mgr->fileCount(), 0u);
  // The alias is still there but leads to no loaded base, so the lookup gives null.
  EXPECT_EQ(mgr->findBase("Tabla"), nullptr);
  EXPECT_NE(mgr->findAlias("Tabla"), nullptr);
  // The same file loads again as a new base.
  EXPECT_NE(mgr->loadBase(basePath("Tabla.vnb")), nullptr);
}

// ---------------------------------------------------------------- old libraries

// A library file of the previous generation: the tag, then the container in
// place (here in the current layout, which tags above "3.0" select), holding
// a root, a folder and a cycle.
std::string legacyLibraryBytes(const RWCString& containerName, const RWCString& rootName, bool legacyLayout) {
  // The factory has no instrument, since these files hold a library alone and the import has to
  // make the instrument itself.
  TWFactory library;
  // Chooses the layout the container is written in and must be set before writing. The .TWB cases
  // pass true and the .lib cases false, while the tag is the same for both.
  library.container().setLegacyLayout(legacyLayout);
  library.container().setName(containerName);
  TWRootFolder* root = library.addRootFolder(rootName);
  TWFolder* cycles = library.addSubFolder("Cycles", root);
  library.newRhythmicCycle("Short", "", cycles, LMFraction(1), LMFraction(4), LMFraction(4), LMFraction(4));
  return vela_test::writeBytes([&](RWvostream& out) {
    RWCollectableString("VN309").recursiveSaveOn(out);
    library.writeContainer(out);
  });
}

TEST_F(ComponentsMgrTest, ImportedLegacyBasesGetNumberedNamesAliasesAndUnwrittenFiles) {
  const std::string twb = (dir / "Tabla.TWB").string();
  writeAll(twb, legacyLibraryBytes("Tabla", "All", true));
  TWInstrument* first = mgr->importLegacyBase(twb);
  ASSERT_NE(first, nullptr) << mgr->lastError();
  EXPECT_TRUE(first->isRhythmic());
  // The container's name selects the kind and the name, and a number follows. Importing the same
  // file again is not treated as a duplicate: it gives "V2Tabla2".
  EXPECT_EQ(first->name(), "V2Tabla1");
  EXPECT_EQ(first->baseIndex(), 0);
  TWInstrumentAlias* alias = mgr->findAlias("V2Tabla1");
  ASSERT_NE(alias, nullptr);
  EXPECT_TRUE(alias->rhythmic());
  EXPECT_FALSE(alias->melodic());
  EXPECT_EQ(mgr->findBase("V2Tabla1"), first);
  ASSERT_NE(first->library()->file(), nullptr);
  EXPECT_EQ(first->library()->file()->fileName(), basePath("V2Tabla1.vnb"));
  EXPECT_FALSE(fs::exists(basePath("V2Tabla1.vnb")));
  EXPECT_EQ(first->library()->version(), "VN309");

  TWInstrument* second = mgr->importLegacyBase(twb);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->name(), "V2Tabla2");

  const std::string drone = (dir / "Tanpura.lib").string();
  writeAll(drone, legacyLibraryBytes("Tanpura", "All", false));
  TWInstrument* tanpura = mgr->importLegacyBase(drone);
  ASSERT_NE(tanpura, nullptr);
  EXPECT_TRUE(tanpura->isDrone());
  EXPECT_EQ(tanpura->name(), "V2Tanpura1");

  const std::string other = (dir / "Sitar.lib").string();
  writeAll(other, legacyLibraryBytes("Sitar", "Yaman", false));
  TWInstrument* strings = mgr->importLegacyBase(other);
  ASSERT_NE(strings, nullptr);
  // A container name that is neither "Tabla" nor "Tanpura" here becomes a strings instrument, and
  // its number starts at 1 because it counts by name. The root "Yaman" turns into the suffix
  // "-Yaman", while the root "All" added none.
  EXPECT_EQ(strings->name(), "V2Strings1");
  EXPECT_EQ(strings->library()->file()->fileName(), basePath("V2Strings1-Yaman.vnb"));
  EXPECT_EQ(mgr->baseCount(), 4u);
}

TEST_F(ComponentsMgrTest, ImportRefusesNamesThatWouldLeaveTheBasesDirectory) {
  // The root name becomes the file name's suffix. Names of the tree may not
  // hold "\\" or ":", but a file can say anything: patch the stored name.
  std::string bytes = legacyLibraryBytes("Sitar", "x", false);
  // The whole encoded string is searched for and replaced, not just its character, so whatever the
  // encoding stores beside the text matches the new name.
  const std::string stored = vela_test::writeBytes([](RWvostream& out) { out << RWCString("x"); });
  const std::string escaping = vela_test::writeBytes([](RWvostream& out) { out << RWCString("../x"); });
  std::size_t at = bytes.find(stored);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, stored.size(), escaping);
  const std::string other = (dir / "Sitar.lib").string();
  writeAll(other, bytes);
  // The suffix "../x" contains a slash, so no file name can be formed, and the import must give up
  // without leaving a base or a file record behind.
  EXPECT_EQ(mgr->importLegacyBase(other), nullptr);
  EXPECT_NE(mgr->lastError().find("file name"), std::string::npos) << mgr->lastError();
  EXPECT_EQ(mgr->baseCount(), 0u);
  EXPECT_EQ(mgr->fileCount(), 0u);
}

TEST_F(ComponentsMgrTest, UndecodableLegacyLibraryLeavesNothing) {
  const std::string twb = (dir / "Broken.TWB").string();
  std::string bytes = legacyLibraryBytes("Tabla", "All", true);
  writeAll(twb, bytes.substr(0, bytes.size() / 2));
  EXPECT_EQ(mgr->importLegacyBase(twb), nullptr);
  EXPECT_EQ(mgr->baseCount(), 0u);
  EXPECT_EQ(mgr->fileCount(), 0u);
  // The alias is part of what an import adds, so a failed one must not leave the name "V2Tabla1"
  // leading nowhere.
  EXPECT_EQ(mgr->findAlias("V2Tabla1"), nullptr);
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
