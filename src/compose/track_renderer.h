// What a composition and its tracks need from the renderer that turns them
// into MIDI events. The compositions know when each step happens (the tempo
// map first, then every track in order, their set-up events one after the
// other); the renderer (perform/sequencer.h) owns the event lists and makes
// the events. Keeping the interface here lets compose/ stay below perform/.
#pragma once

#include <cstdint>

#include "model/fraction.h"

class TWComposition;
class TWInstrumentTrack;
class TWTrack;

class TWTrackRenderer {
 public:
  TWTrackRenderer() = default;
  TWTrackRenderer(const TWTrackRenderer&) = delete;
  TWTrackRenderer& operator=(const TWTrackRenderer&) = delete;
  virtual ~TWTrackRenderer() = default;

  // Ticks of silence before the first beat of music (960, or 0 for a MIDI
  // file export without the lead-in).
  virtual std::int64_t leadIn() const = 0;
  // Clears the control events and fills them and the tempo map for
  // `composition`.
  virtual void buildTempoMap(const TWComposition& composition) = 0;
  // A track that plays nothing: its event lists end up empty.
  virtual void renderSilentTrack(const TWTrack& track) = 0;
  // Renders `track` into its event lists; `headerTick` is where its set-up
  // events go and is advanced past them. Returns the tick of the track's
  // end.
  virtual std::int64_t renderTrack(const TWInstrumentTrack& track, std::int64_t& headerTick) = 0;
  // The fast tempo (`tempo`, multiplier 1) that lets the lead-in pass
  // quickly, at `tick`.
  virtual void addLeadInTempo(std::int64_t tick, const LMFraction& tempo) = 0;
};
