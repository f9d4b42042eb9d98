// The Standard MIDI File writer against a plain byte-at-a-time encoding of
// the same lists: every length of delta time, one- and two-byte channel
// events, the meta events written and those left out, lists out of order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "perform/midi_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void varLength(Bytes& out, std::uint32_t v) {
  Bytes reversed{static_cast<std::uint8_t>(v & 0x7F)};
  while ((v >>= 7) != 0) reversed.push_back(static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
  out.insert(out.end(), reversed.rbegin(), reversed.rend());
}

void meta(Bytes& out, std::uint8_t type, const Bytes& data) {
  out.push_back(0xFF);
  out.push_back(type);
  varLength(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// The file as the format describes it, one byte at a time.
Bytes reference(const std::vector<std::vector<TWMIDIEvent>>& lists) {
  Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<std::uint8_t>(lists.size()), 0x01, 0xE0};
  for (std::vector<TWMIDIEvent> events : lists) {
    std::stable_sort(events.begin(), events.end(),
                     [](const TWMIDIEvent& a, const TWMIDIEvent& b) { return a.time < b.time; });
    Bytes body;
    std::uint32_t now = 0, end = 0;
    for (const TWMIDIEvent& e : events) {
      end = std::max(end, e.time);
      Bytes bytes;
      if (!e.isMeta()) {
        bytes = {e.status, static_cast<std::uint8_t>(e.data1 & 0x7F)};
        if (e.kind() != 0xC0 && e.kind() != 0xD0) bytes.push_back(static_cast<std::uint8_t>(e.data2 & 0x7F));
      } else if (e.status == TWMIDIEvent::kTrackName) {
        meta(bytes, 0x03, {'T', 'r', 'a', 'c', 'k'});
      } else if (e.status == TWMIDIEvent::kTempo) {
        const std::uint32_t micros = 60000000u / std::max<std::uint32_t>(1, e.data2);
        meta(bytes, 0x51, {static_cast<std::uint8_t>(micros >> 16), static_cast<std::uint8_t>(micros >> 8),
                           static_cast<std::uint8_t>(micros)});
      } else if (e.status == TWMIDIEvent::kTimeSignature) {
        meta(bytes, 0x58, {4, 2, 24, 8});
      } else {
        continue;
      }
      varLength(body, e.time - now);
      body.insert(body.end(), bytes.begin(), bytes.end());
      now = e.time;
    }
    varLength(body, end - now);
    meta(body, 0x2F, {});
    const auto size = static_cast<std::uint32_t>(body.size());
    out.insert(out.end(), {'M', 'T', 'r', 'k', static_cast<std::uint8_t>(size >> 24),
                           static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 8),
                           static_cast<std::uint8_t>(size)});
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

// A composition whose file lists are `lists`: the control track first, then
// one track each.
TWRenderedComposition rendered(const std::vector<std::vector<TWMIDIEvent>>& lists) {
  TWRenderedComposition r;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    TWMIDITrack& into = i == 0 ? r.control : r.tracks.emplace_back().midi;
    for (const TWMIDIEvent& e : lists[i]) into.addEvent(e);
  }
  return r;
}

TEST(MidiFileBytes, EveryDeltaLengthAndEventKindAsTheFormatSays) {
  // Delta times at each boundary of the variable-length quantity, up to the
  // largest tick.
  std::vector<TWMIDIEvent> deltas{TWMIDIEvent::meta(0, TWMIDIEvent::kTrackName)};
  std::uint32_t t = 0;
  for (std::uint32_t d : {0u, 127u, 128u, 16383u, 16384u, 2097151u, 2097152u, 268435455u, 268435456u}) {
    t += d;
    deltas.push_back(TWMIDIEvent::noteOn(t, 1, 60, 90));
  }
  deltas.push_back(TWMIDIEvent::noteOn(0xFFFFFFFFu, 1, 60, 0));
  const std::vector<TWMIDIEvent> kinds{
      TWMIDIEvent::meta(0, TWMIDIEvent::kTrackName),
      TWMIDIEvent::meta(0, TWMIDIEvent::kTimeSignature, 4, 4, 24),
      TWMIDIEvent::meta(0, TWMIDIEvent::kTempo, 0, 0),  // taken as 1 beat a minute
      TWMIDIEvent::meta(5, TWMIDIEvent::kTempo, 0, 255),
      TWMIDIEvent::program(10, 2, 33),
      TWMIDIEvent{12, 0xD3, 0x45, 0xFF, 0},  // channel pressure: one data byte
      TWMIDIEvent::control(12, 2, 7, 100),
      TWMIDIEvent::pitchBend(300, 2, 70, 5),
      // Left out, but the track still ends after them.
      TWMIDIEvent::meta(400, TWMIDIEvent::kEndOfTrack),
      TWMIDIEvent::noteOn(401, 2, 61, 80),
      TWMIDIEvent::meta(900, 0x7F),
  };
  const std::vector<std::vector<TWMIDIEvent>> cases[] = {
      {deltas},
      {kinds, deltas},
      {{}, {}},
      // Out of order: sorted by tick, events of one tick in the order made.
      {{TWMIDIEvent::noteOn(50, 0, 1, 1), TWMIDIEvent::noteOn(20, 0, 2, 1), TWMIDIEvent::noteOn(50, 0, 3, 1),
        TWMIDIEvent::noteOn(20, 0, 4, 1), TWMIDIEvent::meta(10, TWMIDIEvent::kTrackName)}},
  };
  for (const auto& lists : cases) {
    const TWRenderedComposition r = rendered(lists);
    EXPECT_EQ(TWMidiFile::bytes(r), reference(lists)) << lists.size() << " lists";
  }
}

TEST(MidiFileWrite, ReplacesTheFileWithTheSameBytes) {
  char folder[] = "/tmp/vela-midi-file-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/out.mid";
  { std::ofstream(path) << "an older file, longer than the one that replaces it" << std::string(4096, '.'); }
  std::vector<TWMIDIEvent> events{TWMIDIEvent::meta(0, TWMIDIEvent::kTrackName)};
  for (std::uint32_t i = 0; i < 5000; ++i) events.push_back(TWMIDIEvent::noteOn(i * 37, 0, 40 + i % 40, i % 2 * 90));
  const TWRenderedComposition r = rendered({events, events});
  std::string error;
  ASSERT_TRUE(TWMidiFile::write(path, r, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  const Bytes written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(written, TWMidiFile::bytes(r));
  // Nothing is left beside it.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
  // A folder that is not there: refused, with a reason.
  EXPECT_FALSE(TWMidiFile::write(std::string(folder) + "/missing/out.mid", r, &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
