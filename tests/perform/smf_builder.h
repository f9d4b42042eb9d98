// Builds small Standard MIDI Files in memory for the player's tests: format 1,
// a chosen division, a tempo track and one track per call to track().
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Calls only store events with absolute ticks, in whatever order they come; bytes() does the
// sorting, delta times and lengths. The setters return *this so that a file can be written as one
// chain. Values are not range-checked, which lets a test put odd ones in.
class SmfBuilder {
 public:
  struct Event {
    std::uint32_t tick;
    std::vector<std::uint8_t> bytes;  // status and data, or FF type len data
  };

  explicit SmfBuilder(std::uint16_t division = 480) : division_(division) {}

  // Tempo changes go into the first track.
  SmfBuilder& tempo(std::uint32_t tick, double bpm) {
    // At 120 bpm this is 500000 (0x07A120), stored as 07 A1 20. The event has room for 24 bits, so
    // bpm must stay above about 3.58.
    const auto micros = static_cast<std::uint32_t>(60e6 / bpm);
    control_.push_back({tick, {0xFF, 0x51, 3, std::uint8_t(micros >> 16), std::uint8_t(micros >> 8),
                               std::uint8_t(micros)}});
    return *this;
  }
  // A new track; later note() and program() calls add to it.
  SmfBuilder& track() {
    tracks_.emplace_back();
    return *this;
  }
  // Bank select only takes effect at the next program change, so the two controllers (0 and 32)
  // must come before it. All three share a tick and rely on writeTrack() keeping their order.
  SmfBuilder& program(std::uint32_t tick, int channel, int bankMsb, int program) {
    add({tick, {std::uint8_t(0xB0 | channel), 0, std::uint8_t(bankMsb)}});
    add({tick, {std::uint8_t(0xB0 | channel), 32, 0}});
    return add({tick, {std::uint8_t(0xC0 | channel), std::uint8_t(program)}});
  }
  SmfBuilder& note(std::uint32_t tick, std::uint32_t length, int channel, int key, int velocity = 100) {
    add({tick, {std::uint8_t(0x90 | channel), std::uint8_t(key), std::uint8_t(velocity)}});
    // The note-off is stored right behind its note-on, ahead of notes that may start before it;
    // writeTrack() puts it in its place.
    return add({tick + length, {std::uint8_t(0x80 | channel), std::uint8_t(key), 0}});
  }
  SmfBuilder& add(Event e) {
    if (tracks_.empty()) track();
    tracks_.back().push_back(std::move(e));
    return *this;
  }
  // Every track ends at `tick` (or at its last event when later).
  SmfBuilder& endAt(std::uint32_t tick) {
    end_ = tick;
    return *this;
  }

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    // The tempo track is counted too, and is written even when it holds no tempo.
    be16(out, static_cast<std::uint16_t>(tracks_.size() + 1));
    be16(out, division_);
    writeTrack(out, control_);
    for (const auto& t : tracks_) writeTrack(out, t);
    return out;
  }

  void writeTo(const std::string& path) const {
    const auto b = bytes();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }

 private:
  static void be16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
  }
  // Seven bits per byte, collected low end first and emitted in reverse, with the top bit set on
  // all but the last byte out. 960 gives 0x40, then 0x87, and is written 87 40. Five bytes hold
  // any 32-bit value.
  static void vlq(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = std::uint8_t(0x80 | (v & 0x7F));
    while (n) out.push_back(buf[--n]);
  }
  // Takes the events by value, so sorting leaves the builder unchanged and bytes() can be called
  // again.
  void writeTrack(std::vector<std::uint8_t>& out, std::vector<Event> events) const {
    // The sort must be stable: events on one tick keep the order in which they were added.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
    std::vector<std::uint8_t> body;
    std::uint32_t last = 0;
    for (const auto& e : events) {
      vlq(body, e.tick - last);
      last = e.tick;
      body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    // With end_ 1920 and the last event at 1200 the end marker gets delta 720. The comparison
    // keeps the unsigned difference from wrapping when end_ is earlier.
    vlq(body, end_ > last ? end_ - last : 0);
    body.insert(body.end(), {0xFF, 0x2F, 0});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The length is known only now, and it includes the end-of-track event.
    const auto n = static_cast<std::uint32_t>(body.size());
    out.insert(out.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
    out.insert(out.end(), body.begin(), body.end());
  }

  std::uint16_t division_;
  std::vector<Event> control_;
  std::vector<std::vector<Event>> tracks_;
  std::uint32_t end_ = 0;
};
