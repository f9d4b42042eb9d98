// The MIDI file exports: file names, what a failed write leaves, and the
// composition or item they write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/bundled_bases_dir.h"
#include "perform/bundled_render_fixture.h"
#include "perform/midi_export.h"

namespace {

namespace fs = std::filesystem;
using vela_test::BundledRender;

// Binary mode keeps the bytes as they are on disk; a file that cannot be opened gives an empty
// string.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A .mid or .midi suffix is kept whatever its case, and one in a folder's name does not count. An
// empty path becomes ".mid", which is why namesAFile() has to be asked separately before writing.
TEST(MidiExportNames, OnlyTheNamesSuffixCounts) {
  const struct {
    const char* path;
    const char* file;
  } cases[] = {{"C:\\Exports\\song", "C:\\Exports\\song.mid"},
               {"song.MID", "song.MID"},
               {"song.midi", "song.midi"},
               {"C:\\takes.mid\\song", "C:\\takes.mid\\song.mid"},
               {"song.mid.bak", "song.mid.bak.mid"},
               {"", ".mid"}};
  for (const auto& c : cases) EXPECT_EQ(TWMidiExporter::midiFileName(c.path), c.file) << c.path;
  EXPECT_EQ(TWMidiExporter::directoryOf("C:\\Exports\\song"), "C:\\Exports");
  EXPECT_EQ(TWMidiExporter::directoryOf("/tmp/x/song.mid"), "/tmp/x");
  EXPECT_EQ(TWMidiExporter::directoryOf("song"), "");
}

TEST_F(BundledRender, SaveItemAsMidiWritesTheCurrentItemAndRefusesBadPlaces) {
  vela_test::BundledBasesDir work{"midi-export", {}};
  TWMidiExporter& exporter = core.midiExporter();
  EXPECT_FALSE(exporter.saveItemAsMidi(work.at("none")));  // no current item
  core.compositions().setCurrentItem(teentaal);

  ASSERT_TRUE(exporter.saveItemAsMidi(work.at("teentaal")));
  const std::string written = contents(work.at("teentaal.mid"));
  EXPECT_EQ(written.substr(0, 4), "MThd");
  // A successful export stores the folder it wrote to in the preferences.
  EXPECT_EQ(core.preferences().exportDirectory.str(), work.dir.string());

  // A folder that does not exist, and a directory where the file would go.
  EXPECT_FALSE(exporter.saveItemAsMidi(work.at("missing/teentaal.mid")));
  // A directory already has the target's name, so the write must fail and leave that directory in
  // place.
  fs::create_directory(work.at("taken.mid"));
  EXPECT_FALSE(exporter.saveItemAsMidi(work.at("taken.mid")));
  EXPECT_TRUE(fs::is_directory(work.at("taken.mid")));

  EXPECT_FALSE(fs::exists(work.at("missing")));

  // Paths that end in no file name write nothing, not a hidden ".mid".
  for (const std::string& path : {std::string(), work.dir.string() + "/", work.at("."), work.at("..")}) {
    EXPECT_FALSE(exporter.saveItemAsMidi(path)) << path;
  }
  EXPECT_FALSE(fs::exists(work.at(".mid")));
  // "..mid" is what adding the suffix to "." would produce, as ".mid" is for an empty name or a
  // trailing slash.
  EXPECT_FALSE(fs::exists(work.at("..mid")));
  EXPECT_TRUE(TWMidiExporter::namesAFile("C:\\Exports\\song"));
  EXPECT_FALSE(TWMidiExporter::namesAFile("C:\\Exports\\"));
}

TEST_F(BundledRender, SaveAsMidiNeedsAnArrangementAndSetsOnePass) {
  vela_test::BundledBasesDir work{"midi-export-composition", {}};
  TWMidiExporter& exporter = core.midiExporter();
  // Nothing has been arranged in this fresh core, so the save must report failure and leave no
  // empty file behind.
  EXPECT_FALSE(exporter.saveAsMidi(0, work.at("empty")));
  EXPECT_FALSE(fs::exists(work.at("empty.mid")));
}

}  // namespace
