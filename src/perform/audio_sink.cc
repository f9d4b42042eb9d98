/*
 * Pulls audio from a render source, either through a FluidSynth driver's callback or from a thread
 * that discards the frames at the pace of the clock. startRealtimeSink tries the device first and
 * falls back to the silent thread. Both sinks keep only a reference to the source, which must
 * outlive them, and both stop in their destructors.
 */
#include "perform/audio_sink.h"

#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

class NullSink final : public CVelaAudioSink {
 public:
  NullSink(CVelaRenderSource& source, int sampleRate)
      : source_(source), sampleRate_(sampleRate > 0 ? sampleRate : 44100) {}
  // Destroying a std::thread that is still joinable ends the program, so the join must come first.
  ~NullSink() override { stop(); }

  bool start() override {
    if (thread_.joinable()) return true;
    // Set before the thread exists; otherwise run could see false and return at once.
    running_.store(true);
    thread_ = std::thread([this] { run(); });
    return true;
  }

  void stop() override {
    running_.store(false);
    if (thread_.joinable()) thread_.join();
  }

 private:
  void run() {
    const int period = sampleRate_ / 100;
    std::vector<float> left(period), right(period);
    using Clock = std::chrono::steady_clock;
    // Computed from the whole frames of a period, not a flat ten milliseconds: 22050 Hz gives 220
    // frames, or about 9.977 ms.
    const auto periodTime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        double(period) / sampleRate_));
    auto due = Clock::now();
    while (running_.load()) {
      source_.renderAudio(left.data(), right.data(), period);
      // Each deadline advances from the previous one, so rendering time does not add up as drift.
      due += periodTime;
      const auto now = Clock::now();
      // After a long stall (a suspended machine) catch up at once, not in a burst.
      if (now - due > std::chrono::milliseconds(200)) due = now;
      std::this_thread::sleep_until(due);
    }
  }

  CVelaRenderSource& source_;
  const int sampleRate_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

// FluidSynth's driver calls our function with its own buffers (already
// zeroed), two of them for a stereo device.
int driverCallback(void* data, int len, int, float*[], int nout, float* out[]) {
  auto* source = static_cast<CVelaRenderSource*>(data);
  if (nout >= 2) {
    source->renderAudio(out[0], out[1], len);
  } else if (nout == 1) {
    source->renderAudio(out[0], out[0], len);
  }
  return FLUID_OK;
}

class DeviceSink final : public CVelaAudioSink {
 public:
  DeviceSink(CVelaRenderSource& source, int sampleRate, const std::string& driver) : source_(source) {
    settings_ = new_fluid_settings();
    if (!settings_) return;
    fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
    if (!driver.empty()) fluid_settings_setstr(settings_, "audio.driver", driver.c_str());
  }
  ~DeviceSink() override {
    // The driver uses the settings, so it is deleted before them.
    stop();
    if (settings_) delete_fluid_settings(settings_);
  }

  bool start() override {
    if (driver_) return true;
    if (!settings_) return false;
    driver_ = new_fluid_audio_driver2(settings_, driverCallback, &source_);
    return driver_ != nullptr;
  }

  void stop() override {
    if (driver_) delete_fluid_audio_driver(driver_);
    driver_ = nullptr;
  }

 private:
  CVelaRenderSource& source_;
  fluid_settings_t* settings_ = nullptr;
  fluid_audio_driver_t* driver_ = nullptr;
};

}  // namespace

std::unique_ptr<CVelaAudioSink> makeNullSink(CVelaRenderSource& source, int sampleRate) {
  return std::make_unique<NullSink>(source, sampleRate);
}

std::unique_ptr<CVelaAudioSink> startRealtimeSink(CVelaRenderSource& source, int sampleRate, std::string& notice) {
  notice.clear();
  const char* named = std::getenv("VELA_AUDIO_DRIVER");
  // getenv gives null for an unset variable, which std::string must not be built from.
  const std::string driver = named ? named : "";
  if (driver != "null") {
    // A device that fails to start is destroyed when this block ends, before the null sink pulls
    // the same source.
    auto device = std::make_unique<DeviceSink>(source, sampleRate, driver);
    if (device->start()) return device;
    notice = "No audio device: playing without sound.";
  }
  auto silent = makeNullSink(source, sampleRate);
  silent->start();
  return silent;
}
