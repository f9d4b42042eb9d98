/*
 * Checks readSmf() on files built in memory: first what a good file must yield, then what must be
 * refused. sampleFile() supplies the good file, and the refusal and corruption tests patch copies
 * of its bytes. Cases the builder cannot express, such as running status or false lengths, are
 * spelled out byte by byte. A last test asks readSmfFile() for a path that does not exist.
 */
#include "perform/smf_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "perform/smf_builder.h"

namespace {

// The second track yields three set-up events and four note events, the third track two note
// events, which makes the nine events the merge test expects. Both tracks have events at tick 480
// and at tick 960, so the order of ties is exercised.
std::vector<std::uint8_t> sampleFile() {
  return SmfBuilder(480)
      .tempo(0, 120)
      .tempo(960, 60)
      .track()
      .program(480, 2, 108, 0)
      .note(960, 240, 2, 60)
      .note(960, 120, 2, 64)
      .track()
      .note(480, 480, 5, 40)
      .endAt(1920)
      .bytes();
}

TEST(SmfReader, MergesTracksByTickAndKeepsTheTempoMap) {
  TWSmfSong song;
  std::string error;
  ASSERT_TRUE(readSmf(sampleFile(), song, error)) << error;
  EXPECT_EQ(song.division, 480);
  EXPECT_EQ(song.endTick, 1920u);
  ASSERT_EQ(song.tempos.size(), 2u);
  // 60,000,000 / 120 = 500000 microseconds per quarter, and 60 bpm gives 1000000.
  EXPECT_EQ(song.tempos[0].microsPerQuarter, 500000u);
  EXPECT_EQ(song.tempos[1].tick, 960u);
  EXPECT_EQ(song.tempos[1].microsPerQuarter, 1000000u);
  ASSERT_EQ(song.events.size(), 9u);
  for (std::size_t i = 1; i < song.events.size(); ++i) EXPECT_LE(song.events[i - 1].tick, song.events[i].tick);
  // Same tick: the earlier track first (the program set-up before channel 5's note).
  EXPECT_EQ(song.events[0].status, 0xB2);
  // Tick 480 holds B2, B2 and C2 from the earlier track, so the note-on of channel 5 comes fourth.
  EXPECT_EQ(song.events[3].status, 0x95);
  EXPECT_TRUE(song.events[3].isNoteOn());
}

TEST(SmfReader, RunningStatusAndZeroVelocityNoteOff) {
  // After delta 10 comes 60, a data byte with no status before it, so 0x91 still applies. Its
  // velocity 0 turns the note-on into a note-off. The track length 11 counts the end-of-track
  // event.
  const std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                          'M', 'T', 'r', 'k', 0, 0, 0, 11,
                                          0, 0x91, 60, 90, 10, 60, 0, 0, 0xFF, 0x2F, 0};
  TWSmfSong song;
  std::string error;
  ASSERT_TRUE(readSmf(file, song, error)) << error;
  ASSERT_EQ(song.events.size(), 2u);
  EXPECT_TRUE(song.events[0].isNoteOn());
  EXPECT_TRUE(song.events[1].isNoteOff());
  EXPECT_EQ(song.events[1].tick, 10u);
  EXPECT_EQ(song.events[1].channel(), 1);
}

TEST(SmfReader, RefusesWhatItCannotPlay) {
  // Byte 9 is the low byte of the format and byte 12 the high byte of the division. 480 is 0x01E0,
  // so 0x01 leaves the division as it was, while 0xE7 sets the top bit, which marks SMPTE time.
  auto withHeader = [](std::uint8_t format, std::uint8_t divisionHigh) {
    auto bytes = sampleFile();
    bytes[9] = format;
    bytes[12] = divisionHigh;
    return bytes;
  };
  // The meta length 8F FF FF 7F decodes to 33554431 in a track of 7 bytes. The five-byte delta
  // breaks the format's limit of four bytes for such a number.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xE0}},
      {"format 2", withHeader(2, 0x01)},
      {"SMPTE division", withHeader(1, 0xE7)},
      {"track length beyond the file", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                        'M', 'T', 'r', 'k', 0x7F, 0xFF, 0xFF, 0xFF, 0}},
      {"meta length beyond the track", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                        'M', 'T', 'r', 'k', 0, 0, 0, 7, 0, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F}},
      {"five-byte delta", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                           'M', 'T', 'r', 'k', 0, 0, 0, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1}},
      {"data byte first", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                           'M', 'T', 'r', 'k', 0, 0, 0, 3, 0, 60, 1}},
      {"zero tempo", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                      'M', 'T', 'r', 'k', 0, 0, 0, 7, 0, 0xFF, 0x51, 3, 0, 0, 0}},
      {"fewer tracks than announced", withHeader(1, 0x01)},
  };
  for (const auto& c : cases) {
    auto bytes = c.bytes;
    // Byte 11 is the low byte of the track count: 9 are announced where the sample has 3. The case
    // is picked by its label, so the two strings must stay the same.
    if (std::string(c.what) == "fewer tracks than announced") bytes[11] = 9;
    TWSmfSong song;
    // One event is put in beforehand, so that an empty list afterwards shows that a refusal also
    // clears old contents.
    song.events.push_back({});
    std::string error;
    EXPECT_FALSE(readSmf(bytes, song, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(song.events.empty()) << c.what << ": nothing half-read";
  }
}

// Every prefix and many corruptions of a good file are either refused or read
// into a well-formed song; none crashes or reads past the bytes.
TEST(SmfReader, TruncatedAndCorruptFilesAreSafe) {
  const auto good = sampleFile();
  auto wellFormed = [](const TWSmfSong& song) {
    for (std::size_t i = 1; i < song.events.size(); ++i) {
      if (song.events[i - 1].tick > song.events[i].tick) return false;
    }
    return !song.tempos.empty() && song.tempos[0].tick == 0 && song.division > 0;
  };
  // The full length is left out, since only that one may be read.
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::vector<std::uint8_t> prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    TWSmfSong song;
    std::string error;
    EXPECT_FALSE(readSmf(prefix, song, error)) << "prefix " << n;
  }
  // The fixed seed repeats the same corruptions on each run, so a round number in a failure
  // message can be reproduced.
  std::mt19937 random(15);
  for (int round = 0; round < 3000; ++round) {
    auto bytes = good;
    for (int k = 0; k < 3; ++k) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    TWSmfSong song;
    std::string error;
    // A changed byte may still leave a valid file, a different key for instance, so acceptance is
    // no failure; the song only has to be well-formed.
    if (readSmf(bytes, song, error)) {
      EXPECT_TRUE(wellFormed(song)) << "round " << round;
    }
  }
}

TEST(SmfReader, MissingFileIsAnError) {
  TWSmfSong song;
  std::string error;
  EXPECT_FALSE(readSmfFile("/nonexistent/Default.mid", song, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
