/*
 * Turns strokes, glides and volume points into events, placing all three with tickAt and the same
 * lead-in so that they line up. The key still held is kept in the sound, not here, so strokes must
 * arrive in playing order for the right note to be ended. Audible notes are also listed in the
 * output with the current pass index, which has to be set before a pass is rendered.
 */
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

void TWTrackPass::strike(const TWAnyStroke& stroke, const TWPassPlace& place, const LMFraction& rel,
                         std::size_t cell) {
  TWInstrumentSound* sound = stroke.sound();
  if (sound == nullptr) return;
  const std::int64_t start = tickAt(style_.leadIn, place, place.length, rel);
  const std::int32_t velocity = TWTrackPass::velocity(baseVelocity_, stroke.emphasis());

  const TWInstrumentPart* part = sound->part();
  // The channel and the event list are chosen by this one condition, so an event never lands in
  // the other channel's list.
  const bool alternate =
      part != nullptr && part->alternateChannel() != 0 && track_.alternateChannel() != track_.channel();
  const std::uint16_t channel = alternate ? track_.alternateChannel() : track_.channel();
  TWMIDITrack& into = alternate ? out_.alternate : out_.midi;

  const std::int32_t key = sound->keyFor(stroke.note(), track_.sa(), patch_);
  // Swapped before the mute test, so a mute stroke also learns which key to end; it then has to
  // put -1 back.
  const std::int32_t previous = sound->swapLastKey(key);

  if (patch_ != nullptr) {
    // A note at tick 100 gets its bend at 76; one at tick 24 or earlier gets it at its own tick,
    // so the bend never falls before tick 0.
    const std::int64_t bendTick = start > 24 ? start - 24 : start;
    if (patch_->rhythmic) {
      if (!style_.midiExport) {
        if (alternate)
          into.bend(bendTick, 1, 1, stroke.pitch(), channel, style_);
        else
          into.bend(bendTick, patch_->saKey, track_.sa(), stroke.pitch(), channel, style_);
      }
    } else if (!alternate) {
      into.bend(bendTick, 1, 1, stroke.pitch(), channel, style_);
    }
  }

  // A note-on with velocity 0 ends a note in MIDI. It goes in ahead of the new note-on, because on
  // a repeated key the reverse order would silence the new note.
  if (previous >= 0) into.addEvent(TWMIDIEvent::noteOn(start, channel, previous, 0));
  if (stroke.isMute()) {
    // Only silences: nothing is held any more.
    sound->swapLastKey(-1);
    return;
  }
  into.addEvent(TWMIDIEvent::noteOn(start, channel, key, velocity));
  if (velocity > 0)
    out_.notes.push_back(TWRenderedNote{start, channel, track_.channel(), TWMIDIEvent::dataByte(key), cell,
                                        passIndex_});
}

void TWTrackPass::glide(const TWPassPlace& place, const LMFraction& relStart, const LMFraction& relEnd,
                        const TWSpecificSequence& record) {
  if (patch_ == nullptr || patch_->rhythmic) return;
  const std::int64_t cellStart = tickAt(style_.leadIn, place, place.length, relStart);
  const std::int64_t cellEnd = tickAt(style_.leadIn, place, place.length, relEnd);
  out_.midi.glide(cellStart, cellEnd, record.meendInterval(), track_.channel(), record.meendSpan(),
                  record.meendFunction(), style_);
}

void TWTrackPass::placeVolumePoints(const std::vector<TWSequencedPoint>& points, const TWPassPlace& place) {
  if (points.empty()) return;
  const LMFraction one(1);
  // The first ramp starts and ends at the first point's tick. Points of value 100 and then 60 give
  // a step from 127 to 100, then a ramp from 100 to 60.
  std::int64_t fromTick = tickAt(style_.leadIn, place, points.front().position(), one);
  std::int32_t fromValue = 127;
  for (const TWSequencedPoint& point : points) {
    const std::int64_t toTick = tickAt(style_.leadIn, place, point.position(), one);
    out_.midi.ramp(fromTick, toTick, fromValue, point.value(), track_.channel());
    fromTick = toTick;
    fromValue = point.value();
  }
}
