// Start-up of the whole core in a working directory: the working folders a
// first run needs, and a learner's own base (the generated Pakhawaj base, of
// an instrument no built-in alias names) loaded, listed, selected and saved.
#include "host/core.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "instruments/instrument_alias.h"
#include "library/names_list.h"
#include "platform/host_messages.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CoreStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("vela-core-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    HostMessageSinks sinks;
    sinks.broadcastCoreMessage = [this](const std::string& text) { messages.push_back(text); };
    previousSinks = installHostMessageSinks(std::move(sinks));
  }
  void TearDown() override {
    installHostMessageSinks(std::move(previousSinks));
    fs::remove_all(dir);
  }

  fs::path dir;
  std::vector<std::string> messages;
  HostMessageSinks previousSinks;
};

TEST_F(CoreStartTest, FirstStartInAnEmptyDirectoryMakesTheWorkingFolders) {
  for (int mode : {0, 1}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    TWCore core;
    core.start(mode, dir.string());
    for (const char* folder : {"Bases", "Compositions", "Exported Files"})
      EXPECT_TRUE(fs::is_directory(dir / folder)) << folder << " in mode " << mode;
  }
  EXPECT_TRUE(messages.empty());
}

// The first save skipped its backup without a word, and saving into the
// compositions folder failed, when the folder was missing.
TEST_F(CoreStartTest, RegressionSaveIntoAMissingCompositionsFolderFailed) {
  TWCore core;
  core.start(1, dir.string());
  // Removed while the program runs: the next save makes it again.
  fs::remove_all(dir / "Compositions");
  const std::string song = (dir / "Compositions" / "Song.vnc").string();
  TWCompositionsMgr& compositions = core.compositions();
  ASSERT_TRUE(compositions.clearComposition(0));
  ASSERT_TRUE(compositions.saveCompositionAs(0, song));
  const std::string first = readAll(song);
  ASSERT_FALSE(first.empty());
  ASSERT_TRUE(compositions.setCompositionBPM(90));
  ASSERT_TRUE(compositions.saveComposition(0));
  EXPECT_EQ(readAll(dir / "Compositions" / "Song.~nc"), first);
  EXPECT_NE(readAll(song), first);
  EXPECT_TRUE(messages.empty());
}

TEST_F(CoreStartTest, AFolderThatCannotBeMadeIsToldAndTheOthersAreMade) {
  std::ofstream(dir / "Compositions") << "a file in the way";
  TWCore core;
  core.start(0, dir.string());
  EXPECT_TRUE(fs::is_directory(dir / "Bases"));
  EXPECT_TRUE(fs::is_directory(dir / "Exported Files"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("The folder " + (dir / "Compositions").string() + " cannot be created (", 0), 0u)
      << messages[0];

  // A save that needs it says so again and fails, leaving the file in the way.
  messages.clear();
  ASSERT_TRUE(core.compositions().clearComposition(0));
  EXPECT_FALSE(core.compositions().saveCompositionAs(0, (dir / "Compositions" / "Song.vnc").string()));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(readAll(dir / "Compositions"), "a file in the way");
}

// The base of an instrument no alias named loaded but could be neither
// listed nor selected: the current base silently became the first alias.
TEST_F(CoreStartTest, RegressionALearnersOwnBaseWasNeitherListedNorSelectable) {
  fs::create_directories(dir / "Bases");
  const fs::path pakhawaj = dir / "Bases" / "Pakhawaj.vnb";
  fs::copy_file(fs::path(VELA_TEST_BASES_DIR) / "Pakhawaj.vnb", pakhawaj);
  fs::copy_file(fs::path(VELA_BINARY_DIR) / "run" / "Bases" / "Tabla.vnb", dir / "Bases" / "Tabla.vnb");
  const std::string original = readAll(pakhawaj);

  TWCore core;
  core.start(1, dir.string());  // the default auto-load list names both
  TWComponentsMgr& bases = core.bases();
  ASSERT_EQ(bases.baseCount(), 2u);
  const std::string sep(kNamesSeparator);
  EXPECT_EQ(bases.listBases(TWBaseKind::rhythmic, false), "Pakhawaj" + sep + "Tabla" + sep);
  EXPECT_EQ(bases.listBases(TWBaseKind::all, true), "Pakhawaj" + sep + "Tabla" + sep);
  const TWInstrumentAlias* alias = bases.findAlias("Pakhawaj");
  ASSERT_NE(alias, nullptr);
  EXPECT_TRUE(alias->rhythmic());
  EXPECT_FALSE(alias->melodic());

  TWCompositionsMgr& compositions = core.compositions();
  compositions.selectBase("Tabla");
  compositions.selectBase("Pakhawaj");
  EXPECT_EQ(compositions.currentBaseName(), "Pakhawaj");
  ASSERT_TRUE(compositions.saveCurrentBase());
  EXPECT_EQ(readAll(pakhawaj), original);
  EXPECT_EQ(readAll(dir / "Bases" / "Pakhawaj.~nb"), original);

  // Opened again by the host, it becomes the current base under its alias.
  compositions.selectBase("Tabla");
  ASSERT_TRUE(compositions.openBase(pakhawaj.string(), TWBaseFormat::componentFile));
  EXPECT_EQ(compositions.currentBaseName(), "Pakhawaj");
  EXPECT_TRUE(messages.empty());
}

}  // namespace

namespace {

TEST_F(CoreStartTest, StartUpComputesTheFirstLayoutsOfItsMode) {
  for (int mode : {0, 1}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    TWCore core;
    core.start(mode, dir.string());
    // In the learner's mode the stand-ins of the missing files have their
    // track view and practice part 1 its views; the other mode loads no
    // composition, so there is nothing to lay out.
    const TWViewLayouts* practice = core.views().layoutsOf(TWViewsMgr::practiceView(1));
    if (mode == 0) {
      EXPECT_NE(core.views().layoutsOf(TWViewsMgr::kTrackView), nullptr);
      ASSERT_NE(practice, nullptr);
      EXPECT_EQ(practice->layoutCount(), 3u);
    } else {
      EXPECT_EQ(core.views().layoutsOf(TWViewsMgr::kTrackView), nullptr);
      EXPECT_EQ(practice, nullptr);
    }
    EXPECT_EQ(core.views().layoutsOf(TWViewsMgr::kBolView), nullptr);
  }
}

}  // namespace
