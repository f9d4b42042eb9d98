// The render target of one instrument track: makes the events of the
// strokes, glides and volume curves that the passes over the track's
// arrangement strike, into the track's two event lists.
//
// A stroke becomes a note-on of the sound's key for the track's Sa and
// patch, velocity base velocity + 4 × emphasis (0 to 127), on the track's
// channel, or on its alternate channel (and list) when the sound's part asks
// for one and the track has one. The note still held by the same sound (or,
// for rhythmic and folk instruments, the same part) ends at the same tick; a
// "Mute" stroke only ends it. With a patch, a bend 24 ticks before the note
// sets the stroke's fine pitch (and, for rhythmic banks while playing, tunes
// the bank's Sa to the track's).
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/render_target.h"
#include "perform/midi_track.h"
#include "perform/rendered_composition.h"

class TWInstrumentTrack;
class TWMIDIPatch;

class TWTrackPass : public TWRenderTarget {
 public:
  // Events go into `out`; `innerVolumePoints` says whether the volume
  // curves of sequences inside the arrangement take part.
  TWTrackPass(const TWInstrumentTrack& track, TWRenderedTrack& out, const TWMIDIStyle& style,
              std::int32_t baseVelocity, bool innerVolumePoints);

  // The pass being rendered (0 first), recorded with each note.
  void setPassIndex(std::size_t pass) { passIndex_ = pass; }

  void strike(const TWAnyStroke& stroke, const TWPassPlace& place, const LMFraction& rel, std::size_t cell) override;
  void glide(const TWPassPlace& place, const LMFraction& relStart, const LMFraction& relEnd,
             const TWSpecificSequence& record) override;
  void placeVolumePoints(const std::vector<TWSequencedPoint>& points, const TWPassPlace& place) override;
  bool placesInnerVolumePoints() const override { return innerVolumePoints_; }

  // base + 4 × emphasis, clamped to 0 to 127.
  static std::int32_t velocity(std::int32_t baseVelocity, std::int32_t emphasis);

 private:
  const TWInstrumentTrack& track_;
  TWRenderedTrack& out_;
  const TWMIDIStyle& style_;
  const TWMIDIPatch* patch_;
  std::int32_t baseVelocity_;
  bool innerVolumePoints_;
  std::size_t passIndex_ = 0;
};
