// The DLS writer's framing (what FluidSynth's reader relies on) and its
// refusals.
#include "dls_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace vela_test {
namespace {

using namespace vela_banks;

// Reads four bytes, lowest first; the caller must make sure that at + 3 lies inside the string.
// Going through uint8_t keeps a negative char from spreading its sign bits over the others, and
// the top byte is widened to unsigned before its shift.
std::uint32_t read32(const std::string& s, std::size_t at) {
  return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
         static_cast<std::uint8_t>(s[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

// The region uses the second wave, with a loop from sample 2 for 8 samples. It ends exactly at the
// wave's 10 samples, the furthest a loop may reach.
DlsCollection twoWaves() {
  DlsCollection c;
  c.name = "Test";
  c.waves.push_back({"odd name", 22050, std::vector<std::int16_t>(3, 100)});
  c.waves.push_back({"b", 44100, std::vector<std::int16_t>(10, -5)});
  c.instruments.push_back({"I", dlsUlBank(108, 0), 5, {{0, 127, 60, 1, true, {2, 8}}}});
  return c;
}

TEST(DlsWriter, FramesTheCollectionAndPointsThePoolTableAtEachWave) {
  std::string bytes = writeDls(twoWaves());
  ASSERT_EQ(bytes.substr(0, 4), "RIFF");
  // The RIFF size leaves out the tag and the size field themselves, hence 8 less than the file.
  EXPECT_EQ(read32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(bytes.substr(8, 4), "DLS ");
  std::size_t ptbl = bytes.find("ptbl");
  std::size_t wvpl = bytes.find("wvpl");
  ASSERT_NE(ptbl, std::string::npos);
  ASSERT_NE(wvpl, std::string::npos);
  ASSERT_EQ(read32(bytes, ptbl + 12), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // Table offsets count from the byte after the "wvpl" tag, and the entries start 16 bytes into
    // "ptbl", behind its tag, size, header size and count.
    std::size_t wave = wvpl + 4 + read32(bytes, ptbl + 16 + 4 * i);
    EXPECT_EQ(bytes.substr(wave, 4), "LIST");
    EXPECT_EQ(bytes.substr(wave + 8, 4), "wave");
  }
  // The locale: controller 0 in bits 8-14, and FluidSynth's view of bank 108.
  std::size_t insh = bytes.find("insh");
  EXPECT_EQ(read32(bytes, insh + 12), 108u << 8);
  EXPECT_EQ(fluidSynthUlBank(108), 108u);
}

TEST(DlsWriter, RefusesRegionsItCannotFrame) {
  const struct {
    const char* what;
    DlsRegion region;
  } cases[] = {
      {"no such wave", {0, 127, 60, 2, false, {}}},
      {"loop past the wave", {0, 127, 60, 1, true, {5, 6}}},
      {"empty loop", {0, 127, 60, 1, true, {0, 0}}},
      {"empty key range", {70, 60, 60, 0, false, {}}},
      {"key above 127", {0, 128, 60, 0, false, {}}},
  };
  // Each case starts from a valid collection, so the replaced region is the only cause for
  // refusal. The loop {5, 6} would end at sample 11 of 10.
  for (const auto& c : cases) {
    DlsCollection collection = twoWaves();
    collection.instruments[0].regions = {c.region};
    EXPECT_THROW(writeDls(collection), std::invalid_argument) << c.what;
  }
}

}  // namespace
}  // namespace vela_test
