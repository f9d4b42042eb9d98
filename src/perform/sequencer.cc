#include "perform/sequencer.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "compose/composition.h"
#include "compose/instrument_track.h"
#include "instruments/instrument.h"
#include "instruments/midi_patch.h"
#include "model/rhythmic_sequence.h"
#include "perform/tempo_map.h"
#include "perform/tick_position.h"
#include "perform/track_pass.h"
#include "settings/preferences.h"

namespace {

// What one pass adds to a track's lists, to make room for the passes after
// it (a four-hour practice part makes close to a million events, and lists
// that double as they grow touch twice the memory and copy it).
struct TWEventCounts {
  std::size_t midi = 0;
  std::size_t alternate = 0;
  std::size_t notes = 0;
};

// Room is made for at most this many passes, whatever the tempo map says;
// beyond it the lists grow as they must.
constexpr std::int64_t kMaxForeseenPasses = std::int64_t{1} << 16;
// Nor is room made for more entries than this in one list.
constexpr std::size_t kMaxRoom = std::size_t{1} << 24;

TWEventCounts countsOf(const TWRenderedTrack& out) {
  return TWEventCounts{out.midi.events().size(), out.alternate.events().size(), out.notes.size()};
}

std::int64_t largestMultiplier(const TWMIDITrack& control) {
  std::int64_t largest = 1;
  for (const TWTempoEntry& entry : control.tempoMap()) largest = std::max<std::int64_t>(largest, entry.multiplier);
  return largest;
}

// Room in `out` for `passes` more passes like the one made since `before`.
void reserveFor(TWRenderedTrack& out, const TWEventCounts& before, std::size_t passes) {
  const TWEventCounts now = countsOf(out);
  auto room = [passes](std::size_t made) {
    return passes != 0 && made > kMaxRoom / passes ? kMaxRoom : made * passes;
  };
  out.midi.reserveMore(room(now.midi - before.midi));
  out.alternate.reserveMore(room(now.alternate - before.alternate));
  out.notes.reserve(now.notes + room(now.notes - before.notes));
}

}  // namespace

// The style is copied out of the preferences here, so later preference changes do not affect this
// sequencer. Without preferences a shared default object supplies the values.
TWSequencer::TWSequencer(const TWRenderOptions& options) : options_(options) {
  static const TWPreferences defaults;
  const TWPreferences& preferences = options.preferences != nullptr ? *options.preferences : defaults;
  style_.midiExport = options.midiExport;
  style_.compositionPlay = options.compositionPlay;
  style_.exportPatchType = preferences.exportPatchType;
  style_.pitchAdjustment = preferences.pitchAdjustment;
  style_.leadIn = preferences.exportLeadIn(options.midiExport);
  baseVelocity_ = preferences.baseVelocity;
}

TWRenderedComposition TWSequencer::render(const TWComposition& composition, const TWRenderOptions& options) {
  TWSequencer sequencer(options);
  sequencer.renderComposition(composition);
  return sequencer.takeResult();
}

void TWSequencer::renderComposition(const TWComposition& composition) {
  result_ = TWRenderedComposition();
  result_.leadIn = style_.leadIn;
  // Set just for the duration of the call, so that renderTrack uses the composition being rendered
  // in preference to the track's own one.
  composition_ = &composition;
  composition.render(*this);
  composition_ = nullptr;
}

void TWSequencer::buildTempoMap(const TWComposition& composition) {
  ::buildTempoMap(result_.control, composition, style_.leadIn);
}

// The empty entry keeps positions in the result equal to track indexes. Its two channels are both
// 0, so it has no alternate list.
void TWSequencer::renderSilentTrack(const TWTrack&) {
  TWRenderedTrack& out = result_.tracks.emplace_back();
  out.trackIndex = result_.tracks.size() - 1;
}

void TWSequencer::addLeadInTempo(std::int64_t tick, const LMFraction& tempo) {
  // Many track headers push the header tick on; the fast tempo must still
  // come before the music's first tempo at the lead-in.
  result_.control.addTempo(std::min(tick, style_.leadIn - 1), tempo, LMFraction(1));
}

std::int64_t TWSequencer::renderTrack(const TWInstrumentTrack& track, std::int64_t& headerTick) {
  TWRenderedTrack& out = result_.tracks.emplace_back();
  out.trackIndex = result_.tracks.size() - 1;
  out.channel = track.channel();
  out.alternateChannel = track.alternateChannel();

  const TWMIDIPatch* patch = track.patch();
  TWTrackHeader header;
  header.bankMsb = track.patchBankMSB();
  header.bankLsb = track.patchBankLSB();
  header.program = track.patchProgram();
  header.channel = track.channel();
  header.volume = track.volume();
  header.pan = track.pan();
  header.gmProgram = patch != nullptr ? patch->gmProgram : -1;
  out.midi.writeHeader(header, style_, headerTick);
  if (out.hasAlternate()) {
    header.channel = track.alternateChannel();
    out.alternate.writeHeader(header, style_, headerTick);
  }

  std::int64_t t = style_.leadIn;
  TWRhythmicSequence* arrangement = track.arrangement();
  TWInstrument* instrument = track.instrument();
  const TWComposition* composition = composition_ != nullptr ? composition_ : track.composition();
  const bool plays = arrangement != nullptr && instrument != nullptr && composition != nullptr &&
                     composition->duration() > 0 && composition->cycleBeats() != LMFraction(0);
  if (plays) {
    if (patch != nullptr && patch->rhythmic && !style_.midiExport)
      out.midi.bend(headerTick, patch->saKey, track.sa(), 0, track.channel(), style_);
    instrument->resetLastKeys();

    const bool practice = composition->practicePart();
    const bool repeats = practice || style_.midiExport;
    const bool drone = instrument->isDrone() && practice;
    TWTrackPass pass(track, out, style_, baseVelocity_, !practice && track.ownsInstrument());
    pass.setListingNotes(options_.listNotes);
    const LMFraction length = arrangement->length();
    std::vector<TWSequencedPoint> points;
    for (std::size_t i = 0; i < arrangement->volumePoints().entries(); ++i)
      points.push_back(*arrangement->volumePoints().member(i));

    LMFraction position;
    LMFraction widths;
    // A pass's speed follows the tempo map's entry at its start, so what
    // depends on it (the multiplier, the pass's ticks, the step of the
    // position) is worked out again only when the entry changes: a long
    // practice part has thousands of passes and a few hundred entries.
    std::optional<std::pair<LMFraction, LMFraction>> entry;
    LMFraction multiplier;
    std::optional<std::int64_t> ticks;
    std::optional<LMFraction> step;
    const std::int64_t end = result_.control.endTick();
    try {
      for (std::size_t passIndex = 0; t < end; ++passIndex) {
        const std::pair<LMFraction, LMFraction> now = result_.control.tempoAt(t);
        if (entry != now) {
          entry = now;
          multiplier = now.second;
          // A practice drone keeps its own speed whatever the map says.
          if (drone && now.first > LMFraction(0)) multiplier = arrangement->tempo() / now.first;
          ticks.reset();
          step.reset();
        }
        pass.setPassIndex(passIndex);
        // The walk over the cells is made once; later passes replay it.
        const TWEventCounts before = countsOf(out);
        if (passIndex == 0) {
          pass.setRecording(repeats);
          widths = arrangement->renderPass(pass, position, multiplier);
          pass.setRecording(false);
        } else {
          pass.replay(TWPassPlace{length, position, multiplier});
        }
        pass.placeVolumePoints(points, TWPassPlace{length, position, multiplier});
        if (!ticks) ticks = passTicks(length, widths, multiplier);
        // An arrangement that lasts no time would never reach the end.
        if (*ticks <= 0) break;
        if (passIndex == 0 && repeats) {
          // Room for the passes to come, as far as they can be foreseen.
          // Passes shorten as the multiplier rises; a drone's lengthen.
          const std::int64_t speedUp =
              drone ? 1 : largestMultiplier(result_.control) / std::max(1, multiplier.integerPart());
          const std::int64_t passes =
              std::min<std::int64_t>((end - t) / *ticks * std::max<std::int64_t>(1, speedUp) + 1, kMaxForeseenPasses);
          reserveFor(out, before, static_cast<std::size_t>(passes));
        }
        if (!step) step = widths / multiplier;
        position += *step;
        t += *ticks;
        if (!repeats) break;
      }
    } catch (const LMFractionError&) {
      // Positions beyond what a fraction holds: the performance ends here.
    }
    out.midi.notesOff(t, *instrument, track.channel());
    if (out.hasAlternate()) out.alternate.notesOff(t, *instrument, track.alternateChannel());
    t += 4;
  }
  out.midi.addEndOfTrack(t);
  if (out.hasAlternate()) out.alternate.addEndOfTrack(t);
  out.endTick = t;
  return t;
}
