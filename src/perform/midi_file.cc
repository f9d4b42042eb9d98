#include "perform/midi_file.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "platform/safe_file.h"

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}

// A variable-length quantity (7 bits a byte, high bit set on all but the last).
void putVarLength(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t bytes[5];
  int n = 0;
  bytes[n++] = static_cast<std::uint8_t>(v & 0x7F);
  while ((v >>= 7) != 0) bytes[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(bytes[--n]);
}

void putMeta(std::vector<std::uint8_t>& out, std::uint8_t type, const std::vector<std::uint8_t>& data) {
  out.push_back(0xFF);
  out.push_back(type);
  putVarLength(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// The bytes after the delta time of one event; false for an event that is
// not written (end of track, which the track writer adds itself, and the
// meta types no render makes).
bool putEvent(std::vector<std::uint8_t>& out, const TWMIDIEvent& e) {
  if (!e.isMeta()) {
    out.push_back(e.status);
    out.push_back(static_cast<std::uint8_t>(e.data1 & 0x7F));
    // Program change and channel pressure carry one data byte.
    if (e.kind() != TWMIDIEvent::kProgram && e.kind() != 0xD0) out.push_back(static_cast<std::uint8_t>(e.data2 & 0x7F));
    return true;
  }
  switch (e.status) {
    case TWMIDIEvent::kTrackName: {
      const char* name = TWMidiFile::kTrackName;
      putMeta(out, TWMIDIEvent::kTrackName, std::vector<std::uint8_t>(name, name + std::strlen(name)));
      return true;
    }
    case TWMIDIEvent::kTempo: {
      // Beats per minute to microseconds a quarter note; a tempo of 0 is
      // taken as 1.
      const std::uint32_t bpm = std::max<std::uint32_t>(1, e.data2);
      const std::uint32_t micros = 60000000u / bpm;
      putMeta(out, TWMIDIEvent::kTempo,
              {static_cast<std::uint8_t>(micros >> 16), static_cast<std::uint8_t>(micros >> 8),
               static_cast<std::uint8_t>(micros)});
      return true;
    }
    case TWMIDIEvent::kTimeSignature:
      // 4/4 (the denominator as a power of two), 24 clocks a click, 8
      // thirty-seconds a quarter.
      putMeta(out, TWMIDIEvent::kTimeSignature, {4, 2, 24, 8});
      return true;
    default:
      return false;
  }
}

void putTrack(std::vector<std::uint8_t>& out, const TWMIDITrack& track) {
  const std::vector<TWMIDIEvent>& made = track.events();
  // Time order; events of one tick keep the order they were made in. Tracks
  // are mostly made in order already, and then need no sorted copy.
  const auto byTime = [](const TWMIDIEvent& a, const TWMIDIEvent& b) { return a.time < b.time; };
  std::vector<TWMIDIEvent> sorted;
  if (!std::is_sorted(made.begin(), made.end(), byTime)) {
    sorted = made;
    std::stable_sort(sorted.begin(), sorted.end(), byTime);
  }
  const std::vector<TWMIDIEvent>& events = sorted.empty() ? made : sorted;
  std::vector<std::uint8_t> body;
  body.reserve(events.size() * 4 + 16);
  std::uint32_t now = 0;
  std::uint32_t end = 0;
  for (const TWMIDIEvent& e : events) {
    end = std::max(end, e.time);
    if (e.isMeta() && e.status == TWMIDIEvent::kEndOfTrack) continue;
    // The delta time goes first; it is taken back when the event is not written.
    const std::size_t mark = body.size();
    putVarLength(body, e.time - now);
    if (!putEvent(body, e)) {
      body.resize(mark);
      continue;
    }
    now = e.time;
  }
  // One end of track, after everything (a list without one still ends).
  putVarLength(body, end - now);
  putMeta(body, TWMIDIEvent::kEndOfTrack, {});
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::vector<std::uint8_t> TWMidiFile::bytes(const TWRenderedComposition& rendered) {
  const std::vector<const TWMIDITrack*> tracks = rendered.fileTracks();
  // Made with its first bytes: GCC 12 at -O3 takes an insert into the empty
  // vector for an overflow.
  std::vector<std::uint8_t> out{'M', 'T', 'h', 'd'};
  put32(out, 6);
  put16(out, kFormat);
  put16(out, static_cast<std::uint32_t>(tracks.size()));
  put16(out, kDivision);
  for (const TWMIDITrack* track : tracks) putTrack(out, *track);
  return out;
}

bool TWMidiFile::write(const std::string& path, const TWRenderedComposition& rendered, std::string* error) {
  const std::vector<std::uint8_t> data = bytes(rendered);
  return replaceFileSafely(
      path,
      [&](std::ostream& out) { out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size())); },
      error);
}
