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
//
// Every pass over an arrangement strikes the same strokes at the same
// relative places; only where the pass lies changes. So the first pass is
// recorded as the walk over the cells makes it, each stroke with what it
// plays already looked up (sound, key, velocity, channel), and the passes
// after it replay the recording: the same calls in the same order, with the
// stateful part (the key each sound still holds) done anew each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/render_target.h"
#include "perform/midi_track.h"
#include "perform/rendered_composition.h"

class TWInstrumentPart;
class TWInstrumentSound;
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
  // Whether the notes struck are listed in the track's notes (they are
  // unless a render leaves them out); set before the first stroke.
  void setListingNotes(bool on) { listingNotes_ = on; }

  // While recording, the calls of the model's walk are kept (and played as
  // they come); recording again drops what was kept.
  void setRecording(bool on);
  // Plays the kept calls at `place`, as the walk would make them there.
  void replay(const TWPassPlace& place);

  void strike(const TWAnyStroke& stroke, const TWPassPlace& place, const LMFraction& rel, std::size_t cell) override;
  void glide(const TWPassPlace& place, const LMFraction& relStart, const LMFraction& relEnd,
             const TWSpecificSequence& record) override;
  void placeVolumePoints(const std::vector<TWSequencedPoint>& points, const TWPassPlace& place) override;
  bool placesInnerVolumePoints() const override { return innerVolumePoints_; }

  // base + 4 × emphasis, clamped to 0 to 127.
  static std::int32_t velocity(std::int32_t baseVelocity, std::int32_t emphasis);

 private:
  // What a stroke plays on this track, which does not change during a
  // render.
  struct Stroke {
    TWInstrumentSound* sound = nullptr;
    // Where the key it holds is kept: the sound's part, or (null) the sound.
    TWInstrumentPart* keyPart = nullptr;
    std::int32_t key = 0;
    std::int32_t velocity = 0;
    std::int32_t pitch = 0;
    std::uint16_t channel = 0;
    bool alternate = false;
    bool mute = false;
    // Whether its note is listed: it sounds, and the render lists notes.
    bool listed = false;
    // Whether a bend goes before the note, from key bendFrom to bendTo; its
    // event (at tick 0) made once.
    bool bends = false;
    std::int32_t bendFrom = 1;
    std::int32_t bendTo = 1;
    TWMIDIEvent bend;
  };
  // One kept call: a strike of strokes_[index], a glide of record from rel
  // to relEnd, or the volume curve pointSets_[index].
  struct Call {
    enum Kind : std::uint8_t { kStrike, kGlide, kPoints } kind = kStrike;
    std::size_t index = 0;
    std::size_t cell = 0;
    LMFraction rel;
    LMFraction relEnd;
    const TWSpecificSequence* record = nullptr;
  };

  Stroke resolve(const TWAnyStroke& stroke) const;
  // Whether offsets_ holds the tick of every kept strike into a pass at
  // `place` (made anew when the multiplier changes).
  bool offsetsFor(const TWPassPlace& place);
  void play(const Stroke& stroke, std::int64_t start, std::size_t cell);
  static std::int32_t swapKey(const Stroke& stroke, std::int32_t key);
  void playGlide(const TWPassPlace& place, const LMFraction& relStart, const LMFraction& relEnd,
                 const TWSpecificSequence& record);
  void playPoints(const std::vector<TWSequencedPoint>& points, const TWPassPlace& place);

  const TWInstrumentTrack& track_;
  TWRenderedTrack& out_;
  const TWMIDIStyle& style_;
  const TWMIDIPatch* patch_;
  std::int32_t baseVelocity_;
  bool innerVolumePoints_;
  std::size_t passIndex_ = 0;
  bool listingNotes_ = true;
  bool recording_ = false;
  std::vector<Call> calls_;
  std::vector<Stroke> strokes_;
  std::vector<std::vector<TWSequencedPoint>> pointSets_;
  // For each kept strike, its ticks into a pass at offsetsPlace_'s
  // multiplier and length; offsetsKnown_ when every one could be split off.
  std::vector<std::int64_t> offsets_;
  TWPassPlace offsetsPlace_;
  bool offsetsMade_ = false;
  bool offsetsKnown_ = false;
};
