// The writer keeps no identity for the classes registered as never shared
// (cells, cell records). Where that rule held, writing the
// bundled bases and practice parts with every object tracked gives the very
// same bytes; and the bytes are those of the bundled files themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "common/bundled_bases_dir.h"
#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "host/core.h"
#include "library/components_file.h"
#include "platform/rw_stream.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string bytesOf(const RWCollectable& object, bool trackEvery) {
  std::ostringstream bytes;
  RWpostream out(bytes);
  out.setTrackEveryObject(trackEvery);
  out << &object;
  EXPECT_TRUE(out.good());
  return bytes.str();
}

TEST(NeverSharedClasses, BundledFilesWriteTheSameBytesWithEveryObjectTracked) {
  const char* bases[] = {"Tabla.vnb", "Harmonium-All.vnb", "Tanpura.vnb"};
  vela_test::BundledBasesDir dir("never-shared", {bases[0], bases[1], bases[2]});
  TWCore core;
  core.preferences().setDirectories(dir.dir.string());
  for (const char* name : bases) {
    const std::string path = dir.base(name);
    ASSERT_NE(core.bases().loadBase(path), nullptr) << name << ": " << core.bases().lastError();
    const TWComponentsFile* file = core.bases().findFile(path);
    ASSERT_NE(file, nullptr) << name;
    const std::string written = bytesOf(*file, false);
    EXPECT_TRUE(written == bytesOf(*file, true)) << name;
    EXPECT_TRUE(written == slurp(path)) << name;
  }
  for (std::int64_t part = 1; part <= 3; ++part) {
    const std::string name = TWCompositionsMgr::practicePartFile(part);
    fs::copy_file(fs::path(VELA_BINARY_DIR) / "practice" / name, dir.dir / name);
    ASSERT_EQ(core.compositions().loadPracticePart(part, dir.dir.string()),
              TWCompositionsMgr::TWPracticePartLoad::read)
        << name;
    const TWComposition* composition = core.compositions().composition(part);
    ASSERT_NE(composition, nullptr) << name;
    const std::string written = bytesOf(*composition, false);
    EXPECT_TRUE(written == bytesOf(*composition, true)) << name;
    EXPECT_TRUE(written == slurp(dir.dir / name)) << name;
  }
}

}  // namespace
