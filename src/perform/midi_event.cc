/*
 * Narrows wide signed inputs into the small fields of an event. Factories saturate ticks through
 * tickOf, and channel events get their status from statusOf. Notes, controls and programs pass
 * their data through dataByte, while pitchBend clamps its two parts as one number.
 */
#include "perform/midi_event.h"

#include <algorithm>
#include <limits>

std::uint32_t TWMIDIEvent::tickOf(std::int64_t tick) {
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(tick, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::uint8_t TWMIDIEvent::dataByte(std::int64_t value) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 127));
}

// Data bytes are stored unclamped, so a tempo of 200 survives in data2. Masking the type keeps the
// status below 0x80, which isMeta relies on.
TWMIDIEvent TWMIDIEvent::meta(std::int64_t tick, std::uint8_t type, std::uint8_t data1, std::uint8_t data2,
                              std::uint8_t extra) {
  return TWMIDIEvent{tickOf(tick), static_cast<std::uint8_t>(type & 0x7F), data1, data2, extra};
}

namespace {
// The mask keeps a large channel from altering the kind bits: channel 17 becomes 1.
std::uint8_t statusOf(std::uint8_t kind, std::uint16_t channel) {
  return static_cast<std::uint8_t>(kind | (channel & 0x0F));
}
}  // namespace

TWMIDIEvent TWMIDIEvent::noteOn(std::int64_t tick, std::uint16_t channel, std::int64_t key, std::int64_t velocity) {
  return TWMIDIEvent{tickOf(tick), statusOf(kNoteOn, channel), dataByte(key), dataByte(velocity), 0};
}

TWMIDIEvent TWMIDIEvent::control(std::int64_t tick, std::uint16_t channel, std::int64_t controller,
                                 std::int64_t value) {
  return TWMIDIEvent{tickOf(tick), statusOf(kControl, channel), dataByte(controller), dataByte(value), 0};
}

TWMIDIEvent TWMIDIEvent::program(std::int64_t tick, std::uint16_t channel, std::int64_t program) {
  return TWMIDIEvent{tickOf(tick), statusOf(kProgram, channel), dataByte(program), kNoData, 0};
}

TWMIDIEvent TWMIDIEvent::pitchBend(std::int64_t tick, std::uint16_t channel, std::int64_t msb, std::int64_t lsb) {
  // Clamping the combined value saturates both bytes together: MSB 130, LSB 0 gives 16640, cut to
  // 16383, stored as 127 and 127.
  const std::int64_t value = std::clamp<std::int64_t>(msb * 128 + lsb, 0, 16383);
  return TWMIDIEvent{tickOf(tick), statusOf(kPitchBend, channel), static_cast<std::uint8_t>(value & 0x7F),
                     static_cast<std::uint8_t>(value >> 7), 0};
}
