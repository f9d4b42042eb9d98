// Offline renders of the built sound banks through FluidSynth (the library),
// dry: no reverb or chorus, so what is measured is the bank's own sound.
#pragma once

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vela_test {

constexpr double kRenderRate = 44100;

// The built bank `file` (in run/DLS/ of the build tree).
inline std::string builtBank(const std::string& file) { return std::string(VELA_BINARY_DIR) + "/run/DLS/" + file; }

// FluidSynth shuts libinstpatch down with its last synth, and libinstpatch
// started again reports a failed assertion for every DLS region it loads (a
// fault of its re-initialisation, not of the file); one synth kept alive for
// the whole test program keeps it up.
inline void keepDlsReaderUp() {
  struct Keeper {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    ~Keeper() {
      delete_fluid_synth(synth);
      delete_fluid_settings(settings);
    }
  };
  static Keeper keeper;
}

class BankRenderer {
 public:
  explicit BankRenderer(const std::string& file) {
    keepDlsReaderUp();
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", kRenderRate);
    fluid_settings_setint(settings_, "synth.reverb.active", 0);
    fluid_settings_setint(settings_, "synth.chorus.active", 0);
    fluid_settings_setnum(settings_, "synth.gain", 0.5);
    synth_ = new_fluid_synth(settings_);
    font_ = fluid_synth_sfload(synth_, builtBank(file).c_str(), 0);
  }
  ~BankRenderer() {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }
  BankRenderer(const BankRenderer&) = delete;
  BankRenderer& operator=(const BankRenderer&) = delete;

  bool loaded() const { return font_ != FLUID_FAILED; }

  // Selects bank 108/0 and `program` on channel 0 the way a MIDI file does
  // (controllers 0 and 32, then the program change); false when the bank has
  // no such instrument.
  bool select(int program) {
    fluid_synth_cc(synth_, 0, 0, 108);
    fluid_synth_cc(synth_, 0, 32, 0);
    if (fluid_synth_program_change(synth_, 0, program) != FLUID_OK) return false;
    fluid_preset_t* preset = fluid_synth_get_channel_preset(synth_, 0);
    return preset && fluid_preset_get_banknum(preset) == 108 && fluid_preset_get_num(preset) == program;
  }

  // The left channel of `seconds` after a note-on of `key` at velocity 100
  // at frame 0, with its note-off after `holdSeconds` (never when negative).
  // FluidSynth renders in blocks of 64 frames and starts events at a block's
  // start, so both times are rounded up to whole blocks.
  std::vector<float> render(int key, double seconds, double holdSeconds = -1) {
    silence();
    auto blocks = [](double s) { return static_cast<std::size_t>(std::ceil(s * kRenderRate / 64.0)); };
    std::vector<float> left(blocks(seconds) * 64), right(left.size());
    std::size_t hold = holdSeconds < 0 ? left.size() : blocks(holdSeconds) * 64;
    fluid_synth_noteon(synth_, 0, key, 100);
    for (std::size_t done = 0; done < left.size(); done += 64) {
      if (done == hold) fluid_synth_noteoff(synth_, 0, key);
      fluid_synth_write_float(synth_, 64, left.data() + done, 0, 1, right.data() + done, 0, 1);
    }
    return left;
  }

 private:
  // Stops every voice and renders until the last one has faded out, so the
  // next render starts from silence.
  void silence() {
    fluid_synth_all_sounds_off(synth_, -1);
    float left[64], right[64];
    for (int block = 0; block < 4096; ++block) {
      fluid_synth_write_float(synth_, 64, left, 0, 1, right, 0, 1);
      if (fluid_synth_get_active_voice_count(synth_) == 0) return;
    }
    ADD_FAILURE() << "voices still sounding after all sounds off";
  }

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  int font_ = FLUID_FAILED;
};

// RMS of signal[from, to) in seconds.
inline double rms(const std::vector<float>& signal, double from, double to) {
  std::size_t a = static_cast<std::size_t>(from * kRenderRate);
  std::size_t b = std::min(signal.size(), static_cast<std::size_t>(to * kRenderRate));
  double sum = 0;
  for (std::size_t i = a; i < b; ++i) sum += double{signal[i]} * signal[i];
  return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

inline double peak(const std::vector<float>& signal) {
  double highest = 0;
  for (float x : signal) highest = std::max(highest, std::fabs(double{x}));
  return highest;
}

// The time of the first sample above `share` of the peak.
inline double onsetSeconds(const std::vector<float>& signal, double share = 0.01) {
  double limit = share * peak(signal);
  for (std::size_t i = 0; i < signal.size(); ++i)
    if (std::fabs(double{signal[i]}) > limit) return static_cast<double>(i) / kRenderRate;
  return 1e9;
}

// The time just after the last sample above `share` of the peak (-60 dB).
inline double endSeconds(const std::vector<float>& signal, double share = 0.001) {
  double limit = share * peak(signal);
  for (std::size_t i = signal.size(); i-- > 0;)
    if (std::fabs(double{signal[i]}) > limit) return static_cast<double>(i + 1) / kRenderRate;
  return 0;
}

}  // namespace vela_test
