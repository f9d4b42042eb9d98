#include "perform/wave_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/wave_file.h"
#include "model/fraction.h"
#include "perform/bundled_render_fixture.h"
#include "perform/smf_reader.h"
#include "platform/rw_cstring.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(WaveLength, FramesAndKilobytesOfOnePass) {
  const struct {
    LMFraction beats, tempo;
    std::int64_t ms, frames;
    std::int32_t kb;
  } cases[] = {
      {LMFraction(16), LMFraction(120), 8000, 352800, 1378},
      {LMFraction(16), LMFraction(80), 12000, 529200, 2067},
      {LMFraction(7, 2), LMFraction(90), 2333, 102885, 401},  // whole ms first, then whole frames
      {LMFraction(12), LMFraction(241, 2), 5975, 263497, 1029},
      {LMFraction(0), LMFraction(120), 0, 0, 0},
      {LMFraction(16), LMFraction(0), 0, 0, 0},
      // Far beyond 32 bits: no overflow, and the host's kilobytes saturate.
      {LMFraction(2147483647), LMFraction(1, 1000), 0, 0, 2147483647},
  };
  for (const auto& c : cases) {
    const TWWaveExporter::WaveLength length = TWWaveExporter::waveLength(c.beats, c.tempo);
    if (c.kb == 2147483647) {
      EXPECT_GT(length.frames, std::int64_t{1} << 40);
    } else {
      EXPECT_EQ(length.milliseconds, c.ms) << c.beats.numerator() << " at " << c.tempo.numerator();
      EXPECT_EQ(length.frames, c.frames);
    }
    EXPECT_EQ(TWWaveExporter::kilobytes(length.frames), c.kb);
  }
}

TEST(WaveExportNames, WaveFileNamesAndBankLists) {
  const struct {
    const char* path;
    const char* name;
  } names[] = {
      {"/tmp/take", "/tmp/take.wav"},     {"/tmp/take.WAV", "/tmp/take.WAV"}, {"/tmp/take.Wav", "/tmp/take.Wav"},
      {"/tmp/t.wav/x", "/tmp/t.wav/x.wav"}, {"/tmp/take.wave", "/tmp/take.wave.wav"}, {"", ".wav"},
  };
  for (const auto& n : names) EXPECT_EQ(TWWaveExporter::waveFileName(n.path), n.name) << n.path;
  EXPECT_EQ(TWWaveExporter::bankList(RWCString("Tabla.dls\xC2\xA7Harmonium.dls\xC2\xA7Tabla.dls\xC2\xA7\xC2\xA7")),
            (Args{"Tabla.dls", "Harmonium.dls"}));
  EXPECT_TRUE(TWWaveExporter::bankList(RWCString("")).empty());
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bundled bases with the working directory a fresh folder (banks linked
// in), and stand-ins for the converter written as small scripts.
class WaveExport : public vela_test::BundledRender {
 protected:
  void SetUp() override {
    BundledRender::SetUp();
    dir_ = fs::temp_directory_path() /
           ("vela_wave_export_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
    fs::create_directory_symlink(fs::path(VELA_BINARY_DIR) / "run" / "DLS", dir_ / "DLS");
    core.preferences().workingDirectory = dir_.string() + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }

  TWWaveExporter& exporter() { return core.waveExporter(); }

  // A converter stand-in: a shell script whose body sees the arguments as
  // $1, $2, ... (the script is run directly, not through a command line).
  std::string standIn(const std::string& name, const std::string& body) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }
  // Records its arguments, one per line... as NUL-separated fields.
  std::string recorder(const std::string& then) {
    return standIn("recorder", "printf '%s\\0' \"$@\" > \"" + (dir_ / "args").string() + "\"\n" + then);
  }
  Args recorded() const {
    const std::string text = slurp(dir_ / "args");
    Args args;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\0', from)) != std::string::npos; from = at + 1)
      args.push_back(text.substr(from, at - from));
    return args;
  }
  std::string wd(const char* name) const { return (dir_ / name).string(); }
  std::string out(const std::string& name) const { return (dir_ / "out" / name).string(); }

  fs::path dir_;
};

// Two tracks on the main composition playing Tabla.dls and Harmonium.dls,
// with an output path without extension.
TEST_F(WaveExport, TheTwoBankCommandLineAsAnArgumentVector) {
  ASSERT_TRUE(core.compositions().clearComposition(0));
  TWComposition* main = core.compositions().composition(0);
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->addTrack("Tabla", 0, "Tabla", 0, 16, 80, 0), 1u);
  ASSERT_EQ(main->addTrack("Harmonium", 1, "Harmonium", 0, 16, 80, 0), 2u);
  ASSERT_NE(main->firstPlayableTrack(), nullptr);
  TWRhythmicSequence* arrangement = main->firstPlayableTrack()->arrangement();
  ASSERT_NE(arrangement, nullptr);
  ASSERT_TRUE(arrangement->setLength(LMFraction(16)));
  ASSERT_EQ(arrangement->length(), LMFraction(16));
  ASSERT_EQ(main->tempo(), LMFraction(120));
  EXPECT_EQ(exporter().waveFrames(0), 352800);
  EXPECT_EQ(exporter().waveFileSize(0), 1378);

  exporter().setConverter(recorder(": > \"$4\""));
  EXPECT_TRUE(exporter().saveAsWave(0, out("take two")));
  EXPECT_EQ(recorded(), (Args{"/i", wd("Default.mid"), "/o", out("take two.wav"), "/n", "352800", "/f", wd("DLS"), "/d",
                              "Tabla.dls", "Harmonium.dls"}));
  EXPECT_EQ(std::string(core.preferences().exportDirectory.view()), (dir_ / "out").string());
  // "Default.mid" in the working directory is what the converter was given.
  TWSmfSong song;
  std::string error;
  EXPECT_TRUE(readSmfFile(wd("Default.mid"), song, error)) << error;
}

TEST_F(WaveExport, SuccessOnlyWhenTheConverterExitedZeroAndTheFileIsThere) {
  core.compositions().setCurrentItem(teentaal);
  const std::int64_t frames = exporter().itemWaveFrames();
  EXPECT_GT(frames, 0);
  EXPECT_EQ(exporter().itemWaveFileSize(), TWWaveExporter::kilobytes(frames));
  const struct {
    const char* body;
    bool result;
  } cases[] = {
      {": > \"$4\"", true},
      {"exit 0", false},                // said it worked, wrote nothing
      {": > \"$4\"; exit 3", false},    // wrote something, then failed
      {"kill -9 $$", false},            // died
      {"mkdir \"$4\"", false},          // not a file
  };
  for (const auto& c : cases) {
    fs::remove_all(out("item.wav"));
    exporter().setConverter(recorder(c.body));
    EXPECT_EQ(exporter().saveItemAsWave(out("item")), c.result) << c.body;
    EXPECT_EQ(recorded().at(5), std::to_string(frames));
  }
  exporter().setConverter(wd("no-such-converter"));
  EXPECT_FALSE(exporter().saveItemAsWave(out("item")));
  exporter().setConverter(wd("DLS"));  // not a program
  EXPECT_FALSE(exporter().saveItemAsWave(out("item")));
}

TEST_F(WaveExport, NothingToExportIsFalseWithoutRunningTheConverter) {
  exporter().setConverter(recorder(": > \"$4\""));
  core.compositions().setCurrentItem(nullptr);
  EXPECT_FALSE(exporter().saveItemAsWave(out("item")));
  EXPECT_EQ(exporter().itemWaveFrames(), 0);
  EXPECT_EQ(exporter().waveFileSize(7), 0);
  EXPECT_EQ(exporter().waveFileSize(-1), 0);
  EXPECT_FALSE(fs::exists(dir_ / "args"));
}

// A converter that hangs is ended after the limit; what it was writing
// beside the target goes with it and the export is false.
TEST_F(WaveExport, AHungConverterIsKilledAfterTheLimit) {
  exporter().setConverter(standIn("hangs", ": > \"$4.tmp-$$\"\necho $$ > \"" + wd("pid") + "\"\nexec sleep 60"));
  exporter().setTimeLimit(std::chrono::milliseconds(300));
  EXPECT_EQ(exporter().timeLimit(0), std::chrono::milliseconds(300));
  EXPECT_EQ(exporter().timeLimit(441000), std::chrono::milliseconds(300 + 20000));  // twice the music's 10 s
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(exporter().runConverter(wd("Default.mid"), out("hung"), wd("DLS"), {"Tabla.dls"}, 0));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  const int pid = std::stoi(slurp(dir_ / "pid"));
  EXPECT_NE(::kill(pid, 0), 0);  // gone, and reaped
  EXPECT_FALSE(fs::exists(out("hung.wav")));
  EXPECT_FALSE(fs::exists(out("hung.wav.tmp-" + std::to_string(pid))));
}

// Through the real converter: the current item under a name with blanks,
// quotes, $() and backquotes, written under exactly that name.
TEST_F(WaveExport, TheConverterWritesAHostileNameExactlyAndRunsNothing) {
  exporter().setConverter(VELA_CONVERTER);
  core.compositions().setCurrentItem(teentaal);
  const std::string name = "Teentaal \"take\" 'one' $(touch x) `touch y`";
  ASSERT_TRUE(exporter().saveItemAsWave(out(name)));
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(dir_ / "out")) written.push_back(e.path().filename().string());
  EXPECT_EQ(written, (Args{name + ".wav"}));
  for (const char* ran : {"x", "y"}) {
    EXPECT_FALSE(fs::exists(dir_ / ran));
    EXPECT_FALSE(fs::exists(dir_ / "out" / ran));
  }
  const TestWave wave = readTestWave(out(name + ".wav"));
  ASSERT_TRUE(wave.ok) << wave.problem;
  // The whole music: lead-in, one pass and the release, at least /n frames.
  EXPECT_GT(wave.frames(), static_cast<std::size_t>(exporter().itemWaveFrames()));
  EXPECT_GT(wave.rms(0, wave.frames()), 1e-3);
}

}  // namespace
