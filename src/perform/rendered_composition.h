// What one render of a composition leaves: the control track with its tempo
// map, and for each instrument track its own-channel and alternate-channel
// event lists, with the notes it started (for highlighting the elements
// being played). The result owns all of it and refers to nothing of the
// composition, so it stays valid after the composition is gone (an item
// composition lives only for one play or export).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "perform/midi_track.h"

// A note a stroke started. Sixteen bytes, which keeps the quarter million
// notes of a long practice part small: a render ends before 2^31 ticks and
// every pass lasts one at least, no arrangement has 2^32 cells, and
// channels are 0 to 15.
struct TWRenderedNote {
  // Tick of the note-on (its event's time).
  std::uint32_t tick = 0;
  // The arrangement's cell that struck it, and the pass (0 first).
  std::uint32_t cell = 0;
  std::uint32_t pass = 0;
  // The channel the note went out on, and the track's own channel (the one
  // notes on the alternate channel are reported as).
  std::uint8_t channel = 0;
  std::uint8_t trackChannel = 0;
  std::uint8_t key = 0;
};
static_assert(sizeof(TWRenderedNote) == 16);

struct TWRenderedTrack {
  // Index of the track in its composition.
  std::size_t trackIndex = 0;
  std::uint16_t channel = 0;
  std::uint16_t alternateChannel = 0;
  TWMIDITrack midi;
  // Filled only when the alternate channel differs from the channel.
  TWMIDITrack alternate;
  // In the order struck (time order within each pass).
  std::vector<TWRenderedNote> notes;
  // The tick of the track's end-of-track event.
  std::int64_t endTick = 0;

  bool hasAlternate() const { return alternateChannel != channel; }
};

struct TWRenderedComposition {
  TWMIDITrack control{"Control"};
  std::vector<TWRenderedTrack> tracks;
  std::int64_t leadIn = 0;

  // The event lists in file order: the control track, then per track its
  // own list and, when its alternate channel differs, the alternate one.
  std::vector<const TWMIDITrack*> fileTracks() const;
  // Every note of every track sorted by tick (stable), and numbered per
  // reported channel from 1: the running note numbers the audio engine
  // reports while it plays.
  struct NumberedNote {
    TWRenderedNote note;
    std::size_t trackIndex = 0;
    std::uint32_t number = 0;
  };
  std::vector<NumberedNote> numberedNotes() const;
  // The number of events of all lists.
  std::size_t eventCount() const;
};
