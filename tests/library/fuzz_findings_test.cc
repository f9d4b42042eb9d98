// Component files found by fuzzing the base reader, kept as fixtures: each
// once crashed the reader or tripped a sanitizer, and must now be refused (or
// loaded) cleanly, leaving the bases manager empty when refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "settings/preferences.h"
#include "library/components_mgr.h"
#include "library/swar_manager.h"
#include "model/strokes_manager.h"

namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VELA_SOURCE_DIR) + "/tests/library/fixtures/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A failed read freed sub-folders in the order it made them, and a folder
// whose parent was a sibling freed before it reached the freed parent; or it
// freed a folder before an item it held, which the library still listed (a
// stroke read where a root folder belongs, then freed as of the wrong class).
TEST(FuzzFindingsTest, ObjectsFreedBeforeWhatReferredToThemAreRefusedCleanly) {
  for (const char* name : {"subfolder_parent_freed_first_1.vnb", "subfolder_parent_freed_first_2.vnb",
                           "item_whose_folder_was_freed_first.vnb"}) {
    SCOPED_TRACE(name);
    TWPreferences settings;
    settings.basesDirectory = RWCollectableString("/nonexistent-vela-fixtures");
    TWSwarManager notes;
    TWStrokesManager strokes(&notes);
    TWComponentsMgr bases(settings, notes, strokes);
    std::istringstream bytes(fixture(name));
    EXPECT_EQ(bases.loadBaseFrom(bytes, "/nonexistent-vela-fixtures/Finding.vnb"), nullptr);
    EXPECT_EQ(bases.baseCount(), 0u);
    EXPECT_EQ(bases.fileCount(), 0u);
  }
}

}  // namespace
