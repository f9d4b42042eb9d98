/*
 * Prepares one song with its own FluidSynth synthesizer and plays it through a realtime sink or
 * block by block offline. The constructor does all the loading and records a problem as text
 * instead of throwing; an empty text is what makes the controller playable. During playback the
 * sink calls renderAudio, the dispatcher feeds the song's events to FluidPort, and reports enter a
 * single-producer, single-consumer queue. A reporter thread empties that queue and runs the host's
 * callbacks, or renderOffline does so on its caller's thread. The synthesizer must exist before
 * the dispatcher begins, and the sink must stop before either goes.
 */
#include "perform/player_controller.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "library/names_list.h"
#include "perform/audio_sink.h"
#include "perform/event_dispatcher.h"
#include "platform/file_system.h"
#include "platform/host_messages.h"
#include "platform/native_path.h"

namespace {

constexpr std::size_t kReportCapacity = 8192;
// The reporter polls, so the audio thread never has to wake it; a report can wait about this long
// before its callback runs.
constexpr auto kReporterPoll = std::chrono::milliseconds(4);

// FluidSynth logs to stderr, also from the audio thread; the player reports
// its own failures, so only panics stay.
void quietFluidSynth() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  });
}

// FluidSynth reads DLS banks through libinstpatch, which it starts with the
// first synthesizer and shuts down with the last; started again, it fails an
// assertion for every region it loads. One idle synthesizer kept for the
// whole process keeps it up across performances.
// It is held where the leak checker sees it.
std::atomic<fluid_synth_t*> bankReaderKeeper{nullptr};

void keepBankReaderUp() {
  static std::once_flag once;
  std::call_once(once, [] {
    fluid_settings_t* settings = new_fluid_settings();
    // The settings are not freed here because a FluidSynth synthesizer needs its settings for as
    // long as it lives. If they cannot be created the keeper stays null, and call_once does not
    // try again.
    if (settings != nullptr) bankReaderKeeper.store(new_fluid_synth(settings));
  });
}

// Each missing bank is named to the user once per run, not at every play.
void tellMissingBank(const std::string& name) {
  static std::mutex lock;
  static std::set<std::string> told;
  {
    std::lock_guard guard(lock);
    // The name is recorded under the lock, but the message goes out after the lock is released, so
    // a slow message handler does not hold up other threads.
    if (!told.insert(name).second) return;
  }
  BroadcastCoreMessage("Sound bank missing: " + name);
}

void tellNoDevice(const std::string& notice) {
  static std::atomic<bool> told{false};
  // The empty text is tested first, so a start without a notice does not use up the one message of
  // the run.
  if (!notice.empty() && !told.exchange(true)) BroadcastCoreMessage(notice);
}

// Splits the list at the separator, keeping first-seen order. A list naming A, A and B gives A and
// B; empty entries are dropped, and a last name without a separator still counts.
std::vector<std::string> bankNames(const std::string& list) {
  std::vector<std::string> names;
  std::size_t from = 0;
  while (from < list.size()) {
    std::size_t at = list.find(kNamesSeparator, from);
    if (at == std::string::npos) at = list.size();
    // Two tracks of one instrument name its bank twice; it is loaded once.
    std::string name = list.substr(from, at - from);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    from = at + kNamesSeparator.size();
  }
  return names;
}

class FluidPort final : public CVelaSynthPort {
 public:
  // The port keeps references, not values: it is built before load creates the synthesizer and
  // sets mono, and has to see both once they are there.
  FluidPort(fluid_synth_t*& synth, const bool& mono) : synth_(synth), mono_(mono) {}

  void send(const TWSmfEvent& e) noexcept override {
    const int c = e.channel();
    switch (e.kind()) {
      case 0x80: fluid_synth_noteoff(synth_, c, e.data1); break;
      case 0x90:
        // In MIDI a note-on with velocity 0 means note-off.
        if (e.data2) fluid_synth_noteon(synth_, c, e.data1, e.data2);
        else fluid_synth_noteoff(synth_, c, e.data1);
        break;
      case 0xA0: fluid_synth_key_pressure(synth_, c, e.data1, e.data2); break;
      case 0xB0: fluid_synth_cc(synth_, c, e.data1, e.data2); break;
      case 0xC0: fluid_synth_program_change(synth_, c, e.data1); break;
      case 0xD0: fluid_synth_channel_pressure(synth_, c, e.data1); break;
      // The bend is a 14-bit number with its low seven bits in data1: data1 0 and data2 64 give
      // 8192, the centre position.
      case 0xE0: fluid_synth_pitch_bend(synth_, c, e.data1 | (e.data2 << 7)); break;
      default: break;
    }
  }

  void allNotesOff(int channel) noexcept override { fluid_synth_all_notes_off(synth_, channel); }

  void render(float* left, float* right, int frames) noexcept override {
    // Equal pointers mean that the caller has a single buffer. Writing both sides straight into it
    // would overwrite one with the other, so the right side goes to scratch_.
    if (left == right) {
      // One device channel: render the stereo pair and fold it.
      for (int done = 0; done < frames;) {
        // The scratch buffer is fixed, so nothing is allocated while rendering; 2500 frames are
        // done as 1024, 1024 and 452.
        const int n = std::min(frames - done, kScratch);
        fluid_synth_write_float(synth_, n, left + done, 0, 1, scratch_, 0, 1);
        // Halving the sum keeps two sides that are each within full scale within it after folding.
        for (int i = 0; i < n; ++i) left[done + i] = 0.5f * (left[done + i] + scratch_[i]);
        done += n;
      }
      return;
    }
    fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1);
    if (mono_) {
      for (int i = 0; i < frames; ++i) left[i] = right[i] = 0.5f * (left[i] + right[i]);
    }
  }

 private:
  static constexpr int kScratch = 1024;
  fluid_synth_t*& synth_;
  const bool& mono_;
  float scratch_[kScratch] = {};
};

}  // namespace

namespace {

// Takes the song handed over in the options or else reads the MIDI file. On a read error it fills
// failure and returns null, which load and the dispatcher's construction both allow for.
std::shared_ptr<const TWSmfSong> songOf(const CVelaPlayerOptions& options, std::string& failure) {
  if (options.song) return options.song;
  auto song = std::make_shared<TWSmfSong>();
  std::string error;
  if (!readSmfFile(nativePath(options.midiFile), *song, error)) {
    failure = options.midiFile + ": " + error;
    return {};
  }
  return song;
}

// Gives the dispatcher something to refer to when no song could be read. It is static, so the
// reference stays valid for the rest of the process.
const TWSmfSong& emptySong() {
  static const TWSmfSong empty;
  return empty;
}

}  // namespace

struct CVelaPlayerController::Impl final : CVelaRenderSource {
  explicit Impl(CVelaPlayerOptions opts)
      : options(std::move(opts)),
        song(songOf(options, failure)),
        port(synth, mono),
        dispatcher(song ? *song : emptySong(), port, reports, kSampleRate) {}

  ~Impl() override {
    // The order matters: the sink renders through the dispatcher and the synthesizer, so it stops
    // first. The reporter calls into options and ends next, and the synthesizer is deleted before
    // the settings it was made from.
    stopSink();
    stopReporter.store(true);
    if (reporter.joinable()) {
      if (reporter.get_id() == std::this_thread::get_id()) {
        reporter.detach();  // misuse; never join oneself
      } else {
        reporter.join();
      }
    }
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }

  void renderAudio(float* left, float* right, int frames) noexcept override {
    dispatcher.render(left, right, frames);
  }

  void load() {
    quietFluidSynth();
    mono = options.quality == 1;
    // The reason is already in failure, put there by songOf during construction.
    if (!song) return;
    keepBankReaderUp();
    settings = new_fluid_settings();
    if (!settings) return void(failure = "no synthesizer");
    // FluidSynth takes these settings up when a synthesizer is created, so they are all made
    // before new_fluid_synth.
    fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
    // Only the audio thread touches the synthesizer while it plays, and the
    // host thread only while it does not, so FluidSynth's own lock is not needed.
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    const bool effects = options.quality != 0 && options.quality != 1;
    fluid_settings_setint(settings, "synth.reverb.active", effects);
    fluid_settings_setint(settings, "synth.chorus.active", effects);
    synth = new_fluid_synth(settings);
    if (!synth) return void(failure = "no synthesizer");
    // Our files select every channel's bank and program, the tenth included.
    for (int c = 0; c < 16; ++c) fluid_synth_set_channel_type(synth, c, CHANNEL_TYPE_MELODIC);
    const std::string directory = nativePath(options.bankDirectory.empty() ? "." : options.bankDirectory);
    for (const std::string& name : bankNames(options.soundBanks)) {
      // A bank name never leads outside the bank folder.
      const std::string path = isPlainFileName(name) ? joinPath(directory, name) : std::string();
      // A refused name has an empty path and ends here just like an absent or unreadable bank. The
      // first such bank ends the loading, so later names are neither tried nor reported. The last
      // argument, 0, leaves the channels' programs alone on each load.
      if (path.empty() || !fileExists(path) || fluid_synth_sfload(synth, path.c_str(), 0) == FLUID_FAILED) {
        failure = "sound bank missing: " + name;
        tellMissingBank(name);
        return;
      }
    }
    // One reset after the last bank lets the channels pick their presets from everything that was
    // loaded.
    fluid_synth_program_reset(synth);
  }

  void startReporter() {
    // A second Play finds the thread joinable and keeps it; it runs until the destructor. Offline
    // there is no thread, because the queue may have just one consumer and renderOffline is it.
    if (reporter.joinable() || options.sink == CVelaSinkKind::offline) return;
    reporter = std::thread([this] {
      while (!stopReporter.load()) {
        deliver();
        std::this_thread::sleep_for(kReporterPoll);
      }
    });
  }

  void deliver() {
    CVelaReport report;
    // The stop flag is read again before each report, so the destructor waits for one callback at
    // most and not for the whole backlog. Reports left over are dropped.
    while (!stopReporter.load() && reports.pop(report)) {
      if (report.kind == CVelaReport::Kind::end) {
        if (options.segmentEnded) options.segmentEnded();
      } else if (options.noteReport) {
        options.noteReport(report.channel, report.ordinal);
      }
    }
  }

  // Ends both kinds of playback and may be called when nothing plays. The dispatcher is left as it
  // is, so the position can still be read.
  void stopSink() {
    if (sink) sink->stop();
    sink.reset();
    offlinePlaying = false;
  }

  // Members are built in this order, and the constructor depends on it: songOf reads options and
  // writes failure, the port binds to synth and mono, and the dispatcher takes the song, the port
  // and the queue. Moving a declaration can make one of them use a member that does not exist yet.
  CVelaPlayerOptions options;
  std::string failure;
  std::shared_ptr<const TWSmfSong> song;
  bool mono = false;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  CVelaPlayerController::Loop loop;
  CVelaSpscFifo<CVelaReport> reports{kReportCapacity};
  FluidPort port;
  CVelaEventDispatcher dispatcher;
  std::unique_ptr<CVelaAudioSink> sink;
  bool offlinePlaying = false;
  // Set by the first Play that gets under way and never cleared; until then the position reads 0,
  // whatever the start point.
  bool played = false;
  std::vector<float> left = std::vector<float>(kOfflineBlock), right = std::vector<float>(kOfflineBlock);
  std::atomic<bool> stopReporter{false};
  std::thread reporter;
};

CVelaPlayerController::CVelaPlayerController(CVelaPlayerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
  // Keeps the low eight bits, as setUserByte does: 300 becomes 44.
  impl_->options.userByte &= 0xFF;
  impl_->load();
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
CVelaPlayerController::~CVelaPlayerController() = default;

bool CVelaPlayerController::isPlayable() const { return impl_->failure.empty(); }
const std::string& CVelaPlayerController::failure() const { return impl_->failure; }
int CVelaPlayerController::userByte() const { return impl_->options.userByte; }
void CVelaPlayerController::setUserByte(int value) { impl_->options.userByte = value & 0xFF; }

bool CVelaPlayerController::IsPlaying() const {
  // After the song ends the sink stays in place until the next Stop or Play, so the dispatcher has
  // to be asked as well.
  return (impl_->sink || impl_->offlinePlaying) && !impl_->dispatcher.ended();
}

bool CVelaPlayerController::Play() {
  Impl& p = *impl_;
  if (IsPlaying()) return true;
  p.stopSink();  // a performance that reached its end starts over
  // The reporter starts before the playable check, since the end report of an unplayable
  // controller needs a consumer too.
  p.startReporter();
  if (!isPlayable()) {
    // Nothing plays; the end is reported so the host does not wait for one.
    // No audio thread exists for this controller, so this thread may produce.
    p.reports.push({CVelaReport::Kind::end, 0, 0, 0});
    // Offline there is no reporter thread, so segmentEnded runs inside this call.
    if (p.options.sink == CVelaSinkKind::offline) p.deliver();
    return false;
  }
  // The dispatcher is rewound before a sink exists, because the audio thread may ask for frames as
  // soon as the sink starts.
  p.dispatcher.begin();
  p.played = true;
  if (p.options.sink == CVelaSinkKind::offline) {
    p.offlinePlaying = true;
    return true;
  }
  std::string notice;
  p.sink = startRealtimeSink(p, kSampleRate, notice);
  tellNoDevice(notice);
  return true;
}

bool CVelaPlayerController::Stop() {
  // Asked before stopSink, which clears what IsPlaying looks at. A performance that had already
  // reached its end answers false, though its sink is still released here.
  const bool was = IsPlaying();
  impl_->stopSink();
  return was;
}

void CVelaPlayerController::SetLoop(std::uint32_t start, std::uint32_t end, std::uint32_t repeats) {
  // The values are kept just as given, so loop() can return them even when they amount to no loop.
  impl_->loop = {start, end, repeats};
  impl_->dispatcher.setLoop(start, end, repeats);
}

CVelaPlayerController::Loop CVelaPlayerController::loop() const { return impl_->loop; }
std::shared_ptr<const TWSmfSong> CVelaPlayerController::song() const { return impl_->song; }
const CVelaPlayerOptions& CVelaPlayerController::options() const { return impl_->options; }
int CVelaPlayerController::channelMap(int channel) const { return impl_->dispatcher.channelMap(channel); }

void CVelaPlayerController::SetStartPoint(std::uint32_t units) { impl_->dispatcher.setStartPoint(units); }

std::int64_t CVelaPlayerController::GetPlayPosition() const {
  return impl_->played ? impl_->dispatcher.position() : 0;
}

bool CVelaPlayerController::MuteChannel(int channel) {
  std::uint16_t mask = muteMask();
  if (channel >= 0 && channel < 16) mask |= static_cast<std::uint16_t>(1u << channel);
  SetMuteMask(mask);
  // With mask 0x7FFF, muting channel 15 gives 0xFFFF and so true.
  return mask == 0xFFFF;
}

void CVelaPlayerController::UnmuteChannel(int channel) {
  if (channel < 0 || channel > 15) return;
  // Clears one bit and leaves the others: unmuting channel 3 in 0xFFFF gives 0xFFF7.
  SetMuteMask(static_cast<std::uint16_t>(muteMask() & ~(1u << channel)));
}

void CVelaPlayerController::MuteAllChannels() { SetMuteMask(0xFFFF); }
void CVelaPlayerController::UnmuteAllChannels() { SetMuteMask(0); }
void CVelaPlayerController::SetMuteMask(std::uint16_t mask) { impl_->dispatcher.setMuteMask(mask); }
std::uint16_t CVelaPlayerController::muteMask() const { return impl_->dispatcher.muteMask(); }
void CVelaPlayerController::SetChannelMap(int channel, int reported) {
  impl_->dispatcher.setChannelMap(channel, reported);
}

std::size_t CVelaPlayerController::renderOffline(std::span<float> interleaved) {
  Impl& p = *impl_;
  if (!p.offlinePlaying) return 0;
  // An odd last element is left untouched: 1025 floats hold 512 frames.
  const std::size_t frames = interleaved.size() / 2;
  for (std::size_t done = 0; done < frames;) {
    // The left and right buffers hold one block each, so longer requests are cut up: 1200 frames
    // become 512, 512 and 176.
    const int n = static_cast<int>(std::min<std::size_t>(kOfflineBlock, frames - done));
    p.dispatcher.render(p.left.data(), p.right.data(), n);
    for (int i = 0; i < n; ++i) {
      interleaved[2 * (done + i)] = p.left[i];
      interleaved[2 * (done + i) + 1] = p.right[i];
    }
    // Delivering after each block keeps callbacks close to the audio that caused them and stops
    // the queue from filling up during a long request.
    p.deliver();
    done += n;
  }
  // The count is the full request even if the song ended on the way; offlinePlaying stays set
  // until stopSink, so IsPlaying is what shows the end.
  return frames;
}
