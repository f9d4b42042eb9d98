/*
 * Renders a song block by block, cutting each block into chunks that end at the next event, tempo
 * change, loop end or song end. At each cut the due events go to the synthesizer port, then the
 * chunk is rendered and the tick position moves on. A new start point takes effect only through
 * begin, which also resets the counters. Notes are tracked twice: by real channel to pair
 * note-offs with note-ons, and by reported channel for ordinals and muting.
 */
#include "perform/event_dispatcher.h"

#include <algorithm>
#include <cmath>

namespace {

// Tick positions are doubles advanced by whole frames; a step may land a few
// billionths of a tick short of its target.
constexpr double kTickEpsilon = 1e-6;

}  // namespace

CVelaEventDispatcher::CVelaEventDispatcher(const TWSmfSong& song, CVelaSynthPort& port,
                                           CVelaSpscFifo<CVelaReport>& reports, int sampleRate)
    : song_(song), port_(port), reports_(reports), sampleRate_(sampleRate > 0 ? sampleRate : 44100) {
  for (int c = 0; c < 16; ++c) channelMap_[c].store(static_cast<std::uint8_t>(c), std::memory_order_relaxed);
}

void CVelaEventDispatcher::setLoop(std::uint32_t start, std::uint32_t end, std::uint32_t repeats) {
  const double perUnit = double(song_.division) / kUnitsPerBeat;
  // Units become file ticks: at a division of 480, 768 units are 480 ticks. A loop end past the
  // song is pulled back to the song's end.
  const double endTick = std::min(double(end) * perUnit, double(song_.endTick));
  if (repeats == 0 || end <= start || double(start) * perUnit >= endTick) {
    loopStartTick_ = loopEndTick_ = 0;
    loopRepeats_ = 0;
    return;
  }
  loopStartTick_ = double(start) * perUnit;
  loopEndTick_ = endTick;
  loopRepeats_ = repeats;
}

void CVelaEventDispatcher::setStartPoint(std::uint32_t units) {
  startUnits_ = units;
  startTick_ = double(units) * song_.division / kUnitsPerBeat;
}

void CVelaEventDispatcher::begin() {
  tick_ = startTick_;
  next_ = firstEventAt(startTick_);
  tempo_ = tempoAt(startTick_);
  loopsDone_ = 0;
  frame_ = 0;
  units_ = startUnits_;
  // Events before the start point are skipped, so their set-up is sent on the first render.
  chasePending_ = next_ > 0;
  endPending_ = false;
  ordinals_.fill(0);
  for (auto& keys : sounding_) keys.fill(0);
  // Taking the mask as already applied keeps the first block from treating channels muted
  // beforehand as newly muted.
  appliedMask_ = muteMask_.load(std::memory_order_relaxed);
  ended_.store(false, std::memory_order_release);
  position_.store(startUnits_, std::memory_order_relaxed);
}

void CVelaEventDispatcher::setChannelMap(int channel, int reported) {
  if (channel < 0 || channel > 15 || reported < 0 || reported > 15) return;
  channelMap_[channel].store(static_cast<std::uint8_t>(reported), std::memory_order_relaxed);
}

double CVelaEventDispatcher::framesPerTick(std::size_t tempo) const {
  // At 44100 Hz, 500000 microseconds per quarter and a division of 480, one tick lasts 45.9375
  // frames.
  return sampleRate_ * song_.tempos[tempo].microsPerQuarter / 1e6 / song_.division;
}

// Needs the events sorted by tick. The tolerance keeps an event at the start tick from being
// skipped.
std::size_t CVelaEventDispatcher::firstEventAt(double tick) const {
  auto it = std::lower_bound(song_.events.begin(), song_.events.end(), tick,
                             [](const TWSmfEvent& e, double t) { return e.tick < t - kTickEpsilon; });
  return static_cast<std::size_t>(it - song_.events.begin());
}

std::size_t CVelaEventDispatcher::tempoAt(double tick) const {
  std::size_t t = 0;
  while (t + 1 < song_.tempos.size() && song_.tempos[t + 1].tick <= tick + kTickEpsilon) ++t;
  return t;
}

void CVelaEventDispatcher::report(const CVelaReport& what) noexcept {
  if (!reports_.push(what)) dropped_.fetch_add(1, std::memory_order_relaxed);
}

void CVelaEventDispatcher::releaseSounding() noexcept {
  for (int c = 0; c < 16; ++c) {
    bool any = false;
    for (auto& count : sounding_[c]) {
      any = any || count != 0;
      count = 0;
    }
    if (any) port_.allNotesOff(c);
  }
}

void CVelaEventDispatcher::applyMuteChanges() noexcept {
  const std::uint16_t mask = muteMask_.load(std::memory_order_relaxed);
  // Only bits that have just turned on need a cut: mask 0110 over applied 0010 leaves 0100.
  const std::uint16_t newlyMuted = mask & ~appliedMask_;
  appliedMask_ = mask;
  if (!newlyMuted) return;
  for (int c = 0; c < 16; ++c) {
    // The mask names reported channels while the synthesizer knows real ones, so one bit may
    // silence several real channels.
    if (!(newlyMuted & (1u << channelMap_[c].load(std::memory_order_relaxed)))) continue;
    sounding_[c].fill(0);
    port_.allNotesOff(c);
  }
}

void CVelaEventDispatcher::dispatch(const TWSmfEvent& event, std::uint64_t frame) noexcept {
  const int channel = event.channel();
  if (event.isNoteOn()) {
    const int reported = channelMap_[channel].load(std::memory_order_relaxed);
    const std::uint32_t ordinal = ++ordinals_[reported];
    if (appliedMask_ & (1u << reported)) return;  // counted all the same, never shown
    report({CVelaReport::Kind::note, static_cast<std::uint8_t>(reported), ordinal, frame});
    std::uint8_t& count = sounding_[channel][event.data1];
    // Stops at 255, as wrapping to 0 would make later note-offs look unmatched.
    if (count < 255) ++count;
    port_.send(event);
    return;
  }
  if (event.isNoteOff()) {
    std::uint8_t& count = sounding_[channel][event.data1];
    if (count == 0) return;  // its note-on was muted or cut by a loop
    --count;
    port_.send(event);
    return;
  }
  port_.send(event);
}

void CVelaEventDispatcher::render(float* left, float* right, int frames) noexcept {
  applyMuteChanges();
  const auto& events = song_.events;
  if (chasePending_) {
    // The set-up before the start point (programs, controllers, bends) still
    // applies; its notes do not sound.
    for (std::size_t i = 0; i < next_; ++i) {
      if (!events[i].isNoteOn() && !events[i].isNoteOff()) port_.send(events[i]);
    }
    chasePending_ = false;
  }
  int done = 0;
  while (done < frames) {
    int chunk = frames - done;
    if (!ended_.load(std::memory_order_relaxed)) {
      // Tested before dispatching, so events at the loop end wait for the last pass, when
      // looping() turns false. Two repeats play the span three times.
      if (looping() && tick_ >= loopEndTick_ - kTickEpsilon) {
        releaseSounding();
        tick_ = loopStartTick_;
        next_ = firstEventAt(loopStartTick_);
        tempo_ = tempoAt(loopStartTick_);
        ++loopsDone_;
      }
      while (next_ < events.size() && events[next_].tick <= tick_ + kTickEpsilon) {
        dispatch(events[next_++], frame_ + done);
      }
      // Both the events and the ticks must be used up, so a silent stretch after the last event
      // still plays.
      if (next_ >= events.size() && tick_ >= double(song_.endTick) - kTickEpsilon) {
        releaseSounding();
        endPending_ = true;
        ended_.store(true, std::memory_order_release);
      } else {
        double target = song_.endTick;
        if (next_ < events.size()) target = std::min(target, double(events[next_].tick));
        if (looping()) target = std::min(target, loopEndTick_);
        if (tempo_ + 1 < song_.tempos.size()) target = std::min(target, double(song_.tempos[tempo_ + 1].tick));
        const double perTick = framesPerTick(tempo_);
        // Rounded up so the chunk reaches its target: one tick of 45.9375 frames becomes 46. The
        // lower bound of 1 then keeps the loop moving, and the upper one stops at the block's end.
        const double need = std::ceil((target - tick_) * perTick - kTickEpsilon);
        chunk = static_cast<int>(std::clamp(need, 1.0, double(chunk)));
        const double ticks = chunk / perTick;
        tick_ += ticks;
        // Summed separately from tick_, which jumps back at a loop, so the position never runs
        // backwards.
        units_ += ticks * kUnitsPerBeat / song_.division;
        while (tempo_ + 1 < song_.tempos.size() && song_.tempos[tempo_ + 1].tick <= tick_ + kTickEpsilon) ++tempo_;
      }
    }
    port_.render(left + done, right + done, chunk);
    done += chunk;
  }
  frame_ += static_cast<std::uint64_t>(frames);
  position_.store(static_cast<std::int64_t>(std::floor(units_ + kTickEpsilon)), std::memory_order_relaxed);
  // The end is never dropped: a full queue gets it on a later block.
  if (endPending_ && reports_.push({CVelaReport::Kind::end, 0, 0, frame_})) endPending_ = false;
}
