// One list of MIDI events filled by a render: a track's own channel, its
// alternate channel, or a composition's control track with its tempo map.
// The operations are the musical elements of a render: the set-up events at
// a track's start, tuning bends, glides (meend curves), expression ramps,
// closing note-offs, tempo and end-of-track events.
//
// Events are appended, or inserted by time where an operation places them
// before events already made (bends 24 ticks before their note, ramps). The
// list need not be in time order (the file writer sorts stably by tick), but
// insertSorted is cheap near the end of the list, where renders insert.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "model/fraction.h"
#include "perform/midi_event.h"

class TWInstrument;
class TWMIDIPatch;

// What the set-up events of a track depend on.
struct TWTrackHeader {
  std::uint16_t bankMsb = 0;
  std::uint16_t bankLsb = 0;
  std::uint16_t program = 0;
  std::uint16_t channel = 0;
  // 0 to 100.
  std::int32_t volume = 100;
  // -64 to 63.
  std::int32_t pan = 0;
  // The General MIDI program of the patch (used with export patch type 1);
  // negative when the track has no patch.
  std::int32_t gmProgram = -1;
};

// The flags and preferences that change what the operations emit.
struct TWMIDIStyle {
  // A MIDI file export: rhythmic tuning bends are left out and the export
  // patch type applies.
  bool midiExport = false;
  // The main composition is played: bends and glides repeat the bend range.
  bool compositionPlay = false;
  // 0 no bank or program, 1 General MIDI program only, 2 bank and program.
  std::int32_t exportPatchType = 0;
  // Eighths of a semitone added to every bend.
  std::int32_t pitchAdjustment = 0;
  // Ticks of lead-in; the header's events are spread 4 ticks apart only
  // when it is above 4.
  std::int64_t leadIn = 960;
};

// A tempo map entry.
struct TWTempoEntry {
  std::int64_t tick = 0;
  // Beats per minute, 0 to 255, and the power-of-two multiplier: the
  // music's tempo is tempo × multiplier.
  std::int32_t tempo = 120;
  std::int32_t multiplier = 1;
};

class TWMIDITrack {
 public:
  // Semitones either way of the bend range the header announces.
  static constexpr std::int32_t kBendRange = 8;

  TWMIDITrack() = default;
  explicit TWMIDITrack(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  const std::vector<TWMIDIEvent>& events() const { return events_; }
  // Whether the events are in time order as they stand (the file writer
  // then needs no sorted copy).
  bool inTimeOrder() const { return inTimeOrder_; }
  const std::vector<TWTempoEntry>& tempoMap() const { return tempoMap_; }
  // The tuning offset in semitones last set by a bend and moved by glides.
  std::int32_t bendOffset() const { return bendOffset_; }

  // Empties the events and the tempo map; bendOffset := 0.
  void clear();
  // Appends; returns the number of events.
  std::size_t addEvent(const TWMIDIEvent& event) {
    if (!events_.empty() && events_.back().time > event.time) inTimeOrder_ = false;
    events_.push_back(event);
    return events_.size();
  }
  // Inserts after every event of the same or an earlier time; returns the
  // number of events.
  std::size_t insertSorted(const TWMIDIEvent& event) {
    if (events_.empty() || events_.back().time <= event.time) return addEvent(event);
    return insertBefore(event);
  }
  // Room for `count` more events.
  void reserveMore(std::size_t count) { events_.reserve(events_.size() + count); }
  void addEndOfTrack(std::int64_t tick);
  // A tempo event (inserted by time) of int(tempo), and the map entry
  // (tick, int(tempo), int(multiplier)) appended.
  void addTempo(std::int64_t tick, const LMFraction& tempo, const LMFraction& multiplier);
  // Appends a map entry without a tempo event (the map's end marker).
  void appendTempoEntry(const TWTempoEntry& entry);
  // The map entry in force at `tick`: the one before the first entry after
  // `tick`; (120, 1) before the first entry and past the last.
  std::pair<LMFraction, LMFraction> tempoAt(std::int64_t tick) const;
  // The time of the last event in list order; 0 for an empty list.
  std::int64_t endTick() const;

  // The set-up events of a track: name, bank, program, pan, expression,
  // volume, chorus, reverb and the bend range, 4 ticks apart from
  // `headerTick` (all at once without lead-in), which is advanced by 24
  // (left as it is without lead-in).
  void writeHeader(const TWTrackHeader& header, const TWMIDIStyle& style, std::int64_t& headerTick);
  // A tuning bend at `tick` from key `fromKey` to `toKey` (semitones) plus
  // `pitch` eighths of a semitone; bendOffset := toKey - fromKey.
  void bend(std::int64_t tick, std::int32_t fromKey, std::int32_t toKey, std::int32_t pitch, std::uint16_t channel,
            const TWMIDIStyle& style);
  // The pitch bend event of bend() at `tick` (no bend range before it).
  static TWMIDIEvent bendEvent(std::int64_t tick, std::int32_t fromKey, std::int32_t toKey, std::int32_t pitch,
                               std::uint16_t channel, const TWMIDIStyle& style);
  // What bend() does, given its event at `tick` (bendEvent's, or one made
  // once and moved there): the bend range first when the style asks for it,
  // then `event` inserted by time, and bendOffset := toKey - fromKey
  // (`offset`, saturated).
  void placeBend(std::int64_t tick, std::uint16_t channel, const TWMIDIEvent& event, std::int64_t offset,
                 const TWMIDIStyle& style) {
    if (style.compositionPlay) addBendRange(tick, channel);
    bendOffset_ = saturated(offset);
    insertSorted(event);
  }
  // A meend from `startTick` towards `endTick` (28 ticks before it) by
  // `depth` semitones, over the last (100 - span)% of the cell, shaped by
  // `function` (1 slow start, 2 slow end, otherwise straight). Nothing for a
  // span of 100 or more or a cell too short. The depth is cut so that the
  // tuning stays within the bend range; the curve ends on its target.
  void glide(std::int64_t startTick, std::int64_t endTick, std::int32_t depth, std::uint16_t channel,
             std::int32_t span, std::int32_t function, const TWMIDIStyle& style);
  // Expression (control 11) from `fromValue` at `fromTick` to `toValue` at
  // `toTick` in at most about 30 steps; the last step is always `toValue`.
  void ramp(std::int64_t fromTick, std::int64_t toTick, std::int32_t fromValue, std::int32_t toValue,
            std::uint16_t channel);
  // Note-offs at `tick` for every key the instrument's parts (rhythmic and
  // folk instruments) or sounds (the others) still hold.
  void notesOff(std::int64_t tick, const TWInstrument& instrument, std::uint16_t channel);

 private:
  // `v` within 32 bits.
  static std::int32_t saturated(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
  }
  // insertSorted of an event before the last.
  std::size_t insertBefore(const TWMIDIEvent& event);
  // The five registered-parameter events that set the bend range.
  void addBendRange(std::int64_t tick, std::uint16_t channel);

  std::string name_;
  std::vector<TWMIDIEvent> events_;
  // No event is before one earlier in the list.
  bool inTimeOrder_ = true;
  std::vector<TWTempoEntry> tempoMap_;
  // For each map entry, the latest tick of the entries up to it: rising, so
  // the first entry after a tick is found by halving (a render asks once a
  // pass, and a long practice part has hundreds of entries).
  std::vector<std::int64_t> reachedTick_;
  std::int32_t bendOffset_ = 0;
};
