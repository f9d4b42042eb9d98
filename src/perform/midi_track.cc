#include "perform/midi_track.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "perform/tick_position.h"

namespace {

// Controllers of the set-up events.
constexpr int kBankSelect = 0;
constexpr int kBankSelectLsb = 32;
constexpr int kPan = 10;
constexpr int kExpression = 11;
constexpr int kVolume = 7;
constexpr int kChorus = 93;
constexpr int kReverb = 91;
constexpr int kRpnMsb = 101;
constexpr int kRpnLsb = 100;
constexpr int kDataEntry = 6;

// An exact value of a glide step: numerator over a positive denominator.
struct Step {
  std::int64_t num = 0;
  std::int64_t den = 1;
  std::int64_t whole() const { return num / den; }  // toward zero
  friend bool operator<(const Step& a, const Step& b) {
    return static_cast<TWInt128>(a.num) * b.den < static_cast<TWInt128>(b.num) * a.den;
  }
};

// floor(√q × 10000) ÷ 10000, as a numerator over 10000.
std::int64_t rootTenThousandths(std::int64_t q) {
  return static_cast<std::int64_t>(std::floor(std::sqrt(static_cast<double>(q)) * 10000.0));
}

}  // namespace

void TWMIDITrack::clear() {
  events_.clear();
  inTimeOrder_ = true;
  tempoMap_.clear();
  reachedTick_.clear();
  bendOffset_ = 0;
}

std::size_t TWMIDITrack::insertBefore(const TWMIDIEvent& event) {
  const auto later = [](std::uint32_t time, const TWMIDIEvent& e) { return time < e.time; };
  // Renders insert a few events from the end (a bend 24 ticks before its
  // note): in a list in time order the place is then among the last ones,
  // found by stepping back from the end, and the search need not touch the
  // rest of a long list. The place is the same either way, since a sorted
  // list has only one.
  constexpr std::size_t kNear = 64;
  auto at = events_.end() - 1;  // later than `event`
  if (inTimeOrder_) {
    const auto stop = events_.size() > kNear ? events_.end() - kNear : events_.begin();
    while (at != stop && (at - 1)->time > event.time) --at;
    if (at == stop) at = std::upper_bound(events_.begin(), at, event.time, later);
  } else {
    // Inserting where every event before is not later keeps a sorted list
    // sorted, and cannot sort one that is not.
    at = std::upper_bound(events_.begin(), events_.end(), event.time, later);
  }
  events_.insert(at, event);
  return events_.size();
}

void TWMIDITrack::addEndOfTrack(std::int64_t tick) { addEvent(TWMIDIEvent::meta(tick, TWMIDIEvent::kEndOfTrack)); }

void TWMIDITrack::addTempo(std::int64_t tick, const LMFraction& tempo, const LMFraction& multiplier) {
  const std::int32_t bpm = std::clamp(tempo.integerPart(), 0, 255);
  insertSorted(TWMIDIEvent::meta(tick, TWMIDIEvent::kTempo, 0, static_cast<std::uint8_t>(bpm)));
  appendTempoEntry(TWTempoEntry{tick, bpm, multiplier.integerPart()});
}

void TWMIDITrack::appendTempoEntry(const TWTempoEntry& entry) {
  tempoMap_.push_back(entry);
  reachedTick_.push_back(reachedTick_.empty() ? entry.tick : std::max(reachedTick_.back(), entry.tick));
}

std::pair<LMFraction, LMFraction> TWMIDITrack::tempoAt(std::int64_t tick) const {
  // In stored order: the lead-in's entry comes after the end marker and is
  // never the answer. The first entry after `tick` in that order is the
  // first whose reached tick lies after it.
  const auto after = std::upper_bound(reachedTick_.begin(), reachedTick_.end(), tick);
  if (after == reachedTick_.end() || after == reachedTick_.begin()) return {LMFraction(120), LMFraction(1)};
  const TWTempoEntry& entry = tempoMap_[static_cast<std::size_t>(after - reachedTick_.begin()) - 1];
  return {LMFraction(entry.tempo), LMFraction(entry.multiplier)};
}

std::int64_t TWMIDITrack::endTick() const { return events_.empty() ? 0 : events_.back().time; }

void TWMIDITrack::addBendRange(std::int64_t tick, std::uint16_t channel) {
  addEvent(TWMIDIEvent::control(tick, channel, kRpnMsb, 0));
  addEvent(TWMIDIEvent::control(tick, channel, kRpnLsb, 0));
  addEvent(TWMIDIEvent::control(tick, channel, kDataEntry, kBendRange));
  addEvent(TWMIDIEvent::control(tick, channel, kRpnMsb, 127));
  addEvent(TWMIDIEvent::control(tick, channel, kRpnLsb, 127));
}

void TWMIDITrack::writeHeader(const TWTrackHeader& header, const TWMIDIStyle& style, std::int64_t& headerTick) {
  const bool spread = style.leadIn > 4;
  const std::uint16_t ch = header.channel;
  std::int64_t t = headerTick;
  auto step = [&] {
    if (spread) t += 4;
  };
  addEvent(TWMIDIEvent::meta(0, TWMIDIEvent::kTrackName));
  // The ticks below do not depend on which of these are left out.
  const bool bank = !style.midiExport || style.exportPatchType == 2;
  if (bank) addEvent(TWMIDIEvent::control(t, ch, kBankSelect, header.bankMsb));
  step();
  if (bank) addEvent(TWMIDIEvent::control(t, ch, kBankSelectLsb, header.bankLsb));
  step();
  if (!style.midiExport || style.exportPatchType != 0) {
    const bool generalMidi = style.midiExport && style.exportPatchType == 1 && header.gmProgram >= 0;
    addEvent(TWMIDIEvent::program(t, ch, generalMidi ? header.gmProgram : header.program));
  }
  step();
  addEvent(TWMIDIEvent::control(t, ch, kPan, header.pan + 64));
  addEvent(TWMIDIEvent::control(t, ch, kExpression, 127));
  addEvent(TWMIDIEvent::control(t, ch, kVolume, static_cast<std::int64_t>(header.volume) * 127 / 100));
  step();
  addEvent(TWMIDIEvent::control(t, ch, kChorus, 0));
  addEvent(TWMIDIEvent::control(t, ch, kReverb, 40));
  step();
  addBendRange(t, ch);
  if (spread) headerTick += 24;
}

TWMIDIEvent TWMIDITrack::bendEvent(std::int64_t tick, std::int32_t fromKey, std::int32_t toKey, std::int32_t pitch,
                                   std::uint16_t channel, const TWMIDIStyle& style) {
  const std::int64_t msb =
      (static_cast<std::int64_t>(toKey) - fromKey + kBendRange) * 8 + style.pitchAdjustment + pitch;
  return TWMIDIEvent::pitchBend(tick, channel, msb, 0);
}

void TWMIDITrack::bend(std::int64_t tick, std::int32_t fromKey, std::int32_t toKey, std::int32_t pitch,
                       std::uint16_t channel, const TWMIDIStyle& style) {
  // A Sa far outside the keys (a host may store any number) must not
  // overflow: the offset saturates, the bend itself is clamped.
  placeBend(tick, channel, bendEvent(tick, fromKey, toKey, pitch, channel, style),
            static_cast<std::int64_t>(toKey) - fromKey, style);
}

void TWMIDITrack::glide(std::int64_t startTick, std::int64_t endTick, std::int32_t depth, std::uint16_t channel,
                        std::int32_t span, std::int32_t function, const TWMIDIStyle& style) {
  if (span >= 100) return;
  // A negative span would start the curve before the cell.
  span = std::max(span, 0);
  if (endTick > 28) endTick -= 28;
  if (startTick >= endTick) return;
  if (style.compositionPlay) addBendRange(startTick, channel);

  const std::int64_t tr = bendOffset_;
  std::int64_t d = depth;
  if (tr + d > kBendRange) d = kBendRange - tr;
  if (tr + d < -kBendRange) d = -kBendRange - tr;

  std::int64_t length = (endTick - startTick) * (100 - span) / 100;
  length -= length % 4;
  std::int64_t stepTicks = 4;
  for (std::int64_t n = length / 4; n > 30; n /= 2) stepTicks *= 2;
  const std::int64_t first = endTick - stepTicks - length;
  const std::int64_t target = (d + tr) * 8 + style.pitchAdjustment;
  const std::int64_t base = 8 * tr + style.pitchAdjustment;
  const std::int64_t full = 8 * d;

  // The curve runs from the present tuning; it moves by `full` MSB steps
  // (the comparisons are relative to where it starts, so a glide back
  // towards the base note glides too).
  Step previous{base, 1};
  std::int64_t reached = 0;
  std::int64_t tick = first;
  while (length > 0 && std::llabs(reached) < std::llabs(full)) {
    // Halved step counts can leave the last step short of the end; the
    // curve never goes past it.
    const std::int64_t u = std::min(tick - first + stepTicks, length);
    Step v;
    std::int64_t lsb = 0;
    if (function == 1) {
      const std::int64_t q = static_cast<std::int64_t>(
          (TWInt128{length} * length - TWInt128{u} * u) * (full * full) / (TWInt128{length} * length));
      const std::int64_t r = rootTenThousandths(q);
      v = Step{full * 10000 + (d > 0 ? -r : r), 10000};
    } else if (function == 2) {
      const std::int64_t rest = length - u;
      const std::int64_t q = static_cast<std::int64_t>(
          (TWInt128{length} * length - TWInt128{rest} * rest) * (full * full) / (TWInt128{length} * length));
      const std::int64_t r = rootTenThousandths(q);
      v = Step{d < 0 ? -r : r, 10000};
    } else {
      v = Step{full * u, length};
      lsb = (std::llabs(full * u) % length) * 128 / length;
    }
    reached = v.whole();
    Step current{v.num + base * v.den, v.den};
    if (current.num < 0 && lsb > 0) current.num -= current.den;
    if ((d > 0 && current < previous) || (d < 0 && previous < current)) break;
    previous = current;
    addEvent(TWMIDIEvent::pitchBend(tick, channel, current.whole() + 64, lsb));
    tick += stepTicks;
  }
  bendOffset_ = static_cast<std::int32_t>(tr + d);
  addEvent(TWMIDIEvent::pitchBend(tick, channel, target + 64, 0));
}

void TWMIDITrack::ramp(std::int64_t fromTick, std::int64_t toTick, std::int32_t fromValue, std::int32_t toValue,
                       std::uint16_t channel) {
  if (toTick <= fromTick || fromValue == toValue) {
    insertSorted(TWMIDIEvent::control(fromTick, channel, kExpression, toValue));
    return;
  }
  const std::int64_t span = (toTick - fromTick) - (toTick - fromTick) % 4;
  if (span == 0) {
    // Closer than one step: the value is simply reached.
    insertSorted(TWMIDIEvent::control(toTick, channel, kExpression, toValue));
    return;
  }
  std::int64_t stepTicks = 4;
  for (std::int64_t n = span / 4; n > 30; n /= 2) stepTicks *= 2;
  const std::int64_t change = static_cast<std::int64_t>(toValue) - fromValue;
  std::int64_t last = fromValue;
  // Steps are multiples of 4 and so is span: no step lies beyond it.
  for (std::int64_t t = fromTick + stepTicks; t <= toTick; t += stepTicks) {
    last = (t - fromTick) * change / span + fromValue;
    insertSorted(TWMIDIEvent::control(t, channel, kExpression, last));
  }
  // Halved step counts can stop short of the end; the ramp ends on its value.
  if (last != toValue) insertSorted(TWMIDIEvent::control(fromTick + span, channel, kExpression, toValue));
}

void TWMIDITrack::notesOff(std::int64_t tick, const TWInstrument& instrument, std::uint16_t channel) {
  const bool byPart = instrument.isRhythmic() || instrument.isFolk();
  for (std::size_t p = 0; p < instrument.partCount(); ++p) {
    const TWInstrumentPart* part = instrument.partAt(p);
    if (byPart) {
      if (part->lastKey() >= 0) addEvent(TWMIDIEvent::noteOn(tick, channel, part->lastKey(), 0));
      continue;
    }
    for (std::size_t s = 0; s < part->soundCount(); ++s) {
      const std::int32_t key = part->soundAt(s)->lastKey();
      if (key >= 0) addEvent(TWMIDIEvent::noteOn(tick, channel, key, 0));
    }
  }
}
