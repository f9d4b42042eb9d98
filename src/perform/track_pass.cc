#include "perform/track_pass.h"

#include <algorithm>

#include "compose/instrument_track.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "instruments/midi_patch.h"
#include "model/any_stroke.h"
#include "model/specific_sequence.h"
#include "perform/tick_position.h"

TWTrackPass::TWTrackPass(const TWInstrumentTrack& track, TWRenderedTrack& out, const TWMIDIStyle& style,
                         std::int32_t baseVelocity, bool innerVolumePoints)
    : track_(track),
      out_(out),
      style_(style),
      patch_(track.patch()),
      baseVelocity_(baseVelocity),
      innerVolumePoints_(innerVolumePoints) {}

std::int32_t TWTrackPass::velocity(std::int32_t baseVelocity, std::int32_t emphasis) {
  // Widened to 64 bits so that a large emphasis cannot overflow before the clamp: base 100 with
  // emphasis 8 gives 132, held at 127.
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t{baseVelocity} + 4 * std::int64_t{emphasis}, 0, 127));
}

void TWTrackPass::setRecording(bool on) {
  if (on) {
    calls_.clear();
    strokes_.clear();
    pointSets_.clear();
    offsetsMade_ = false;
  }
  recording_ = on;
}

bool TWTrackPass::offsetsFor(const TWPassPlace& place) {
  if (offsetsMade_ && offsetsPlace_.multiplier == place.multiplier && offsetsPlace_.length == place.length)
    return offsetsKnown_;
  offsetsMade_ = true;
  offsetsPlace_ = place;
  offsetsKnown_ = true;
  offsets_.assign(strokes_.size(), 0);
  for (const Call& call : calls_)
    if (call.kind == Call::kStrike && !offsetTicks(place, place.length, call.rel, offsets_[call.index]))
      offsetsKnown_ = false;
  return offsetsKnown_;
}

void TWTrackPass::replay(const TWPassPlace& place) {
  // A strike's tick is the pass's start plus its offset into the pass,
  // which stays the same from pass to pass until the tempo multiplier
  // changes; each is otherwise one exact division.
  std::int64_t passStart = 0;
  const bool split = passStartTicks(place, passStart) && offsetsFor(place);
  for (const Call& call : calls_) {
    switch (call.kind) {
      case Call::kStrike: {
        const std::int64_t start = split ? style_.leadIn + passStart + offsets_[call.index]
                                         : tickAt(style_.leadIn, place, place.length, call.rel);
        play(strokes_[call.index], start, call.cell);
        break;
      }
      case Call::kGlide:
        playGlide(place, call.rel, call.relEnd, *call.record);
        break;
      case Call::kPoints:
        playPoints(pointSets_[call.index], place);
        break;
    }
  }
}

TWTrackPass::Stroke TWTrackPass::resolve(const TWAnyStroke& stroke) const {
  Stroke resolved;
  resolved.sound = stroke.sound();
  if (resolved.sound == nullptr) return resolved;
  const TWInstrumentPart* part = resolved.sound->part();
  resolved.alternate =
      part != nullptr && part->alternateChannel() != 0 && track_.alternateChannel() != track_.channel();
  resolved.channel = resolved.alternate ? track_.alternateChannel() : track_.channel();
  resolved.keyPart = resolved.sound->keySharingPart();
  resolved.key = resolved.sound->keyFor(stroke.note(), track_.sa(), patch_);
  resolved.velocity = TWTrackPass::velocity(baseVelocity_, stroke.emphasis());
  resolved.listed = listingNotes_ && resolved.velocity > 0;
  resolved.pitch = stroke.pitch();
  resolved.mute = stroke.isMute();
  if (patch_ != nullptr) {
    if (patch_->rhythmic) {
      resolved.bends = !style_.midiExport;
      if (!resolved.alternate) {
        resolved.bendFrom = patch_->saKey;
        resolved.bendTo = track_.sa();
      }
    } else {
      resolved.bends = !resolved.alternate;
    }
    resolved.bend = TWMIDITrack::bendEvent(0, resolved.bendFrom, resolved.bendTo, resolved.pitch, resolved.channel,
                                           style_);
  }
  return resolved;
}

void TWTrackPass::strike(const TWAnyStroke& stroke, const TWPassPlace& place, const LMFraction& rel,
                         std::size_t cell) {
  const Stroke resolved = resolve(stroke);
  if (resolved.sound == nullptr) return;
  if (recording_) {
    Call call;
    call.kind = Call::kStrike;
    call.index = strokes_.size();
    call.cell = cell;
    call.rel = rel;
    calls_.push_back(call);
    strokes_.push_back(resolved);
  }
  play(resolved, tickAt(style_.leadIn, place, place.length, rel), cell);
}

std::int32_t TWTrackPass::swapKey(const Stroke& stroke, std::int32_t key) {
  // As the sound's swapLastKey, with where the key is kept looked up once.
  return stroke.keyPart != nullptr ? stroke.keyPart->swapLastKey(key) : stroke.sound->swapOwnKey(key);
}

void TWTrackPass::play(const Stroke& stroke, std::int64_t start, std::size_t cell) {
  const std::uint16_t channel = stroke.channel;
  TWMIDITrack& into = stroke.alternate ? out_.alternate : out_.midi;
  const std::int32_t previous = swapKey(stroke, stroke.key);

  if (stroke.bends) {
    const std::int64_t bendTick = start > 24 ? start - 24 : start;
    // The event as bend() makes it, looked up once for the stroke.
    into.placeBend(bendTick, channel, TWMIDIEvent::movedTo(bendTick, stroke.bend),
                   static_cast<std::int64_t>(stroke.bendTo) - stroke.bendFrom, style_);
  }

  if (previous >= 0) into.addEvent(TWMIDIEvent::noteOn(start, channel, previous, 0));
  if (stroke.mute) {
    // Only silences: nothing is held any more.
    swapKey(stroke, -1);
    return;
  }
  into.addEvent(TWMIDIEvent::noteOn(start, channel, stroke.key, stroke.velocity));
  if (stroke.listed)
    out_.notes.push_back(TWRenderedNote{TWMIDIEvent::tickOf(start), static_cast<std::uint32_t>(cell),
                                        static_cast<std::uint32_t>(passIndex_), static_cast<std::uint8_t>(channel),
                                        static_cast<std::uint8_t>(track_.channel()),
                                        TWMIDIEvent::dataByte(stroke.key)});
}

void TWTrackPass::glide(const TWPassPlace& place, const LMFraction& relStart, const LMFraction& relEnd,
                        const TWSpecificSequence& record) {
  if (recording_) {
    Call call;
    call.kind = Call::kGlide;
    call.rel = relStart;
    call.relEnd = relEnd;
    call.record = &record;
    calls_.push_back(call);
  }
  playGlide(place, relStart, relEnd, record);
}

void TWTrackPass::playGlide(const TWPassPlace& place, const LMFraction& relStart, const LMFraction& relEnd,
                            const TWSpecificSequence& record) {
  if (patch_ == nullptr || patch_->rhythmic) return;
  const std::int64_t cellStart = tickAt(style_.leadIn, place, place.length, relStart);
  const std::int64_t cellEnd = tickAt(style_.leadIn, place, place.length, relEnd);
  out_.midi.glide(cellStart, cellEnd, record.meendInterval(), track_.channel(), record.meendSpan(),
                  record.meendFunction(), style_);
}

void TWTrackPass::placeVolumePoints(const std::vector<TWSequencedPoint>& points, const TWPassPlace& place) {
  if (recording_) {
    Call call;
    call.kind = Call::kPoints;
    call.index = pointSets_.size();
    calls_.push_back(call);
    pointSets_.push_back(points);
  }
  playPoints(points, place);
}

void TWTrackPass::playPoints(const std::vector<TWSequencedPoint>& points, const TWPassPlace& place) {
  if (points.empty()) return;
  const LMFraction one(1);
  std::int64_t fromTick = tickAt(style_.leadIn, place, points.front().position(), one);
  std::int32_t fromValue = 127;
  for (const TWSequencedPoint& point : points) {
    const std::int64_t toTick = tickAt(style_.leadIn, place, point.position(), one);
    out_.midi.ramp(fromTick, toTick, fromValue, point.value(), track_.channel());
    fromTick = toTick;
    fromValue = point.value();
  }
}
