// Where the passes over a sequence's cells put what they strike.
//
// The model walks the cells in time (TWRhythmicSequence::renderPass, the
// cell's render, TWMultiStroke::render) and works in exact positions: a pass
// position, a relative position inside the pass and the tempo multiplier. It
// knows nothing of MIDI: the renderer (perform/track_pass.h) implements this
// interface, turns the positions into ticks and makes the events.
#pragma once

#include <cstddef>
#include <vector>

#include "model/fraction.h"
#include "model/sequenced_point.h"

class TWAnyStroke;
class TWSpecificSequence;

// Where one pass of a sequence lies on the track's timeline.
struct TWPassPlace {
  // The sequence's length in beats.
  LMFraction length;
  // Passes rendered before this one (a fraction when passes run at another
  // speed than the tempo map, as a drone does).
  LMFraction pass;
  // The tempo multiplier in force (a beat lasts 480 ÷ multiplier ticks).
  LMFraction multiplier{1};
};

class TWRenderTarget {
 public:
  TWRenderTarget() = default;
  TWRenderTarget(const TWRenderTarget&) = delete;
  TWRenderTarget& operator=(const TWRenderTarget&) = delete;
  virtual ~TWRenderTarget() = default;

  // Strikes `stroke` at relative position `rel` (0 to 1) of the pass;
  // `cell` is the index of the cell in the sequence being passed over.
  virtual void strike(const TWAnyStroke& stroke, const TWPassPlace& place, const LMFraction& rel,
                      std::size_t cell) = 0;
  // The glide of a cell that spans `relStart` to `relEnd` of the pass, with
  // the settings of the cell's record.
  virtual void glide(const TWPassPlace& place, const LMFraction& relStart, const LMFraction& relEnd,
                     const TWSpecificSequence& record) = 0;
  // Expression ramps through `points` (positions in beats of the sequence).
  virtual void placeVolumePoints(const std::vector<TWSequencedPoint>& points, const TWPassPlace& place) = 0;
  // Whether the volume curves of sequences played inside the arrangement
  // take part (a composition that is not a practice part, on a track that
  // owns its instrument).
  virtual bool placesInnerVolumePoints() const = 0;
};
