// The built MIDIToWave run as the core runs it: an argument vector, no shell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/wave_file.h"
#include "perform/smf_builder.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
  int exit = -1;
  std::string out, err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MidiToWave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vela_midi_to_wave_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::create_directory_symlink(fs::path(VELA_BINARY_DIR) / "run" / "DLS", dir_ / "DLS");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The program with `arguments` in the test's folder; its output is caught
  // by a shell that only redirects ("$@" passes the vector on untouched).
  Ran run(const std::vector<std::string>& arguments) {
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" > .out 2> .err", VELA_CONVERTER};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    Ran r;
    r.exit = startProcess("/bin/sh", shell, dir_.string());
    r.out = slurp(dir_ / ".out");
    r.err = slurp(dir_ / ".err");
    fs::remove(dir_ / ".out");
    fs::remove(dir_ / ".err");
    return r;
  }

  // Two tabla strokes a beat apart at 120 bpm, the second at 1 s.
  std::string strokes() {
    SmfBuilder file;
    file.tempo(0, 120).track().program(0, 0, 108, 0).note(480, 480, 0, 60).note(960, 480, 0, 62).endAt(1440);
    const std::string path = (dir_ / "strokes.mid").string();
    file.writeTo(path);
    return path;
  }

  std::vector<std::string> command(const std::string& input, const std::string& output, std::int64_t frames,
                                   std::vector<std::string> banks = {"Tabla.dls"}) {
    std::vector<std::string> args = {"/i", input, "/o", output, "/n", std::to_string(frames),
                                     "/f", (dir_ / "DLS").string(), "/d"};
    args.insert(args.end(), banks.begin(), banks.end());
    return args;
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(MidiToWave, HelpSaysHowToUseItAndWrongLinesExitNonZero) {
  const Ran help = run({"--help"});
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("Usage: MIDIToWave /i MIDI-FILE"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{}, {"/i", "a.mid"}, {"/o", "a.wav", "/i", "a.mid", "/n", "1", "/f", "DLS", "/d"},
        {"/i", "a.mid", "/o", "a.wav", "/n", "ten", "/f", "DLS", "/d"}}) {
    const Ran r = run(bad);
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("MIDIToWave: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"DLS"}));
}

TEST_F(MidiToWave, WritesTheWholeFileWithItsReleaseAsSixteenBitStereo) {
  const std::string output = (dir_ / "strokes.wav").string();
  const Ran r = run(command(strokes(), output, 1000));
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");  // it shows nothing
  const TestWave wave = readTestWave(output);
  ASSERT_TRUE(wave.ok) << wave.problem;
  EXPECT_EQ(wave.format, 1);
  EXPECT_EQ(wave.channels, 2);
  EXPECT_EQ(wave.rate, 44100u);
  EXPECT_EQ(wave.bits, 16);
  // /n is a minimum, not a cut: 1.5 s of music, then the release to silence.
  const std::size_t music = 66150;
  EXPECT_GE(wave.frames(), music);
  EXPECT_LE(wave.frames(), music + 44100);
  EXPECT_LT(wave.rms(0, 22000), 1e-4);           // nothing before the first stroke
  EXPECT_GT(wave.rms(22050, 22050 + 4410), 1e-3);  // the first stroke sounds
  EXPECT_GT(wave.rms(44100, 44100 + 4410), 1e-3);  // and the second
  EXPECT_EQ(wave.rms(wave.frames() - 441, wave.frames()), 0.0);  // it has rung out
}

TEST_F(MidiToWave, FramesAskedForBeyondTheMusicAreSilence) {
  const std::string output = (dir_ / "long.wav").string();
  ASSERT_EQ(run(command(strokes(), output, 200000)).exit, 0);
  const TestWave wave = readTestWave(output);
  ASSERT_TRUE(wave.ok) << wave.problem;
  EXPECT_EQ(wave.frames(), 200000u);
  EXPECT_EQ(wave.rms(120000, 200000), 0.0);
}

// The output name is one argument: blanks, quotes, $() and backquotes are
// part of it and nothing runs.
TEST_F(MidiToWave, AHostileNameIsWrittenExactlyAndRunsNothing) {
  const std::string name = "take 'one' \"two\" $(touch x) `touch y`; touch z &.wav";
  const Ran r = run(command(strokes(), (dir_ / name).string(), 0));
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(entries(), (std::vector<std::string>{"DLS", "strokes.mid", name}));
  // Relative names are relative to the converter's folder; a leading "-"
  // is no option either.
  ASSERT_EQ(run(command("strokes.mid", "-o " + name + " copy", 0)).exit, 0);
  EXPECT_TRUE(fs::is_regular_file(dir_ / ("-o " + name + " copy")));
}

TEST_F(MidiToWave, FailuresLeaveTheTargetAsItWas) {
  const fs::path target = dir_ / "kept.wav";
  std::ofstream(target) << "older take";
  const std::string input = strokes();
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {command(input, target.string(), 0, {"Missing.dls"}), "Missing.dls"},
      {command(input, target.string(), 0, {"../DLS/Tabla.dls"}), "../DLS/Tabla.dls"},
      {command((dir_ / "none.mid").string(), target.string(), 0), "none.mid"},
      {command(target.string(), target.string(), 0), "kept.wav"},  // not a MIDI file
  };
  for (const auto& c : cases) {
    const Ran r = run(c.args);
    EXPECT_EQ(r.exit, 1) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(slurp(target), "older take");
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"DLS", "kept.wav", "strokes.mid"}));
}

}  // namespace
