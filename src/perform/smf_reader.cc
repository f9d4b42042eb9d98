/*
 * Parses a MIDI file from memory in two stages. First the header and the track chunks are walked
 * with a bounds-checked cursor, gathering channel events and tempo changes from all tracks into
 * shared lists. Then both lists are sorted by tick and moved into the song. The song is filled
 * only after the last check has passed, and a failure on the way resets it and sets the error
 * text. The path version merely loads the bytes and hands them on.
 */
#include "perform/smf_reader.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace {

// Ticks beyond this are refused: they would overflow the player's positions.
constexpr std::uint64_t kMaxTick = std::numeric_limits<std::uint32_t>::max() / 2;

// Keeps at <= bytes.size(), so left() cannot wrap around. Each read tests the remaining count
// before it moves; take and be leave the position alone on failure, while vlq may already have
// consumed bytes.
struct Cursor {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;

  std::size_t left() const { return bytes.size() - at; }
  bool take(std::size_t n, std::span<const std::uint8_t>& out) {
    // Comparing with the remainder, not adding n to the position, keeps a huge stored length from
    // overflowing.
    if (left() < n) return false;
    out = bytes.subspan(at, n);
    at += n;
    return true;
  }
  bool byte(std::uint8_t& out) {
    if (left() < 1) return false;
    out = bytes[at++];
    return true;
  }
  bool be(int width, std::uint32_t& out) {
    if (left() < static_cast<std::size_t>(width)) return false;
    // Most significant byte first: 00 00 01 E0 gives 480. The width may be at most 4, or high
    // bytes would be shifted out.
    out = 0;
    for (int i = 0; i < width; ++i) out = (out << 8) | bytes[at++];
    return true;
  }
  // A variable-length quantity: at most four bytes of seven bits.
  bool vlq(std::uint32_t& out) {
    out = 0;
    // The top bit marks that another byte follows. 81 48 gives 1 * 128 + 72 = 200. A fourth byte
    // with that bit still set is an error.
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!byte(b)) return false;
      out = (out << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
};

// The track number stays with the event because the merge needs it to order events of the same
// tick.
struct Pending {
  TWSmfEvent event;
  std::uint32_t track;
  std::uint32_t order;
};

// Appends to lists shared by all tracks and raises endTick to the latest end so far. On false,
// earlier events of the track remain in the lists, so the caller must discard them.
bool readTrack(std::span<const std::uint8_t> data, std::uint32_t track, std::vector<Pending>& events,
               std::vector<TWSmfTempo>& tempos, std::uint32_t& endTick, std::string& error) {
  Cursor in{data};
  // Deltas add up in 64 bits and the sum is checked after each one, which makes the later casts to
  // 32 bits lossless.
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  std::uint32_t order = 0;
  while (in.left() > 0) {
    std::uint32_t delta = 0;
    if (!in.vlq(delta)) return error = "bad delta time", false;
    tick += delta;
    if (tick > kMaxTick) return error = "event time out of range", false;
    std::uint8_t status = 0;
    if (!in.byte(status)) return error = "event cut short", false;
    if (status == 0xFF) {
      std::uint8_t type = 0;
      std::uint32_t length = 0;
      std::span<const std::uint8_t> body;
      if (!in.byte(type) || !in.vlq(length) || !in.take(length, body)) return error = "meta event cut short", false;
      if (type == 0x51) {
        if (length != 3) return error = "bad tempo event", false;
        // Three bytes, high first: 07 A1 20 is 500000 microseconds a quarter, or 120 bpm. Zero is
        // refused because it would mean an infinite tempo.
        const std::uint32_t micros = (std::uint32_t{body[0]} << 16) | (std::uint32_t{body[1]} << 8) | body[2];
        if (micros == 0) return error = "bad tempo event", false;
        tempos.push_back({static_cast<std::uint32_t>(tick), micros});
      } else if (type == 0x2F) {
        endTick = std::max(endTick, static_cast<std::uint32_t>(tick));
        // Bytes after the end marker in the same chunk are ignored.
        return true;
      }
      // A meta event cancels running status, so the next channel event must bring its own status
      // byte.
      running = 0;
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      std::uint32_t length = 0;
      std::span<const std::uint8_t> body;
      if (!in.vlq(length) || !in.take(length, body)) return error = "system exclusive event cut short", false;
      running = 0;
      continue;
    }
    std::uint8_t first = 0;
    // Running status: a byte below 0x80 here is already the first data byte, and the last channel
    // status applies again. After 90 3C 40, the bytes 3C 00 are another 0x90 message.
    if (status < 0x80) {
      if (!running) return error = "data byte without status", false;
      first = status;
      status = running;
    } else if (status >= 0xF0) {
      return error = "unsupported system message", false;
    } else if (!in.byte(first)) {
      return error = "channel event cut short", false;
    }
    running = status;
    TWSmfEvent event;
    event.tick = static_cast<std::uint32_t>(tick);
    event.status = status;
    if (first & 0x80) return error = "bad data byte", false;
    event.data1 = first;
    const int kind = status & 0xF0;
    // Program change and channel pressure carry one data byte; reading a second would swallow the
    // next delta time.
    if (kind != 0xC0 && kind != 0xD0) {
      std::uint8_t second = 0;
      if (!in.byte(second)) return error = "channel event cut short", false;
      if (second & 0x80) return error = "bad data byte", false;
      event.data2 = second;
    }
    events.push_back({event, track, order++});
  }
  // A track without its end marker ends at its last event.
  endTick = std::max(endTick, static_cast<std::uint32_t>(tick));
  return true;
}

}  // namespace

bool readSmf(std::span<const std::uint8_t> bytes, TWSmfSong& song, std::string& error) {
  song = TWSmfSong{};
  error.clear();
  auto fail = [&](const char* text) {
    song = TWSmfSong{};
    error = text;
    return false;
  };
  if (bytes.size() > kSmfMaxBytes) return fail("file too large");
  Cursor in{bytes};
  std::span<const std::uint8_t> id;
  std::uint32_t length = 0;
  if (!in.take(4, id) || !std::equal(id.begin(), id.end(), "MThd") || !in.be(4, length) || length < 6) {
    return fail("not a MIDI file");
  }
  std::span<const std::uint8_t> header;
  if (!in.take(length, header)) return fail("header cut short");
  Cursor head{header};
  std::uint32_t format = 0, trackCount = 0, division = 0;
  // These reads cannot fail, since the header was required to have at least 6 bytes. Extra header
  // bytes are skipped.
  head.be(2, format);
  head.be(2, trackCount);
  head.be(2, division);
  if (format > 1) return fail("unsupported MIDI file format");
  // A set top bit means SMPTE frames instead of ticks per quarter. Zero would give no time scale.
  if (division == 0 || (division & 0x8000)) return fail("unsupported time division");

  std::vector<Pending> pending;
  std::vector<TWSmfTempo> tempos;
  std::uint32_t endTick = 0;
  std::uint32_t tracksRead = 0;
  // Stops at the declared number of tracks, so trailing bytes are not examined. Unknown chunks do
  // not count towards it.
  while (in.left() > 0 && tracksRead < trackCount) {
    std::span<const std::uint8_t> chunk;
    if (!in.take(4, id) || !in.be(4, length) || !in.take(length, chunk)) return fail("track cut short");
    if (!std::equal(id.begin(), id.end(), "MTrk")) continue;  // unknown chunks are skipped
    std::string trackError;
    if (!readTrack(chunk, tracksRead, pending, tempos, endTick, trackError)) {
      song = TWSmfSong{};
      error = "track " + std::to_string(tracksRead) + ": " + trackError;
      return false;
    }
    ++tracksRead;
  }
  if (tracksRead < trackCount) return fail("track cut short");

  // Events of one track were appended in file order, and the stable sort keeps that order within a
  // tick, so a note-off written before a note-on stays before it.
  std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
    if (a.event.tick != b.event.tick) return a.event.tick < b.event.tick;
    return a.track < b.track;
  });
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const TWSmfTempo& a, const TWSmfTempo& b) { return a.tick < b.tick; });
  // Guarantees an entry at tick 0: a file whose first tempo comes at tick 960 plays at the default
  // 120 bpm until then.
  if (tempos.empty() || tempos.front().tick != 0) tempos.insert(tempos.begin(), TWSmfTempo{});
  song.division = static_cast<std::uint16_t>(division);
  song.events.reserve(pending.size());
  for (const Pending& p : pending) song.events.push_back(p.event);
  song.tempos = std::move(tempos);
  song.endTick = endTick;
  return true;
}

bool readSmfFile(const std::string& path, TWSmfSong& song, std::string& error) {
  song = TWSmfSong{};
  std::ifstream file(path, std::ios::binary);
  if (!file) return error = "cannot open " + path, false;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  if (size < 0) return error = "cannot read " + path, false;
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (static_cast<std::uint64_t>(size) > kSmfMaxBytes) return error = "file too large", false;
  file.seekg(0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // An empty file skips the read and is then refused by readSmf as not a MIDI file.
  if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size)) return error = "cannot read " + path, false;
  return readSmf(bytes, song, error);
}
