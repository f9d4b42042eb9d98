// What the player's tests share: a bank folder in a fresh temporary
// directory, whose "Tabla.dls" is Debian's General MIDI SoundFont until our
// own banks are built there, and numeric measures of rendered audio.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "perform/player_controller.h"
#include "perform/smf_builder.h"

inline const char* kGeneralMidiBank = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGeneralMidiBank)) GTEST_SKIP() << "fluid-soundfont-gm is not installed";
    dir_ = std::filesystem::temp_directory_path() /
           ("vela_player_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "DLS");
    std::filesystem::create_symlink(kGeneralMidiBank, dir_ / "DLS" / "Tabla.dls");
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string midiPath() const { return (dir_ / "Default.mid").string(); }
  std::string bankDir() const { return (dir_ / "DLS").string(); }

  CVelaPlayerOptions offline(const SmfBuilder& file, std::string banks = "Tabla.dls\xC2\xA7") {
    file.writeTo(midiPath());
    CVelaPlayerOptions options;
    options.midiFile = midiPath();
    options.soundBanks = std::move(banks);
    options.bankDirectory = bankDir();
    options.sink = CVelaSinkKind::offline;
    options.noteReport = [this](int channel, std::uint32_t ordinal) { notes.emplace_back(channel, ordinal); };
    options.segmentEnded = [this] { ++ends; };
    return options;
  }

  // Renders until the end is reported and a second of tails after it.
  std::vector<float> renderAll(CVelaPlayerController& player, double maxSeconds = 60) {
    std::vector<float> audio;
    std::vector<float> block(2 * CVelaPlayerController::kOfflineBlock);
    const auto limit = static_cast<std::size_t>(maxSeconds * CVelaPlayerController::kSampleRate);
    int tail = 0;
    while (audio.size() / 2 < limit && tail < CVelaPlayerController::kSampleRate) {
      if (player.renderOffline(block) == 0) break;
      audio.insert(audio.end(), block.begin(), block.end());
      if (ends > 0) tail += CVelaPlayerController::kOfflineBlock;
    }
    return audio;
  }

  std::filesystem::path dir_;
  std::vector<std::pair<int, std::uint32_t>> notes;
  int ends = 0;
};

// Root mean square of frames [from, to) of interleaved stereo.
inline double rms(const std::vector<float>& audio, std::size_t from, std::size_t to) {
  to = std::min(to, audio.size() / 2);
  if (to <= from) return 0;
  double sum = 0;
  for (std::size_t i = 2 * from; i < 2 * to; ++i) sum += double(audio[i]) * audio[i];
  return std::sqrt(sum / double(2 * (to - from)));
}

// Frames where the level in 64-frame windows jumps up: the window's level is
// at least 4 times that of the window 256 frames before, and above a floor.
// Onsets closer than 2000 frames to the previous one are merged.
inline std::vector<std::size_t> onsets(const std::vector<float>& audio) {
  constexpr std::size_t w = 64;
  std::vector<double> level;
  for (std::size_t f = 0; f + w <= audio.size() / 2; f += w) level.push_back(rms(audio, f, f + w));
  std::vector<std::size_t> found;
  for (std::size_t i = 4; i < level.size(); ++i) {
    if (level[i] > 0.005 && level[i] > 4 * level[i - 4] + 1e-4) {
      const std::size_t frame = i * w;
      if (found.empty() || frame - found.back() > 2000) found.push_back(frame);
    }
  }
  return found;
}
