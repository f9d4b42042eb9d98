#include "perform/playback_mgr.h"

#include <cmath>
#include <utility>

#include "compose/composition.h"
#include "compose/instrument_track.h"
#include "library/names_list.h"
#include "model/fraction.h"
#include "perform/midi_file.h"
#include "perform/sequencer.h"
#include "perform/smf_reader.h"
#include "platform/native_path.h"
#include "platform/host_messages.h"
#include "settings/preferences.h"

namespace {

// Set while a reporter thread runs one of our callbacks: a host call made
// from inside it (the host reacting to stopPerformance) must not destroy the
// controller whose thread it is.
thread_local bool onReporterThread = false;

// Holds the flag for the length of one callback and clears it even when the callback throws;
// otherwise later disposals on that thread would be put off forever.
struct ReporterScope {
  ReporterScope() { onReporterThread = true; }
  ~ReporterScope() { onReporterThread = false; }
  ReporterScope(const ReporterScope&) = delete;
  ReporterScope& operator=(const ReporterScope&) = delete;
};

// int(beats x 768): the fraction's value in engine units, truncated.
std::uint32_t unitsOf(const LMFraction& beats) {
  // With 768 units to a beat, 3/2 beats give 1152. Zero and negative values become 0, since a
  // negative number would wrap to a huge unsigned one.
  const LMFraction units = beats * LMFraction(TWPlaybackMgr::kUnitsPerBeat);
  const std::int32_t whole = units.integerPart();
  return whole > 0 ? static_cast<std::uint32_t>(whole) : 0;
}

}  // namespace

TWPlaybackMgr::TWPlaybackMgr(const TWPreferences& preferences) : preferences_(preferences) {
  TWPatchTable::addDefaults(patches_);
  // Render as this manager's flags say and write the file beside, then
  // rename. The player reads the file and reports notes by their running
  // number per channel; nothing reads the render's list of notes.
  midiWriter_ = [this](TWComposition& composition, const std::string& fileName) {
    TWRenderOptions options;
    options.midiExport = midiExport_;
    options.compositionPlay = compositionPlay_;
    options.listNotes = false;
    options.preferences = &preferences_;
    return TWMidiFile::write(nativePath(fileName), TWSequencer::render(composition, options));
  };
}

TWPlaybackMgr::~TWPlaybackMgr() { release(); }

void TWPlaybackMgr::setFiles(std::string midiFile, std::string bankDirectory) {
  // A controller copies both paths when it is made, so new ones count from the next
  // makeController.
  midiFile_ = std::move(midiFile);
  bankDirectory_ = std::move(bankDirectory);
}

// ---------------------------------------------------------------- controllers

CVelaPlayerController* TWPlaybackMgr::controller() {
  std::lock_guard guard(lock_);
  return controller_.get();
}

std::uint64_t TWPlaybackMgr::generation() {
  std::lock_guard guard(lock_);
  return generation_;
}

std::unique_ptr<CVelaPlayerController> TWPlaybackMgr::makeController(std::shared_ptr<const TWSmfSong> song,
                                                                     int userByte) {
  // The new number is taken before the controller exists, so both callbacks can capture it by
  // value, and any callback of an earlier controller is out of date from here on.
  std::uint64_t generation = 0;
  {
    std::lock_guard guard(lock_);
    generation = ++generation_;
  }
  CVelaPlayerOptions options;
  options.midiFile = midiFile_;
  options.song = std::move(song);
  options.soundBanks = std::string(banks_.view());
  options.userByte = userByte;
  options.bankDirectory = bankDirectory_;
  options.quality = preferences_.playbackQuality;
  options.sink = sinkKind_;
  // The callbacks hold a bare pointer to this manager, so it must outlive each controller; the
  // destructor sees to that through release.
  options.noteReport = [this, generation](int channel, std::uint32_t ordinal) {
    ReporterScope scope;
    noteReport(generation, channel, ordinal);
  };
  options.segmentEnded = [this, generation] {
    ReporterScope scope;
    segmentEnded(generation);
  };
  return std::make_unique<CVelaPlayerController>(std::move(options));
}

void TWPlaybackMgr::dispose(std::vector<std::unique_ptr<CVelaPlayerController>> controllers) {
  if (controllers.empty()) return;
  // On a reporter thread the controllers are only parked in retired_, because destroying one here
  // could make the thread join itself.
  if (onReporterThread) {
    std::lock_guard guard(lock_);
    for (auto& c : controllers) retired_.push_back(std::move(c));
    return;
  }
  // Outside the lock: destruction joins the reporter, which may be waiting
  // for the lock to learn that its generation is gone.
  for (auto& c : controllers) c->Stop();
  controllers.clear();
}

void TWPlaybackMgr::reapRetired() {
  // dispose would put them straight back on a reporter thread, so they stay for the next host
  // call.
  if (onReporterThread) return;
  std::vector<std::unique_ptr<CVelaPlayerController>> doomed;
  {
    std::lock_guard guard(lock_);
    // The list is emptied under the lock but destroyed after it is dropped, as dispose takes the
    // lock itself on one path and joins threads on the other.
    doomed.swap(retired_);
  }
  dispose(std::move(doomed));
}

bool TWPlaybackMgr::release() {
  std::vector<std::unique_ptr<CVelaPlayerController>> doomed;
  {
    std::lock_guard guard(lock_);
    if (controller_) doomed.push_back(std::move(controller_));
    for (auto& c : retired_) doomed.push_back(std::move(c));
    retired_.clear();
    // Raised before the controllers are stopped, so a note or an end still on its way during the
    // stop is ignored.
    ++generation_;
    layouts_.reset();
  }
  composition_ = nullptr;
  dispose(std::move(doomed));
  return true;
}

bool TWPlaybackMgr::isPlaying() {
  reapRetired();
  CVelaPlayerController* c = controller();
  return c != nullptr && c->IsPlaying();
}

void TWPlaybackMgr::forgetComposition(const TWComposition* composition) {
  // Without this, a new composition allocated at the same address would look already prepared, and
  // prepare would refuse it. The controller itself plays on.
  if (composition_ == composition) composition_ = nullptr;
}

// ---------------------------------------------------------------- prepare and play

RWCString TWPlaybackMgr::soundBanks(const TWComposition& composition) const {
  std::string banks;
  const RWCString separator{std::string(kNamesSeparator)};
  for (std::size_t i = 0; i < composition.trackCount(); ++i) {
    if (const TWInstrumentTrack* track = composition.track(static_cast<std::int64_t>(i))) {
      banks += std::string(track->soundBankName(separator).view());
    }
  }
  return RWCString(banks);
}

bool TWPlaybackMgr::writeMidiFile(TWComposition* composition, const std::string& fileName) {
  if (composition == nullptr || !midiWriter_) return false;
  return midiWriter_(*composition, fileName);
}

void TWPlaybackMgr::applyStartPosition() {
  CVelaPlayerController* c = controller();
  if (c == nullptr) return;
  c->SetStartPoint(startPointOf(storedPosition_));
}

std::uint32_t TWPlaybackMgr::startPointOf(std::int32_t position) {
  // Position 60 is one beat in: 60 / 60 * 768 + 1536 = 2304. Position -120 reaches the start of
  // the lead-in, 0, and anything lower stays there.
  const double units = double(position) / kPositionUnitsPerBeat * kUnitsPerBeat + kFirstBeat;
  return units > 0 ? static_cast<std::uint32_t>(units) : 0;
}

bool TWPlaybackMgr::prepare(TWComposition* composition, TWHighlightMapPtr layouts, int userByte) {
  reapRetired();
  if (composition == nullptr) return false;
  // The controller is tested as well as the pointer: an end reported by the reporter thread
  // empties the slot but leaves composition_ set, and the same composition must then be playable
  // again.
  if (controller() != nullptr && composition_ == composition) return false;
  release();
  composition_ = composition;
  // Cleared before the file is written, so the render for playback is never made in export style.
  midiExport_ = false;
  // A loop belongs to the composition it was set for.
  loopStart_ = loopEnd_ = loopRepeats_ = 0;
  // A file that could not be written must not be replaced by a stale one:
  // the controller then plays nothing.
  const bool written = writeMidiFile(composition, midiFile_);
  banks_ = soundBanks(*composition);
  auto made = makeController(written ? nullptr : std::make_shared<const TWSmfSong>(), userByte);
  // The bare pointer stays valid after the move below: the reporter thread can only shift the
  // controller to retired_, and destruction happens on this thread.
  CVelaPlayerController* c = made.get();
  {
    std::lock_guard guard(lock_);
    controller_ = std::move(made);
    layouts_ = std::move(layouts);
    // Decided once for each prepared performance; a rewind keeps the value, and a later change of
    // pane has no effect until the next prepare.
    highlighting_ = !(preferences_.currentPane == 3 && preferences_.currentComposeView != 0);
  }
  if (compositionPlay_) applyStartPosition();
  for (std::size_t i = 0; i < composition->trackCount(); ++i) {
    const TWInstrumentTrack* track = composition->track(static_cast<std::int64_t>(i));
    // A track that also renders to an alternate channel has it mapped to its main one; equal
    // channels need no entry.
    if (track && track->alternateChannel() != track->channel()) {
      c->SetChannelMap(track->alternateChannel(), track->channel());
    }
  }
  if (compositionPlay_) {
    loopRepeats_ = composition->loopRepeats();
    loopStart_ = unitsOf(composition->loopStart()) + kUnitsPerBeat;
    loopEnd_ = unitsOf(composition->loopEnd()) + kUnitsPerBeat;
    // The loop fields are kept even with no repeats; hostPosition treats a repeat count of 0 as no
    // loop.
    if (loopRepeats_ > 0) c->SetLoop(loopStart_, loopEnd_, loopRepeats_);
  }
  return true;
}

bool TWPlaybackMgr::play(TWComposition* composition, TWHighlightMapPtr layouts, int channel, int userByte) {
  const bool prepared = prepare(composition, std::move(layouts), userByte);
  CVelaPlayerController* c = controller();
  if (c == nullptr) return true;
  // A fresh controller gets its mutes before it starts. When the composition was already prepared,
  // the performance goes on and only gains the channel, which is how a further practice track
  // joins one being played.
  if (prepared) {
    if (channel < 0) {
      c->UnmuteAllChannels();
    } else {
      c->MuteAllChannels();
      c->UnmuteChannel(channel);
    }
    c->Play();
  } else if (channel < 0) {
    c->UnmuteAllChannels();
  } else {
    c->UnmuteChannel(channel);
  }
  return true;
}

void TWPlaybackMgr::playWithMutes(TWComposition* composition, TWHighlightMapPtr layouts, int userByte) {
  play(composition, std::move(layouts), -1, userByte);
  // The mask has to follow play, which unmutes every channel when given -1.
  if (CVelaPlayerController* c = controller()) c->SetMuteMask(mutedChannels_);
}

bool TWPlaybackMgr::stopChannel(TWComposition* composition, int channel) {
  if (composition == nullptr) {
    release();
    storedPosition_ = 0;
    return true;
  }
  CVelaPlayerController* c = controller();
  // The order of the tests matters: the channel is muted only for a practice part, and the release
  // follows only when MuteChannel returns true.
  if (c != nullptr && composition->practicePart() && c->MuteChannel(channel)) release();
  return true;
}

// A new controller for what was prepared: the same parsed song (not the file,
// which an export may have overwritten since), the same mute mask, channel
// map and loop, from the beginning.
void TWPlaybackMgr::rewindPlayback() {
  reapRetired();
  CVelaPlayerController* old = controller();
  if (old == nullptr) {
    storedPosition_ = 0;
    return;
  }
  // Everything the new controller needs is read first, because release destroys the old one and
  // drops the layouts.
  const std::shared_ptr<const TWSmfSong> song = old->song();
  const std::uint16_t mask = old->muteMask();
  const CVelaPlayerController::Loop loop = old->loop();
  int map[16];
  for (int ch = 0; ch < 16; ++ch) map[ch] = old->channelMap(ch);
  const TWHighlightMapPtr layouts = [&] {
    std::lock_guard guard(lock_);
    return layouts_;
  }();
  const TWComposition* composition = composition_;
  release();
  storedPosition_ = 0;
  // release cleared it; putting it back lets prepare recognise the composition as already loaded.
  composition_ = composition;
  auto made = makeController(song ? song : std::make_shared<const TWSmfSong>(), 0);
  CVelaPlayerController* c = made.get();
  for (int ch = 0; ch < 16; ++ch) c->SetChannelMap(ch, map[ch]);
  c->SetMuteMask(mask);
  c->SetLoop(loop.start, loop.end, loop.repeats);
  {
    std::lock_guard guard(lock_);
    controller_ = std::move(made);
    layouts_ = layouts;
  }
  c->Play();
}

// ---------------------------------------------------------------- positions and mutes

std::int32_t TWPlaybackMgr::currentPlayPosition() {
  if (!isPlaying()) return storedPosition_;
  storedPosition_ = hostPosition(controller()->GetPlayPosition(), loopStart_, loopEnd_, loopRepeats_);
  return storedPosition_;
}

// Equal or reversed loop points mean no loop: no division by an empty span.
std::int32_t TWPlaybackMgr::hostPosition(std::int64_t t, std::uint32_t loopStart, std::uint32_t loopEnd,
                                         std::uint32_t repeats) {
  if (repeats > 0 && loopEnd > loopStart && t > std::int64_t(loopEnd)) {
    // With a loop from 1536 to 3072 and 2 repeats, t = 5376 gives k = 3840 / 1536 = 2, so t
    // becomes 2304 and the position 60.
    const std::int64_t span = std::int64_t(loopEnd) - loopStart;
    std::int64_t k = (t - loopStart) / span;
    // After the last repeat the music runs on past the loop, so no more passes than were repeated
    // are taken off. In the same loop t = 7680 gives k = 4, cut to 2, and the position 240, beyond
    // the loop's end at 120.
    if (k > std::int64_t(repeats)) k = repeats;
    t -= k * span;
  }
  return static_cast<std::int32_t>(double(t - kFirstBeat) / kUnitsPerBeat * kPositionUnitsPerBeat);
}

bool TWPlaybackMgr::mutedChannel(int channel) const {
  if (channel < 1 || channel > 16) return false;
  return (mutedChannels_ >> (channel - 1)) & 1u;
}

bool TWPlaybackMgr::setMutedChannel(int channel, bool muted) {
  if (channel < 1 || channel > 16) return false;
  // Channels count from 1 and bits from 0, so channel 10 is bit 9, value 512.
  const auto bit = static_cast<std::uint16_t>(1u << (channel - 1));
  mutedChannels_ = muted ? (mutedChannels_ | bit) : static_cast<std::uint16_t>(mutedChannels_ & ~bit);
  // The mask is stored even with nothing loaded, and playWithMutes applies it to the next
  // performance.
  if (CVelaPlayerController* c = controller()) c->SetMuteMask(mutedChannels_);
  return true;
}

// ---------------------------------------------------------------- callbacks

void TWPlaybackMgr::noteReport(std::uint64_t generation, int channel, std::uint32_t ordinal) {
  TWHighlightMapPtr layouts;
  {
    std::lock_guard guard(lock_);
    if (generation != generation_ || !highlighting_) return;
    // The shared pointer is copied so the layouts outlive a release on the host thread while the
    // search and the host call run without the lock.
    layouts = layouts_;
  }
  if (!layouts) return;
  for (std::size_t i = 0; i < layouts->size(); ++i) {
    const TWHighlightLayout& layout = (*layouts)[i];
    // The first layout on the channel that is not flagged as a patch takes the note; a channel
    // without one shows nothing.
    if (layout.patchFlag || layout.channel != channel) continue;
    ShowCurrentlyPlayingElement(static_cast<int>(i), static_cast<int>(layout.elementForRect(ordinal)));
    return;
  }
}

void TWPlaybackMgr::segmentEnded(std::uint64_t generation) {
  {
    std::lock_guard guard(lock_);
    if (generation != generation_ || !controller_) return;  // a performance already replaced
    // This runs on the controller's own thread, so it is set aside rather than destroyed. Raising
    // the generation also silences its remaining note reports.
    retired_.push_back(std::move(controller_));
    ++generation_;
    layouts_.reset();
  }
  // Called after the lock is dropped, since the host may answer by calling back into this manager,
  // and the lock is not recursive.
  StopPerformance();
}
