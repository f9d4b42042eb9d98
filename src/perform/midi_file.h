// Our Standard MIDI File writer: format 1, division 480 ticks a quarter
// note, one file track per event list in the order of
// TWRenderedComposition::fileTracks (the control track first). Every track
// is named "Track"; each track's events are written in time order (sorted
// stably by tick, so events of one tick keep the order they were made in)
// and end with one end-of-track event after the last of them.
//
// Tempo events carry beats per minute (data2) and become microseconds per
// quarter note; the time signature is 4/4 with 24 clocks a click and 8
// thirty-seconds a quarter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "perform/rendered_composition.h"

class TWMidiFile {
 public:
  static constexpr std::uint16_t kFormat = 1;
  static constexpr std::uint16_t kDivision = 480;
  static constexpr const char* kTrackName = "Track";

  // The bytes of the file.
  static std::vector<std::uint8_t> bytes(const TWRenderedComposition& rendered);
  // Writes the file at `path` (a native path) beside it first and renames it
  // over the old one; false, with any old file unchanged, when that fails.
  static bool write(const std::string& path, const TWRenderedComposition& rendered, std::string* error = nullptr);
};
