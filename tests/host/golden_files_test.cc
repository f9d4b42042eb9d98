// Golden files: a small component file, a composition and the preferences,
// written by the running core's stack and compared byte for byte with the
// files kept under tests/host/golden/. A change of any file format must be a
// decision: regenerate them with VELA_UPDATE_GOLDEN=1 and review the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/small_tabla_base.h"
#include "compose/nested_arrangement.h"
#include "compose/composition.h"
#include "host/core.h"
#include "instruments/instrument.h"
#include "library/components_file.h"
#include "library/factory.h"

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Compares `written` with the golden file `name`, or replaces the golden
// file when VELA_UPDATE_GOLDEN is set.
void expectGolden(const std::string& name, const fs::path& written) {
  const fs::path golden = fs::path(VELA_SOURCE_DIR) / "tests/host/golden" / name;
  if (std::getenv("VELA_UPDATE_GOLDEN") != nullptr) {
    fs::copy_file(written, golden, fs::copy_options::overwrite_existing);
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing (VELA_UPDATE_GOLDEN=1 writes it)";
  EXPECT_TRUE(contents(written) == contents(golden)) << name << " no longer matches " << golden;
}

class GoldenFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vela_golden_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Bases");
    fs::create_directories(dir / "Compositions");
    core.preferences().setDirectories(dir.string());
  }
  void TearDown() override { fs::remove_all(dir); }

  // A tabla base: the bols Dha and Ta and a silent default item in "All".
  fs::path writeTablaBase() {
    const fs::path path = dir / "Bases" / "Tabla.vnb";
    vela_test::writeSmallTablaBase(path.string());
    return path;
  }

  fs::path dir;
  TWCore core;
};

// Saves the file loaded from `path` again (marked changed, so it is written).
void resave(TWCore& core, const fs::path& path) {
  TWComponentsFile* file = core.bases().findFile(path.string());
  ASSERT_NE(file, nullptr);
  file->setDirty(true);
  ASSERT_TRUE(core.bases().saveFile(*file));
}

TEST_F(GoldenFilesTest, ComponentFileCompositionAndPreferencesKeepTheirBytes) {
  const fs::path base = writeTablaBase();
  TWInstrument* tabla = core.bases().loadBase(base.string());
  ASSERT_NE(tabla, nullptr) << core.bases().lastError();
  resave(core, base);
  expectGolden("Tabla.vnb", base);

  // Read by another core and saved again, the file keeps its bytes.
  const std::string saved = contents(base);
  {
    TWCore other;
    other.preferences().setDirectories(dir.string());
    ASSERT_NE(other.bases().loadBase(base.string()), nullptr);
    resave(other, base);
    EXPECT_TRUE(contents(base) == saved);
  }

  TWCompositionsMgr& compositions = core.compositions();
  ASSERT_TRUE(compositions.clearComposition(0));
  TWComposition& song = *compositions.composition(0);
  ASSERT_EQ(song.addTrack("Tabla", 2, "Tabla", 3, 1, 90, -10), 1u);
  song.setName("Evening");
  ASSERT_TRUE(song.setTempo(LMFraction(96)));
  vela_test::arrangeNestedCycles(*song.track(0), *tabla->library());
  const fs::path composition = dir / "Compositions" / "Evening.vnc";
  ASSERT_TRUE(compositions.saveCompositionAs(0, composition.string()));
  expectGolden("Evening.vnc", composition);

  // The stored directories are those of this run; the file keeps fixed ones.
  TWPreferences& preferences = core.preferences();
  preferences.exportDirectory = RWCollectableString("C:\\Vela\\Exported Files");
  preferences.basesDirectory = RWCollectableString("C:\\Vela\\Bases");
  ASSERT_TRUE(preferences.save(dir.string()));
  expectGolden("Preferences.dat", dir / "Preferences.dat");
}

}  // namespace
