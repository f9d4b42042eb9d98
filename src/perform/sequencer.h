// The renderer: turns a composition into MIDI event lists at exact ticks
// (480 a beat, a 960-tick lead-in before the first beat unless a MIDI file
// export leaves it out), and is the public API that playback and export
// call.
//
//   TWRenderedComposition r = TWSequencer::render(composition, options);
//   std::vector<std::uint8_t> smf = TWMidiFile::bytes(r);     // midi_file.h
//   TWMidiFile::write(path, r);                               // beside, then rename
//
// The steps: the tempo map on the control track (tempo_map.h), then each
// track in order: its set-up events (one track's after the other's from
// half the lead-in), a tuning bend of rhythmic banks to the track's Sa, and
// passes over the arrangement from its sam (or its start-cell override)
// until the control track ends. A main composition that is played renders
// one pass; a practice part, and any composition written as a MIDI file,
// repeats it (the first pass walks the cells, the others replay that walk:
// track_pass.h). Each stroke is a note-on with its velocity, channel and key,
// ending the previous note of the same sound (track_pass.h).
//
// For highlighting: every note a stroke starts is listed in its
// TWRenderedTrack with the arrangement cell that struck it and the pass;
// TWRenderedComposition::numberedNotes gives the running note numbers per
// channel that the audio engine reports, so number n on a channel maps to
// the cell of that note. The item composition of one item plays the item
// as its arrangement, so cells are the item's cells.
//
// A render takes the instrument's last keys as its scratch state (they are
// reset before each track) and otherwise changes nothing in the model.
#pragma once

#include <cstdint>

#include "compose/track_renderer.h"
#include "perform/render_options.h"
#include "perform/rendered_composition.h"

class TWComposition;

class TWSequencer : public TWTrackRenderer {
 public:
  explicit TWSequencer(const TWRenderOptions& options);

  // Renders `composition` with `options`.
  static TWRenderedComposition render(const TWComposition& composition, const TWRenderOptions& options);

  // Renders into result() (the previous result is dropped).
  void renderComposition(const TWComposition& composition);
  const TWRenderedComposition& result() const { return result_; }
  TWRenderedComposition takeResult() { return std::move(result_); }
  const TWMIDIStyle& style() const { return style_; }

  // ---- TWTrackRenderer.
  std::int64_t leadIn() const override { return style_.leadIn; }
  void buildTempoMap(const TWComposition& composition) override;
  void renderSilentTrack(const TWTrack& track) override;
  std::int64_t renderTrack(const TWInstrumentTrack& track, std::int64_t& headerTick) override;
  void addLeadInTempo(std::int64_t tick, const LMFraction& tempo) override;

 private:
  TWRenderOptions options_;
  TWMIDIStyle style_;
  std::int32_t baseVelocity_ = 100;
  TWRenderedComposition result_;
  const TWComposition* composition_ = nullptr;
};
