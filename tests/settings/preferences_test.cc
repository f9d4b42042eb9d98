/*
 * Checks how TWPreferences keeps settings: its defaults and derived values, then the file it saves
 * to and loads from. Each test has its own directory, holding one settings file that is written by
 * save(), built by layoutOfTag() or filled with damaged bytes. Objects are compared mostly through
 * stored(), which serialises the saved fields to bytes, so a difference in a run-time field does
 * not show there. load() sets the directories even when it applies nothing else, so an expected
 * object needs setDirectories(dir_) before its bytes can match.
 */
#include "library/names_list.h"
#include "settings/preferences.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/native_path.h"
#include "platform/rw_stream.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class PreferencesTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and the string holds
    // the real name only after the call. dir_ is therefore assigned last.
    std::string pattern = (fs::temp_directory_path() / "vela-prefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The error_code overload reports a failed removal through its argument, so cleanup does not
    // throw a filesystem error out of TearDown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string file() const { return joinPath(dir_, TWPreferences::kFileName); }
  // Replaces the whole file with exactly these bytes, zero bytes included. The stream closes when
  // the function returns, so a load() that follows sees the complete content.
  void writeFile(const std::string& bytes) const {
    std::ofstream out(file(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Gives an empty string for a missing file as well as for an empty one; a test that must tell
  // them apart has to ask fs::exists.
  std::string readFile() const {
    std::ifstream in(file(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // The stored fields of `p` as bytes: equal bytes, equal stored fields.
  static std::string stored(const TWPreferences& p) {
    std::ostringstream bytes;
    RWpostream out(bytes);
    p.saveValues(out);
    return bytes.str();
  }
  // What a fresh object holds after a load from dir_ that applied nothing.
  std::string defaultsHere() const {
    // The bases and export directories are stored fields and load() sets them from its argument,
    // so a plain default object would not compare equal.
    TWPreferences expected;
    expected.setDirectories(dir_);
    return stored(expected);
  }

  std::string dir_;
};

// Every stored field changed from its default.
TWPreferences changedPreferences() {
  TWPreferences p;
  // Most of these presets are not whole numbers, so a lost or swapped denominator would show:
  // index 0 gives 1/3 and index 3 gives 61/3, where the default is 100.
  for (int i = 0; i < TWPreferences::kTempoPresetCount; ++i) p.tempoPresets[static_cast<std::size_t>(i)] = LMFraction(i * 20 + 1, 3);
  p.indianTerminology = true;
  p.playbackQuality = 3;
  p.romanScript = false;
  // The cast selects the RWCString part of the field, so the text is assigned through that class
  // and the field stays the same object.
  static_cast<RWCString&>(p.autoLoadBases) = "Tabla.vnb;Tanpura.vnb";
  p.defaultSa = -4;
  p.pitchAdjustment = 17;
  p.trackViewScale = LMFraction(3, 2);
  static_cast<RWCString&>(p.hindusthaniFontName) = "Mangal";
  p.hindusthaniFontSize = 18;
  p.baseVelocity = 90;
  p.defaultVolume = 70;
  static_cast<RWCString&>(p.audioDevice) = "Speakers";
  p.angloSaxonNotation = true;
  p.useAlternateChannels = false;
  // With this flag off, indianFont() answers from the Carnatic font, which is why the round-trip
  // test expects "Latha" and not "Mangal".
  p.hindusthaniNotation = false;
  static_cast<RWCString&>(p.carnaticFontName) = "Latha";
  p.carnaticFontSize = 16;
  p.spareFlag = true;
  static_cast<RWCString&>(p.spareTexts[1]) = "half";
  p.exportNrOfLoops = 4;
  p.exportPatchType = 2;
  p.includeMIDIHeader = true;
  return p;
}

// ---------------------------------------------------------------- defaults

TEST_F(PreferencesTest, MissingFileLeavesTheDefaultsAndSetsTheDirectories) {
  // A missing file is the normal first start: it has its own status and an empty message, unlike a
  // damaged file, which gives a message.
  TWPreferences p;
  TWPreferencesLoadResult result = p.load(dir_);
  EXPECT_EQ(result.status, TWPreferencesLoadStatus::missing);
  EXPECT_EQ(result.message, "");

  EXPECT_EQ(p.playbackQuality, 0);
  EXPECT_FALSE(p.indianTerminology);
  EXPECT_TRUE(p.romanScript);
  EXPECT_EQ(p.practiceViewWidths, (std::array<std::int32_t, 3>{240, 290, 290}));
  EXPECT_EQ(p.currentPane, 0);
  const std::int32_t presets[] = {10, 15, 40, 100, 150, 200, 350};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p.tempoPresets[static_cast<std::size_t>(i)], LMFraction(presets[i])) << i;
  EXPECT_EQ(p.defaultSa, 0);
  EXPECT_EQ(p.pitchAdjustment, 0);
  EXPECT_EQ(p.trackViewScale, LMFraction(1));
  EXPECT_EQ(p.currentComposeView, -1);
  EXPECT_EQ(p.indianFont(), "Shusha");
  EXPECT_EQ(p.indianFontSize(), 14);
  EXPECT_EQ(p.baseVelocity, 100);
  EXPECT_EQ(p.defaultVolume, 100);
  EXPECT_EQ(p.audioDevice, "");
  EXPECT_FALSE(p.angloSaxonNotation);
  EXPECT_TRUE(p.useAlternateChannels);
  EXPECT_TRUE(p.hindusthaniNotation);
  EXPECT_EQ(p.carnaticFontName, "e-Tamil");
  EXPECT_EQ(p.carnaticFontSize, 14);
  EXPECT_FALSE(p.spareFlag);
  EXPECT_EQ(p.spareTexts[0], "Manjeera");
  EXPECT_EQ(p.spareTexts[1], "open");
  EXPECT_EQ(p.spareTexts[2], "closed");
  EXPECT_EQ(p.exportNrOfLoops, 30);
  EXPECT_EQ(p.exportPatchType, 0);
  EXPECT_FALSE(p.includeMIDIHeader);

  // Only the working directory ends in a slash; the three directories below it are joined without
  // one.
  EXPECT_EQ(p.workingDirectory, dir_ + "/");
  EXPECT_EQ(p.basesDirectory, dir_ + "/Bases");
  EXPECT_EQ(p.compositionsDirectory, dir_ + "/Compositions");
  EXPECT_EQ(p.exportDirectory, dir_ + "/Exported Files");
  EXPECT_FALSE(fs::exists(file()));  // loading never writes
}

TEST_F(PreferencesTest, DefaultAutoLoadListNamesSeventySevenComponentFiles) {
  TWPreferences p;
  std::vector<std::string> names = p.autoLoadFileNames();
  ASSERT_EQ(names.size(), 77u);
  EXPECT_EQ(names.front(), "All.vnb");
  // The space before the extension belongs to the file name, so splitting the list must not trim
  // its entries.
  EXPECT_EQ(names[17], "Durga .vnb");
  EXPECT_EQ(names.back(), "Yaman.vnb");
  EXPECT_FALSE(p.autoLoadBases.view().ends_with(";"));
}

// The list's names are joined to the bases directory; a name that is a path
// could load a file from anywhere.
TEST_F(PreferencesTest, AutoLoadListKeepsPlainFileNamesOnly) {
  TWPreferences p;
  // Entries with a slash or a backslash are dropped, and so are ".." and the empty entry between
  // two semicolons. The backslash counts even where the platform allows it in file names.
  // Tabla.vnb and Tumbi.vnb remain, in list order, and the closing semicolon adds no empty name.
  static_cast<RWCString&>(p.autoLoadBases) = "../secret.vnb;Tabla.vnb;;/etc/x.vnb;..;Sub\\Evil.vnb;a/b.vnb;Tumbi.vnb;";
  EXPECT_EQ(p.autoLoadFileNames(), (std::vector<std::string>{"Tabla.vnb", "Tumbi.vnb"}));
}

TEST_F(PreferencesTest, DerivedValuesFollowTheirFlags) {
  TWPreferences p;
  // hindusthaniNotation chooses which font pair the getters and setters work on. With it off, the
  // setters must change the Carnatic pair and leave "Shusha" and 14 in the other.
  p.hindusthaniNotation = false;
  EXPECT_EQ(p.indianFont(), "e-Tamil");
  EXPECT_EQ(p.indianFontSize(), 14);
  p.setIndianFont("Latha");
  p.setIndianFontSize(20);
  EXPECT_EQ(p.carnaticFontName, "Latha");
  EXPECT_EQ(p.hindusthaniFontName, "Shusha");
  EXPECT_EQ(p.carnaticFontSize, 20);
  EXPECT_EQ(p.hindusthaniFontSize, 14);

  // The setters take integers but store flags, so the number passed in is not kept: 5 reads back
  // as 1. The script number is the inverse of its flag: 0 means romanScript is true, and -3, like
  // other non-zero values here, clears it and reads back as 1.
  p.setTerminology(5);
  EXPECT_TRUE(p.indianTerminology);
  EXPECT_EQ(p.terminology(), 1);
  p.setStrokesScript(0);
  EXPECT_TRUE(p.romanScript);
  EXPECT_EQ(p.strokesScript(), 0);
  p.setStrokesScript(-3);
  EXPECT_FALSE(p.romanScript);
  EXPECT_EQ(p.strokesScript(), 1);

  // setCurrentPane returns the pane it replaces: first the default 0, then the 4 set just before.
  EXPECT_EQ(p.setCurrentPane(4), 0);
  EXPECT_EQ(p.setCurrentPane(1), 4);

  // The lead-in drops to 0 only when the argument is true and includeMIDIHeader is off; either a
  // false argument or the flag set gives 960.
  EXPECT_EQ(p.exportLeadIn(false), 960);
  EXPECT_EQ(p.exportLeadIn(true), 0);
  p.includeMIDIHeader = true;
  EXPECT_EQ(p.exportLeadIn(true), 960);
  // The two bytes are the UTF-8 form of the section sign, U+00A7, so the separator is a string of
  // two chars and not a single char.
  EXPECT_EQ(kNamesSeparator, "\xC2\xA7");
}

TEST_F(PreferencesTest, PracticeViewWidthsExistForPanesZeroToTwoOnly) {
  TWPreferences p;
  // Values on both sides of the range, and one far beyond it, must be ignored by the setter and
  // read as 0, without touching the three real widths.
  for (int pane : {-1, 3, 5, 1 << 30}) {
    p.setPracticeViewWidth(pane, 500);
    EXPECT_EQ(p.practiceViewWidth(pane), 0) << pane;
  }
  EXPECT_EQ(p.practiceViewWidths, (std::array<std::int32_t, 3>{240, 290, 290}));
  p.setPracticeViewWidth(2, 123);
  EXPECT_EQ(p.practiceViewWidth(2), 123);
}

TEST_F(PreferencesTest, TempoPresetsAndLevels) {
  TWPreferences p;
  // An index outside 0 to 6 gives the last preset on either side: -1 yields 350, not the first
  // preset's 10.
  const struct {
    int index, preset;
  } presets[] = {{-1, 350}, {0, 10}, {5, 200}, {6, 350}, {9, 350}};
  for (const auto& c : presets) EXPECT_EQ(p.tempoPreset(c.index), LMFraction(c.preset)) << c.index;

  // The level is the index of the highest preset not above the tempo, and 0 when the tempo is
  // below them all. With presets 10, 15 and 40, tempo 39 gives level 1 and 40 gives 2. The 29/2
  // case, 14.5, must stay at 0, so the comparison may not round up to 15.
  const struct {
    LMFraction tempo;
    int level;
  } levels[] = {
      {LMFraction(0), 0},   {LMFraction(14), 0},  {LMFraction(29, 2), 0}, {LMFraction(15), 1},
      {LMFraction(39), 1},  {LMFraction(40), 2},  {LMFraction(99), 2},    {LMFraction(100), 3},
      {LMFraction(150), 4}, {LMFraction(200), 5}, {LMFraction(349), 5},   {LMFraction(350), 6},
      {LMFraction(9999), 6}, {LMFraction(-5), 0},
  };
  for (const auto& c : levels) EXPECT_EQ(p.tempoLevel(c.tempo), c.level) << c.tempo.numerator();
}

// ---------------------------------------------------------------- the file

TEST_F(PreferencesTest, SaveThenLoadKeepsEveryStoredField) {
  const TWPreferences written = changedPreferences();
  ASSERT_TRUE(written.save(dir_));

  TWPreferences read;
  read.practiceViewWidths[0] = 1;  // run-time fields are not in the file
  TWPreferencesLoadResult result = read.load(dir_);
  EXPECT_EQ(result.status, TWPreferencesLoadStatus::loaded);
  EXPECT_EQ(result.message, "");
  TWPreferences expected = changedPreferences();
  // The load replaced the directories that were written, so the expected object gets the same ones
  // before the bytes are compared.
  expected.setDirectories(dir_);
  EXPECT_EQ(stored(read), stored(expected));
  EXPECT_EQ(read.practiceViewWidths[0], 1);
  EXPECT_EQ(read.indianFont(), "Latha");

  // save, load, save gives the same bytes.
  ASSERT_TRUE(read.save(dir_));
  TWPreferences again;
  again.load(dir_);
  ASSERT_TRUE(again.save(dir_));
  // Ties the two views together: the file holds exactly what saveValues() writes, with nothing
  // before or after it.
  EXPECT_EQ(readFile(), stored(again));
  EXPECT_EQ(stored(again), stored(read));
}

TEST_F(PreferencesTest, DirectoriesInTheFileAreReplacedAtEveryLoad) {
  TWPreferences written;
  written.setDirectories("/somewhere/else");
  ASSERT_TRUE(written.save(dir_));
  TWPreferences read;
  read.load(dir_);
  EXPECT_EQ(read.basesDirectory, dir_ + "/Bases");
  EXPECT_EQ(read.exportDirectory, dir_ + "/Exported Files");
}

// Writes the layout value by value, as the file format lists it, up to the
// values that `tag` holds.
std::string layoutOfTag(const char* tag, const TWPreferences& v) {
  // Built apart from saveValues(), so a field moved, added or dropped there makes
  // WriterFollowsTheFileLayoutOrder fail. The order here is the file format; changing it to suit a
  // changed writer would hide that existing files no longer load.
  std::ostringstream bytes;
  RWpostream out(bytes);
  const RWCollectableString version(tag);
  version.recursiveSaveOn(out);
  for (const LMFraction& preset : v.tempoPresets) preset.recursiveSaveOn(out);  // 2-8
  out << std::int32_t{v.indianTerminology} << v.playbackQuality << std::int32_t{v.romanScript};  // 9-11
  v.exportDirectory.recursiveSaveOn(out);                                                         // 12
  v.autoLoadBases.recursiveSaveOn(out);
  v.basesDirectory.recursiveSaveOn(out);
  out << v.defaultSa << v.pitchAdjustment;  // 15-16
  v.trackViewScale.recursiveSaveOn(out);
  v.hindusthaniFontName.recursiveSaveOn(out);
  out << v.hindusthaniFontSize;  // 19
  // Tags compare as text, not as numbers. "VN305" sorts before "VN306" and stops after field 19,
  // while "VN3085" sorts after "VN308" and goes on to the end.
  if (RWCString(tag) < RWCString("VN306")) return bytes.str();
  out << v.baseVelocity << v.defaultVolume;  // 20-21
  v.audioDevice.recursiveSaveOn(out);
  out << std::int32_t{v.angloSaxonNotation} << std::int32_t{v.useAlternateChannels};  // 23-24
  if (RWCString(tag) < RWCString("VN308")) return bytes.str();
  out << std::int32_t{v.hindusthaniNotation};  // 25
  v.carnaticFontName.recursiveSaveOn(out);
  out << v.carnaticFontSize << std::int32_t{v.spareFlag};  // 27-28
  for (const RWCollectableString& text : v.spareTexts) text.recursiveSaveOn(out);
  out << v.exportNrOfLoops << v.exportPatchType << std::int32_t{v.includeMIDIHeader};  // 32-34
  return bytes.str();
}

TEST_F(PreferencesTest, WriterFollowsTheFileLayoutOrder) {
  const TWPreferences p = changedPreferences();
  EXPECT_EQ(stored(p), layoutOfTag("VN309", p));
}

// Older files stop after the values their version had; later fields keep
// their defaults.
TEST_F(PreferencesTest, OlderTagsReadOnlyTheirValues) {
  const TWPreferences v = changedPreferences();
  // Supplies the expected value for each field that a tag's version did not have; v supplies those
  // it had.
  const TWPreferences d;
  const struct {
    const char* tag;
    bool has306, has308;
  } cases[] = {{"VN300", false, false}, {"VN305", false, false}, {"VN306", true, false},
               {"VN307", true, false},  {"VN308", true, true},   {"VN3085", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    writeFile(layoutOfTag(c.tag, v));
    TWPreferences read;
    EXPECT_EQ(read.load(dir_).status, TWPreferencesLoadStatus::loaded);
    EXPECT_EQ(read.tempoPresets[3], v.tempoPresets[3]);
    EXPECT_EQ(read.hindusthaniFontSize, v.hindusthaniFontSize);
    EXPECT_EQ(read.trackViewScale, v.trackViewScale);
    EXPECT_EQ(read.baseVelocity, (c.has306 ? v : d).baseVelocity);
    EXPECT_EQ(read.defaultVolume, (c.has306 ? v : d).defaultVolume);
    EXPECT_EQ(read.audioDevice, (c.has306 ? v : d).audioDevice);
    EXPECT_EQ(read.angloSaxonNotation, (c.has306 ? v : d).angloSaxonNotation);
    EXPECT_EQ(read.useAlternateChannels, (c.has306 ? v : d).useAlternateChannels);
    EXPECT_EQ(read.hindusthaniNotation, (c.has308 ? v : d).hindusthaniNotation);
    EXPECT_EQ(read.carnaticFontName, (c.has308 ? v : d).carnaticFontName);
    EXPECT_EQ(read.spareTexts[1], (c.has308 ? v : d).spareTexts[1]);
    EXPECT_EQ(read.exportNrOfLoops, (c.has308 ? v : d).exportNrOfLoops);
    EXPECT_EQ(read.exportPatchType, (c.has308 ? v : d).exportPatchType);
    EXPECT_EQ(read.includeMIDIHeader, (c.has308 ? v : d).includeMIDIHeader);
  }
}

TEST_F(PreferencesTest, FlagsReadAsTrueWhenNotZero) {
  TWPreferences v;
  // The two layouts differ only in one flag, 0 against 1, so the first unequal byte is the one
  // holding that 1. Finding it by comparison avoids computing the encoded size of the tag and the
  // fractions.
  std::string bytes = layoutOfTag("VN309", v);
  // Field 9 (indianTerminology) follows the tag and seven fractions; put 7 there.
  TWPreferences probe;
  probe.indianTerminology = true;
  std::string withOne = layoutOfTag("VN309", probe);
  std::size_t at = 0;
  while (at < bytes.size() && bytes[at] == withOne[at]) ++at;
  ASSERT_LT(at, bytes.size());
  withOne[at] = 7;
  writeFile(withOne);
  TWPreferences read;
  ASSERT_EQ(read.load(dir_).status, TWPreferencesLoadStatus::loaded);
  EXPECT_TRUE(read.indianTerminology);
}

// A newer program's file is not understood; it is ignored as a whole and,
// as for a missing file, no message is shown.
TEST_F(PreferencesTest, NewerTagIsIgnoredAsAWhole) {
  // Each tag sorts after "VN309" as text: "VN3090" because it only extends it, "X" because of its
  // first letter. The text that follows is not a valid layout, so the loader must decide on the
  // tag alone.
  for (const char* tag : {"VN310", "VN4", "VN3090", "X"}) {
    SCOPED_TRACE(tag);
    std::ostringstream tagged;
    {
      RWpostream out(tagged);
      RWCollectableString(tag).recursiveSaveOn(out);
    }
    const std::string file = tagged.str() + "anything may follow";
    writeFile(file);
    TWPreferences read;
    TWPreferencesLoadResult result = read.load(dir_);
    EXPECT_EQ(result.status, TWPreferencesLoadStatus::newerVersion);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(stored(read), defaultsHere());
    // The newer program's file must survive the load untouched, since its settings are still of
    // use to that program.
    EXPECT_EQ(readFile(), file);
  }
}

// ---------------------------------------------------------------- damaged files

TEST_F(PreferencesTest, TruncatedFileAppliesNothingAtEveryLength) {
  const std::string full = layoutOfTag("VN309", changedPreferences());
  const std::string defaults = defaultsHere();
  // Starts at 0, so an empty file counts as unreadable, not as missing. The full length is left
  // out because that file loads.
  for (std::size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE(length);
    writeFile(full.substr(0, length));
    TWPreferences read;
    TWPreferencesLoadResult result = read.load(dir_);
    ASSERT_EQ(result.status, TWPreferencesLoadStatus::unreadable);
    EXPECT_NE(result.message.find(TWPreferences::kFileName), std::string::npos);
    ASSERT_EQ(stored(read), defaults);
    ASSERT_EQ(readFile(), full.substr(0, length));  // left for the next save to replace
  }
}

// A file that breaks off must not leave half of itself in an object that
// already held settings (a second start in the same process).
TEST_F(PreferencesTest, TruncatedFileLeavesEarlierSettingsWhole) {
  // The object's settings differ from the defaults in the file, so any field copied before the
  // error would change its bytes. Its directories are set beforehand because load() may set them
  // to the same values.
  TWPreferences running = changedPreferences();
  running.setDirectories(dir_);
  const std::string before = stored(running);
  const std::string full = layoutOfTag("VN309", TWPreferences());
  // The cut falls inside the last value, so every field before it can still be read. Only a loader
  // that applies nothing until the whole file has been read passes.
  writeFile(full.substr(0, full.size() - 3));
  EXPECT_EQ(running.load(dir_).status, TWPreferencesLoadStatus::unreadable);
  EXPECT_EQ(stored(running), before);
}

// Lowest byte first, whatever the host's byte order: 0xFFFFFFF0 becomes F0 FF FF FF. The cast
// keeps the low eight bits of each shifted value.
std::string littleEndian32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  return bytes;
}

TEST_F(PreferencesTest, GarbageFileAppliesNothing) {
  std::ostringstream tagged;
  {
    RWpostream out(tagged);
    RWCollectableString("VN309").recursiveSaveOn(out);
  }
  // A valid current tag, put in front of some cases so that they pass the version check and fail
  // in the fields behind it.
  const std::string tag = tagged.str();
  std::string noise(300, '\0');
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(20240611);
  for (char& c : noise) c = static_cast<char>(random());
  // Byte strings that contain a zero are built with an explicit length, because a plain literal
  // would end at that zero. The forged length claims almost 4 GiB with five bytes behind it, and
  // the fraction 2/4 is refused although its value is valid.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a text file", "playbackQuality=3\nromanScript=0\n"},
      {"a forged string length", std::string("\x03\x01\x80", 3) + littleEndian32(0xFFFFFFF0u) + "VN309"},
      {"a zero denominator", tag + std::string("\x03\x28\x00", 3) + littleEndian32(1) + littleEndian32(0)},
      {"a fraction not in lowest terms", tag + std::string("\x03\x28\x00", 3) + littleEndian32(2) + littleEndian32(4)},
      {"a string where a fraction belongs", tag + tag},
      {"an unknown object tag", tag + std::string("\x09\x28\x00", 3)},
      {"random bytes", noise},
      {"random bytes after the tag", tag + noise},
  };
  const std::string defaults = defaultsHere();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(c.bytes);
    TWPreferences read;
    TWPreferencesLoadResult result = read.load(dir_);
    EXPECT_EQ(result.status, TWPreferencesLoadStatus::unreadable);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(stored(read), defaults);
    EXPECT_EQ(readFile(), c.bytes);
  }
}

TEST_F(PreferencesTest, SaveAfterADamagedFileWritesAGoodOne) {
  writeFile("garbage");
  TWPreferences p;
  ASSERT_EQ(p.load(dir_).status, TWPreferencesLoadStatus::unreadable);
  // Differs from the default 0, so the final check proves that the new file was read and not
  // merely that defaults were left in place.
  p.defaultSa = 5;
  ASSERT_TRUE(p.save(dir_));
  TWPreferences read;
  EXPECT_EQ(read.load(dir_).status, TWPreferencesLoadStatus::loaded);
  EXPECT_EQ(read.defaultSa, 5);
}

TEST_F(PreferencesTest, FailedSaveLeavesTheOldFile) {
  ASSERT_TRUE(changedPreferences().save(dir_));
  // The file holds changed settings while the failing save uses defaults, so even a partial
  // overwrite would alter these bytes.
  const std::string before = readFile();
  // The writer's temporary file cannot be created where a directory stands.
  fs::create_directory(file() + ".tmp-" + std::to_string(::getpid()));
  TWPreferences other;
  EXPECT_FALSE(other.save(dir_));
  EXPECT_EQ(readFile(), before);
  // save() does not create a missing directory; it reports failure through its result.
  EXPECT_FALSE(TWPreferences().save(joinPath(dir_, "no such directory")));
}

}  // namespace
