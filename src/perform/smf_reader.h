// A reader of Standard MIDI Files for the player: the channel events of every
// track merged into one list ordered by tick, and the tempo map.
//
// The file may come from anywhere (a stale "Default.mid", a truncated copy), so
// every length is checked against the bytes that are really there and nothing
// is allocated from a stored length: a bad file gives an error text and an
// empty song, never a half-read one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One channel message (note, controller, program, bend, pressure).
struct TWSmfEvent {
  std::uint32_t tick = 0;  // absolute, in the file's division
  std::uint8_t status = 0;  // 0x80..0xEF
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;  // 0 for one-byte messages

  int channel() const { return status & 0x0F; }
  int kind() const { return status & 0xF0; }
  bool isNoteOn() const { return kind() == 0x90 && data2 != 0; }
  bool isNoteOff() const { return kind() == 0x80 || (kind() == 0x90 && data2 == 0); }
};

// A tempo change: from `tick` on, a quarter note lasts `microsPerQuarter`.
struct TWSmfTempo {
  std::uint32_t tick = 0;
  std::uint32_t microsPerQuarter = 500000;
};

struct TWSmfSong {
  std::uint16_t division = 480;  // ticks per quarter note
  // Ordered by tick; events of the same tick keep track order, then file order.
  std::vector<TWSmfEvent> events;
  // Ordered by tick, first entry at tick 0 (120 bpm unless the file says).
  std::vector<TWSmfTempo> tempos;
  // The last tick of any track (its end-of-track event).
  std::uint32_t endTick = 0;
};

// The largest file read; rendered performances are far smaller.
inline constexpr std::size_t kSmfMaxBytes = 64u << 20;

// Parses `bytes`. False with `error` set, and `song` reset, when the file is
// not a format 0 or 1 file with metrical time or is cut short or corrupt.
bool readSmf(std::span<const std::uint8_t> bytes, TWSmfSong& song, std::string& error);
// Reads the file at `path` (a native path) and parses it.
bool readSmfFile(const std::string& path, TWSmfSong& song, std::string& error);
