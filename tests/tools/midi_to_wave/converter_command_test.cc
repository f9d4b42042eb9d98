/*
 * Pins the converter's command-line parser and its wave encoding without starting the program. An
 * argument vector goes through parseConverterCommand, and the kind of the result decides whether
 * its command or its error text is examined. The wave checks compare the header and sample bytes
 * with literals, so a change in layout, rounding or byte order shows up at once.
 */
#include "converter_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "wave_writer.h"

namespace {

using Args = std::vector<std::string>;

// The input "/n" and the folder "/d" look like switches but are taken as values because of where
// they stand. The capitals /N and /D must pass as switches too.
TEST(ConverterCommand, ValuesAreTakenByPositionWhateverTheyHold) {
  // Linux paths begin with "/", and "/d" or "/n" may well be a folder's name.
  const TWConverterParse parse = parseConverterCommand(
      {"/i", "/n", "/o", "/o/take \"1\" $(touch x).wav", "/N", "352800", "/f", "/d", "/D", "Tabla.dls", "My Bank.dls"});
  ASSERT_EQ(parse.kind, TWConverterParse::Kind::run) << parse.error;
  EXPECT_EQ(parse.command.input, "/n");
  EXPECT_EQ(parse.command.output, "/o/take \"1\" $(touch x).wav");
  EXPECT_EQ(parse.command.frames, 352800);
  EXPECT_EQ(parse.command.bankDirectory, "/d");
  EXPECT_EQ(parse.command.banks, (Args{"Tabla.dls", "My Bank.dls"}));
}

TEST(ConverterCommand, NoBanksAndHelp) {
  // Zero frames is a valid count, and /d may end the line with no bank after it.
  const TWConverterParse none = parseConverterCommand({"/i", "a.mid", "/o", "a.wav", "/n", "0", "/f", "DLS", "/d"});
  ASSERT_EQ(none.kind, TWConverterParse::Kind::run) << none.error;
  EXPECT_TRUE(none.command.banks.empty());
  EXPECT_EQ(parseConverterCommand({"--help"}).kind, TWConverterParse::Kind::help);
  EXPECT_NE(converterUsage().find("/i MIDI-FILE /o WAVE-FILE /n FRAMES /f BANK-FOLDER /d"), std::string::npos);
}

TEST(ConverterCommand, WrongCommandLinesAreRefusedWithAReason) {
  const Args good = {"/i", "a.mid", "/o", "a.wav", "/n", "10", "/f", "DLS", "/d"};
  // Replaces one argument in a copy of the good line. The index counts from 0 but messages count
  // from 1, so with(2, "/f") is reported as argument 3.
  auto with = [&](std::size_t at, std::string value) {
    Args args = good;
    args[at] = std::move(value);
    return args;
  };
  const struct {
    Args args;
    const char* reason;
  } cases[] = {
      {{}, "no arguments"},
      {{"--help", "x"}, "expected /i"},
      {Args(good.begin(), good.begin() + 8), "missing /d"},
      {Args(good.begin(), good.begin() + 3), "missing the wave file after /o"},
      {with(0, "-i"), "expected /i as argument 1, found \"-i\""},
      {with(2, "/f"), "expected /o as argument 3"},
      {with(8, "/x"), "expected /d as argument 9"},
      {with(3, ""), "empty the wave file"},
      {with(5, "-1"), "number of frames"},
      {with(5, "12x"), "number of frames"},
      {with(5, ""), "empty the number of frames"},
      {with(5, "99999999999999"), "number of frames"},
      {with(5, std::to_string(kMaxWaveFrames + 1)), "number of frames"},
  };
  for (const auto& c : cases) {
    const TWConverterParse parse = parseConverterCommand(c.args);
    EXPECT_EQ(parse.kind, TWConverterParse::Kind::error) << c.reason;
    EXPECT_NE(parse.error.find(c.reason), std::string::npos) << parse.error;
  }
  // An empty bank list is accepted, but an empty bank name is not.
  Args emptyBank = good;
  emptyBank.push_back("");
  EXPECT_EQ(parseConverterCommand(emptyBank).kind, TWConverterParse::Kind::error);
}

TEST(WaveWriter, CanonicalHeaderAndSamples) {
  const std::string header = waveHeader(352800);
  ASSERT_EQ(header.size(), kWaveHeaderBytes);
  // The explicit length keeps the zero bytes, which would otherwise end the literal early. The
  // RIFF size is the data size plus 36: 0x158880 + 0x24 = 0x1588A4.
  const std::string expected("RIFF\xA4\x88\x15\x00WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0data\x80\x88\x15\x00",
                             44);
  EXPECT_EQ(header, expected);  // 352800 × 4 = 0x158880 bytes of data
  // Full scale is 32767 both ways, so -1 never reaches -32768. Values are rounded: 0.5 × 32767 =
  // 16383.5 gives 16384. Overshoot is clamped and NaN becomes silence.
  const struct {
    float in;
    std::int16_t out;
  } samples[] = {{0.0f, 0}, {1.0f, 32767}, {-1.0f, -32767}, {2.5f, 32767}, {-7.0f, -32767},
                 {0.5f, 16384}, {-0.25f, -8192}, {1.0f / 65534, 0}, {NAN, 0}};
  for (const auto& s : samples) EXPECT_EQ(waveSample(s.in), s.out) << s.in;
  std::string bytes;
  appendWaveSamples(bytes, std::vector<float>{1.0f, -1.0f});
  // Low byte first: 32767 is 0x7FFF and -32767 is 0x8001.
  EXPECT_EQ(bytes, std::string("\xFF\x7F\x01\x80", 4));
}

}  // namespace
