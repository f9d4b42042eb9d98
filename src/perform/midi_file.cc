#include "perform/midi_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/safe_file.h"

namespace {

// A long performance has close to a million events. Their bytes are made
// in one pass into a small buffer that is handed on to the result a chunk
// at a time; the result has room reserved for the most the events could
// take, so it never grows, and the pages of that room which the file does
// not reach are never touched.
//
// The sink is passed by value and handed back: a byte stored through a
// pointer may alias anything the compiler cannot see is local, so a sink
// held by reference would have its position reloaded and stored for every
// byte.

// A variable-length quantity (7 bits a byte, high bit set on all but the
// last): its bytes, most significant first, end at `end`; returns where
// they start.
std::uint8_t* varLengthBytes(std::uint32_t v, std::uint8_t* end) {
  std::uint8_t* at = end;
  *--at = static_cast<std::uint8_t>(v & 0x7F);
  while ((v >>= 7) != 0) *--at = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  return at;
}

// Program change and channel pressure carry one data byte.
bool oneDataByte(const TWMIDIEvent& e) { return e.kind() == TWMIDIEvent::kProgram || e.kind() == 0xD0; }

// The most bytes one step of the writer puts: an event (a delta of 5 bytes
// and the track name's 8), a track's head or its end of track, or the
// file's head (14).
constexpr std::size_t kMostAtOnce = 14;
static_assert(5 + 3 + std::char_traits<char>::length(TWMidiFile::kTrackName) <= kMostAtOnce);

void append(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  out.append(reinterpret_cast<const char*>(bytes), count);
}
void append(std::vector<std::uint8_t>& out, const std::uint8_t* bytes, std::size_t count) {
  out.insert(out.end(), bytes, bytes + count);
}

// Puts bytes into `buffer` and hands them on to `out`; room() before each
// step makes sure that the step fits.
template <class Out>
struct Chunks {
  Out* out;
  std::uint8_t* buffer;
  std::uint8_t* at;
  std::uint8_t* end;

  void room() {
    if (static_cast<std::size_t>(end - at) < kMostAtOnce) flush();
  }
  void flush() {
    append(*out, buffer, static_cast<std::size_t>(at - buffer));
    at = buffer;
  }
  void put(std::uint8_t byte) { *at++ = byte; }
  void put(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) *at++ = bytes[i];
  }
  void putVarLength(std::uint32_t v) {
    // The common cases stored directly: a copy loop of one or two bytes
    // costs a mispredicted branch an event.
    if (v < 1u << 7) {
      *at++ = static_cast<std::uint8_t>(v);
    } else if (v < 1u << 14) {
      at[0] = static_cast<std::uint8_t>(0x80 | v >> 7);
      at[1] = static_cast<std::uint8_t>(v & 0x7F);
      at += 2;
    } else {
      std::uint8_t bytes[5];
      for (const std::uint8_t* b = varLengthBytes(v, bytes + 5); b != bytes + 5; ++b) *at++ = *b;
    }
  }
  void putChannelEvent(const TWMIDIEvent& e) {
    at[0] = e.status;
    at[1] = static_cast<std::uint8_t>(e.data1 & 0x7F);
    if (oneDataByte(e)) {
      at += 2;
      return;
    }
    at[2] = static_cast<std::uint8_t>(e.data2 & 0x7F);
    at += 3;
  }
  // The place of the next byte in the result.
  std::size_t mark() const { return out->size() + static_cast<std::size_t>(at - buffer); }
  // Fills in a track's length at `offset`, once the track is written.
  void patch32(std::size_t offset, std::uint32_t v) {
    flush();
    for (int i = 0; i < 4; ++i) (*out)[offset + i] = static_cast<typename Out::value_type>(v >> (24 - 8 * i));
  }
};

template <class Sink>
void put16(Sink& out, std::uint32_t v) {
  out.put(static_cast<std::uint8_t>(v >> 8));
  out.put(static_cast<std::uint8_t>(v));
}

template <class Sink>
void put32(Sink& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}

template <class Sink>
void putMeta(Sink& out, std::uint8_t type, const std::uint8_t* data, std::size_t size) {
  out.put(0xFF);
  out.put(type);
  out.putVarLength(static_cast<std::uint32_t>(size));
  out.put(data, size);
}

// Whether the writer writes `e` (end of track, which the track writer adds
// itself, and the meta types no render makes, are left out).
bool written(const TWMIDIEvent& e) {
  if (!e.isMeta()) return true;
  return e.status == TWMIDIEvent::kTrackName || e.status == TWMIDIEvent::kTempo ||
         e.status == TWMIDIEvent::kTimeSignature;
}

// The bytes after the delta time of an event that is written.
template <class Sink>
void putEvent(Sink& out, const TWMIDIEvent& e) {
  if (!e.isMeta()) {
    out.putChannelEvent(e);
    return;
  }
  switch (e.status) {
    case TWMIDIEvent::kTrackName: {
      const char* name = TWMidiFile::kTrackName;
      putMeta(out, TWMIDIEvent::kTrackName, reinterpret_cast<const std::uint8_t*>(name), std::strlen(name));
      return;
    }
    case TWMIDIEvent::kTempo: {
      // Beats per minute to microseconds a quarter note; a tempo of 0 is
      // taken as 1.
      const std::uint32_t bpm = std::max<std::uint32_t>(1, e.data2);
      const std::uint32_t micros = 60000000u / bpm;
      const std::uint8_t data[3] = {static_cast<std::uint8_t>(micros >> 16), static_cast<std::uint8_t>(micros >> 8),
                                    static_cast<std::uint8_t>(micros)};
      putMeta(out, TWMIDIEvent::kTempo, data, sizeof data);
      return;
    }
    default: {
      // 4/4 (the denominator as a power of two), 24 clocks a click, 8
      // thirty-seconds a quarter.
      const std::uint8_t data[4] = {4, 2, 24, 8};
      putMeta(out, TWMIDIEvent::kTimeSignature, data, sizeof data);
      return;
    }
  }
}

template <class Sink>
Sink putTrack(Sink out, const std::vector<TWMIDIEvent>& events) {
  out.room();
  out.put(reinterpret_cast<const std::uint8_t*>("MTrk"), 4);
  const std::size_t lengthAt = out.mark();
  put32(out, 0);
  std::uint32_t now = 0;
  std::uint32_t end = 0;
  for (const TWMIDIEvent& e : events) {
    end = std::max(end, e.time);
    if (!written(e)) continue;
    out.room();
    out.putVarLength(e.time - now);
    putEvent(out, e);
    now = e.time;
  }
  // One end of track, after everything (a list without one still ends).
  out.room();
  out.putVarLength(end - now);
  putMeta(out, TWMIDIEvent::kEndOfTrack, nullptr, 0);
  out.patch32(lengthAt, static_cast<std::uint32_t>(out.mark() - lengthAt - 4));
  return out;
}

// The event lists of the file, each in time order; events of one tick keep
// the order they were made in. Lists are mostly made in order already, and
// then need no sorted copy.
class FileLists {
 public:
  explicit FileLists(const TWRenderedComposition& rendered) {
    const std::vector<const TWMIDITrack*> tracks = rendered.fileTracks();
    sorted_.resize(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const std::vector<TWMIDIEvent>& made = tracks[i]->events();
      if (tracks[i]->inTimeOrder()) {
        lists_.push_back(&made);
        continue;
      }
      sorted_[i] = made;
      std::stable_sort(sorted_[i].begin(), sorted_[i].end(),
                       [](const TWMIDIEvent& a, const TWMIDIEvent& b) { return a.time < b.time; });
      lists_.push_back(&sorted_[i]);
    }
  }

  // The file into `out` (emptied first).
  template <class Out>
  void put(Out& out) const {
    // Room for the most the events could take: a byte written, never a copy.
    std::size_t most = kMostAtOnce;
    for (const std::vector<TWMIDIEvent>* events : lists_) most += (events->size() + 2) * kMostAtOnce;
    out.clear();
    out.reserve(most);
    std::uint8_t buffer[1 << 14];
    Chunks<Out> chunks{&out, buffer, buffer, buffer + sizeof buffer};
    chunks.room();
    chunks.put(reinterpret_cast<const std::uint8_t*>("MThd"), 4);
    put32(chunks, 6);
    put16(chunks, TWMidiFile::kFormat);
    put16(chunks, static_cast<std::uint32_t>(lists_.size()));
    put16(chunks, TWMidiFile::kDivision);
    for (const std::vector<TWMIDIEvent>* events : lists_) chunks = putTrack(chunks, *events);
    chunks.flush();
  }

 private:
  std::vector<const std::vector<TWMIDIEvent>*> lists_;
  std::vector<std::vector<TWMIDIEvent>> sorted_;
};

}  // namespace

std::vector<std::uint8_t> TWMidiFile::bytes(const TWRenderedComposition& rendered) {
  std::vector<std::uint8_t> out;
  FileLists(rendered).put(out);
  return out;
}

bool TWMidiFile::write(const std::string& path, const TWRenderedComposition& rendered, std::string* error) {
  // Made straight into the string the safe writer takes, without a stream
  // that would copy it as it grows.
  std::string data;
  FileLists(rendered).put(data);
  return replaceFileWithBytes(path, data, error);
}
