// One MIDI event of a rendered timeline: a tick, a status byte and up to
// three data values. Channel events carry the channel (0 to 15) in the low
// four bits of the status; a status below 0x80 is the type of a meta event
// (3 track name, 0x2F end of track, 0x51 tempo, 0x58 time signature).
//
// Data bytes are clamped to their ranges here and nowhere else: the factory
// functions below are the only way events are made, so no computed key,
// velocity, controller value or bend can leave the range of a MIDI data byte
// (a glide or tuning bend far from the bank's Sa would otherwise wrap).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

struct TWMIDIEvent {
  // Meta event types.
  static constexpr std::uint8_t kTrackName = 0x03;
  static constexpr std::uint8_t kEndOfTrack = 0x2F;
  static constexpr std::uint8_t kTempo = 0x51;
  static constexpr std::uint8_t kTimeSignature = 0x58;
  // Channel event kinds (high four bits of the status).
  static constexpr std::uint8_t kNoteOn = 0x90;
  static constexpr std::uint8_t kControl = 0xB0;
  static constexpr std::uint8_t kProgram = 0xC0;
  static constexpr std::uint8_t kPitchBend = 0xE0;
  // data2 of an event without a second data byte.
  static constexpr std::uint8_t kNoData = 0xFF;

  // Ticks, 480 per beat.
  std::uint32_t time = 0;
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
  std::uint8_t extra = 0;

  bool isMeta() const { return status < 0x80; }
  std::uint8_t kind() const { return status & 0xF0; }
  std::uint8_t channel() const { return status & 0x0F; }
  // A note-on with velocity 0 ends the key.
  bool isNoteStart() const { return kind() == kNoteOn && data2 > 0; }
  // The 14-bit value of a pitch bend (8192 is no bend).
  std::uint16_t bendValue() const { return static_cast<std::uint16_t>(data2 << 7 | data1); }

  friend bool operator==(const TWMIDIEvent&, const TWMIDIEvent&) = default;

  // Ticks below 0 are taken as 0, above 2^32 - 1 as that.
  static std::uint32_t tickOf(std::int64_t tick) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(tick, 0, std::numeric_limits<std::uint32_t>::max()));
  }
  // A data byte: 0 to 127.
  static std::uint8_t dataByte(std::int64_t value) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 127));
  }

  // Inline: a long render makes close to a million of them.
  static TWMIDIEvent meta(std::int64_t tick, std::uint8_t type, std::uint8_t data1 = 0, std::uint8_t data2 = 0,
                          std::uint8_t extra = 0) {
    return make(tickOf(tick), static_cast<std::uint8_t>(type & 0x7F), data1, data2, extra);
  }
  // Note-on of `key` (velocity 0: note-off).
  static TWMIDIEvent noteOn(std::int64_t tick, std::uint16_t channel, std::int64_t key, std::int64_t velocity) {
    return make(tickOf(tick), statusOf(kNoteOn, channel), dataByte(key), dataByte(velocity), 0);
  }
  static TWMIDIEvent control(std::int64_t tick, std::uint16_t channel, std::int64_t controller, std::int64_t value) {
    return make(tickOf(tick), statusOf(kControl, channel), dataByte(controller), dataByte(value), 0);
  }
  static TWMIDIEvent program(std::int64_t tick, std::uint16_t channel, std::int64_t program) {
    return make(tickOf(tick), statusOf(kProgram, channel), dataByte(program), kNoData, 0);
  }
  // `event` moved to `tick`, made as one word like the others (its time
  // stored alone and the event read back whole would stall).
  static TWMIDIEvent movedTo(std::int64_t tick, const TWMIDIEvent& event) {
    if constexpr (std::endian::native == std::endian::little) {
      return std::bit_cast<TWMIDIEvent>((std::bit_cast<std::uint64_t>(event) & ~std::uint64_t{0xFFFFFFFF}) |
                                        tickOf(tick));
    } else {
      TWMIDIEvent moved = event;
      moved.time = tickOf(tick);
      return moved;
    }
  }
  // A pitch bend from its MSB and LSB (MSB 64, LSB 0 is no bend); the
  // 14-bit value MSB × 128 + LSB is clamped to 0 to 16383.
  static TWMIDIEvent pitchBend(std::int64_t tick, std::uint16_t channel, std::int64_t msb, std::int64_t lsb) {
    const std::int64_t value = std::clamp<std::int64_t>(msb * 128 + lsb, 0, 16383);
    return make(tickOf(tick), statusOf(kPitchBend, channel), static_cast<std::uint8_t>(value & 0x7F),
                       static_cast<std::uint8_t>(value >> 7), 0);
  }

 private:
  // The event made as one 64-bit word: made field by field, GCC stores the
  // bytes one at a time and reads them back whole, a stall on every event
  // of a render.
  static TWMIDIEvent make(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                          std::uint8_t extra) {
    if constexpr (std::endian::native == std::endian::little) {
      return std::bit_cast<TWMIDIEvent>(std::uint64_t{time} | std::uint64_t{status} << 32 |
                                        std::uint64_t{data1} << 40 | std::uint64_t{data2} << 48 |
                                        std::uint64_t{extra} << 56);
    } else {
      return TWMIDIEvent{time, status, data1, data2, extra};
    }
  }
  static std::uint8_t statusOf(std::uint8_t kind, std::uint16_t channel) {
    return static_cast<std::uint8_t>(kind | (channel & 0x0F));
  }
};
