// Compositions and their tracks: building tracks from the bases, the channel
// rules, the item composition, and composition and practice files written,
// read back (without the bases), backed up, damaged and read in older
// layouts.
#include "compose/composition.h"

#include <gtest/gtest.h>

#include "compose/nested_arrangement.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/small_tabla_base.h"
#include "common/stream_fixture.h"
#include "compose/composition_file.h"
#include "compose/instrument_track.h"
#include "platform/host_messages.h"
#include "settings/preferences.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/swar_manager.h"
#include "model/any_stroke.h"
#include "model/joined_stroke.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/sequenced_item.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "instruments/midi_patch.h"
#include "platform/rw_ordered.h"
#include "platform/rw_stream.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exact, so the result can be compared with compositionBytes. A file
// that cannot be opened gives an empty string, not a failure.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test a directory of its own, a tabla base written there and loaded, and the services
// through which compositions find the bases, patches, notes and strokes. Compositions built in a
// test are its locals, so they are gone before the managers they point into.
class CompositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test binaries running side by side out of each
    // other's files. What an earlier run left under the same name is removed before the directory
    // is made.
    directory = (fs::temp_directory_path() / ("vela-compose-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string();
    fs::remove_all(directory);
    fs::create_directories(directory);
    TWPatchTable::addDefaults(patches);
    services.preferences = &preferences;
    services.bases = &bases;
    services.patches = &patches;
    services.notes = &notes;
    services.strokes = &strokes;
    writeTablaBase();
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests use
    // baseNamed("Tabla") without checking it for null.
    ASSERT_NE(bases.loadBase(directory + "/Tabla.vnb"), nullptr) << bases.lastError();
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a failed cleanup cannot turn into a test
    // failure.
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }

  // A tabla base: bols Dha and Ta and a default item in its root "All".
  void writeTablaBase() { vela_test::writeSmallTablaBase(directory + "/Tabla.vnb"); }

  // Track 0 plays the tabla: its arrangement's first cell plays a cycle
  // "Outer" that nests "Inner", both made in the track's own library from
  // bols pasted from the base. Track 1 names no base.
  std::unique_ptr<TWComposition> makeComposition() {
    // The numbers after a track's name are its channel, then, behind the patch name, Sa,
    // signature, volume and pan. addTrack returns the number of tracks afterwards, which is why
    // the two calls expect 1 and 2. The second track gets no instrument and no arrangement, so
    // files written from this composition also cover the null case.
    auto composition = std::make_unique<TWComposition>(services);
    EXPECT_EQ(composition->addTrack("Tabla", 2, "Tabla", 3, 1, 90, -10), 1u);
    EXPECT_EQ(composition->addTrack("Nowhere", 4, "Harmonium", 0, 2, 70, 20), 2u);
    composition->setName("Evening");
    EXPECT_TRUE(composition->setTempo(LMFraction(96)));
    EXPECT_TRUE(composition->setLoop(2, LMFraction(1), LMFraction(5)));
    composition->setDuration(1200);

    // Needs the track added above, because the cycles are made in the library of that track's
    // instrument. The base's library only supplies the bols to paste.
    vela_test::arrangeNestedCycles(*composition->track(0), *bases.baseNamed("Tabla")->library());
    return composition;
  }

  TWCompositionReadResult read(const std::string& bytes) {
    std::istringstream in(bytes);
    return readComposition(in, services);
  }

  std::string directory;
  TWPreferences preferences;
  TWSwarManager notes;
  TWStrokesManager strokes{&notes};
  // Built from references to the preferences, notes and strokes, so it has to be declared after
  // them: members are constructed in the order of declaration and destroyed in reverse.
  TWComponentsMgr bases{preferences, notes, strokes};
  TWPatchTable patches;
  // Holds plain pointers to the members above, filled in by SetUp. A test that changes
  // `preferences` later therefore changes what an existing composition sees.
  TWCompositionServices services;
};

TEST_F(CompositionTest, AddTrackCopiesTheBaseAndSetsUpItsArrangement) {
  TWComposition composition(services);
  ASSERT_EQ(composition.addTrack("Tabla", 2, "Harmonium", 3, 2, 90, -10), 1u);
  TWInstrumentTrack* track = composition.track(0);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->composition(), &composition);
  ASSERT_NE(track->instrument(), nullptr);
  // The track plays a copy of its own, so editing the track's library leaves the loaded base as it
  // was.
  EXPECT_NE(track->instrument(), bases.baseNamed("Tabla"));
  EXPECT_TRUE(track->instrument()->isRhythmic());
  EXPECT_TRUE(track->ownsInstrument());
  EXPECT_EQ(track->channel(), 2);
  EXPECT_EQ(track->patchProgram(), 70);  // the harmonium patch given wins over the default
  EXPECT_EQ(track->soundBankName(".x"), "Harmonium.dls.x");
  EXPECT_EQ(track->sa(), 3);
  EXPECT_EQ(track->volume(), 90);
  EXPECT_EQ(track->pan(), -10);
  TWRhythmicSequence* arrangement = track->arrangement();
  ASSERT_NE(arrangement, nullptr);
  EXPECT_EQ(arrangement->itemName(), "MainSequence");
  EXPECT_EQ(arrangement->library(), track->instrument()->library());
  // The signature given is 2, so there are 4 × 2 = 8 cells. Widths are shares of the whole
  // arrangement, which is why they sum to 1 whatever the number of cells.
  EXPECT_EQ(arrangement->cellCount(), 8u);  // 4 × signature
  EXPECT_EQ(arrangement->sumWidths(), LMFraction(1));
  EXPECT_EQ(track->arrangementFolder(), arrangement->folder());

  // Refused arguments add nothing.
  EXPECT_EQ(composition.addTrack("Tabla", 16, "", 0, 1, 80, 0), 1u);
  // The call above fails on channel 16, as channels run from 0 to 15, and this one on a signature
  // of 0. Both return the unchanged count of 1.
  EXPECT_EQ(composition.addTrack("Tabla", 0, "", 0, 0, 80, 0), 1u);
  // An index outside the tracks, negative ones included, gives null, an empty name or false, so
  // callers can pass an index on without checking it first.
  EXPECT_EQ(composition.track(1), nullptr);
  EXPECT_EQ(composition.track(-1), nullptr);
  EXPECT_EQ(composition.trackName(5), "");
  EXPECT_FALSE(composition.removeTrack(1));
  EXPECT_EQ(composition.replaceTrack(-1, "Tabla"), nullptr);
}

TEST_F(CompositionTest, DefaultPatchRules) {
  TWComposition composition(services);
  const struct {
    const char* name;
    std::uint16_t program;
  } cases[] = {
      {"Tabla", 0},       // a patch of the track's name
      {"V2Tabla1", 0},    // an imported base: "V2", the patch name, one more character
      {"Harmonium", 70},  // found although the base is not loaded
      {"Nothing", 0},     // no patch: key 0, 0, 0
  };
  for (const auto& c : cases) {
    TWInstrumentTrack* track = composition.addTrack(c.name);
    // The unknown name also yields program 0, the same as the tabla, so the program alone cannot
    // tell the two apart. The check of the patch pointer below does.
    EXPECT_EQ(track->patchProgram(), c.program) << c.name;
    EXPECT_EQ(track->patch() != nullptr, std::string(c.name) != "Nothing") << c.name;
  }
  // A drone plays the low tanpura whatever its name.
  TWDroneInstrument drone("Tanpura");
  TWFactory* library = drone.setLibrary(std::make_unique<TWFactory>());
  TWRootFolder* root = library->addRootFolder("All");
  TWJoinedStroke* note = library->newJoinedStroke("Sa", "", root, nullptr);
  // Declared after the drone so that it is destroyed first: an item composition borrows the
  // instrument and the item and owns neither.
  TWComposition item("Drone", note, 1, services);
  EXPECT_EQ(item.track(0)->patchProgram(), 21);
}

TEST_F(CompositionTest, ItemCompositionPlaysTheItemItself) {
  TWFactory* base = bases.baseNamed("Tabla")->library();
  TWRhythmicCycle* cycle = base->newRhythmicCycle("Sixteen", "", base->firstRootFolder(), LMFraction(1),
                                                  LMFraction(16), LMFraction(16), LMFraction(16));
  ASSERT_NE(cycle, nullptr);
  ASSERT_TRUE(cycle->setTempo(LMFraction(120)));
  // Set before the item composition is built, because its track takes Sa from the preferences at
  // that point.
  preferences.defaultSa = 5;
  {
    // The inner block ends the item composition early, so that the lookup after it can show that
    // the base's cycle outlives it.
    TWComposition item("Tabla", cycle, 4, services);
    EXPECT_EQ(item.name(), "Current Item");
    // The unit is a tenth of a second: 16 beats played 4 times are 64 beats, which at 120 a minute
    // last 32 seconds, stored as 320.
    EXPECT_EQ(item.duration(), 320);  // 16 × 4 × 600 ÷ 120
    EXPECT_EQ(item.cycleBeats(), LMFraction(16));
    EXPECT_EQ(item.loopStart(), LMFraction(0));
    ASSERT_EQ(item.trackCount(), 1u);
    TWInstrumentTrack* track = item.track(0);
    // The arrangement is the cycle itself and not a copy, so the composition plays the item in its
    // current state, and must not free it.
    EXPECT_EQ(track->arrangement(), cycle);
    EXPECT_EQ(track->instrument(), bases.baseNamed("Tabla"));
    EXPECT_FALSE(track->ownsInstrument());
    EXPECT_EQ(track->sa(), 5);
  }
  // The base survives its item composition.
  EXPECT_EQ(base->findItem("All:Sixteen"), cycle);
  TWComposition once("Tabla", cycle, 0, services);
  // With 0 repeats the formula above would give 0. The duration comes out as 1 instead, so code
  // working with it does not meet an empty length.
  EXPECT_EQ(once.duration(), 1);
}

TEST_F(CompositionTest, TempoOfZeroOrLessIsRefused) {
  // Built without services and without tracks: the tempo rules and the answers for an empty
  // composition need neither. A refused tempo leaves the default of 120 in place.
  TWComposition composition;
  for (LMFraction bad : {LMFraction(0), LMFraction(-1), LMFraction(-1, 2)}) EXPECT_FALSE(composition.setTempo(bad));
  EXPECT_EQ(composition.tempo(), LMFraction(120));
  EXPECT_FALSE(composition.track(0));
  EXPECT_FALSE(composition.equaliseTrackLengths());
}

// Channel rules over a set of tracks with a part that asks for the
// alternate channel.
TEST_F(CompositionTest, ChannelsAndAlternateChannels) {
  bases.baseNamed("Tabla")->partAt(1)->setAlternateChannel(1);
  TWComposition composition(services);
  composition.addTrack("Tabla", 9, "", 0, 1, 80, 0);
  composition.addTrack("Tabla", 0, "", 0, 1, 80, 0);
  composition.addTrack("Nowhere", 1, "", 0, 1, 80, 0);
  // Channels count from 0 here, so 9 is the MIDI channel 10 that General MIDI keeps for
  // percussion. The other tracks hold 0 and 1, which makes 2 the lowest free channel. Moving comes
  // before the alternates are assigned, so that these are picked around the final channels.
  composition.moveOffChannel10();
  EXPECT_EQ(composition.track(0)->channel(), 2);
  composition.assignAlternateChannels();
  // With 2, 0 and 1 taken by the tracks, the two tablas get 3 and 4 as alternates, in track order.
  EXPECT_EQ(composition.track(0)->alternateChannel(), 3);
  EXPECT_EQ(composition.track(1)->alternateChannel(), 4);
  EXPECT_EQ(composition.track(2)->alternateChannel(), 1);  // no instrument: no alternate
  // One for the control track, two for each tabla since it plays on two channels, and one for the
  // track without an instrument: 6 in all.
  EXPECT_EQ(composition.midiTrackCount(), 1u + 2 + 2 + 1);
  // The flag decides whether alternates count as used. Channel 4 is only an alternate, so the two
  // answers differ.
  EXPECT_TRUE(composition.channelUsed(4, true));
  EXPECT_FALSE(composition.channelUsed(4, false));

  preferences.useAlternateChannels = false;
  // Assigning again undoes the former alternates: each track falls back to its own channel, and
  // the count drops to the control track plus three.
  composition.assignAlternateChannels();
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(composition.track(i)->alternateChannel(), composition.track(i)->channel());
  EXPECT_EQ(composition.midiTrackCount(), 4u);

  // With all sixteen channels taken a track stays on channel 9.
  TWComposition full(services);
  for (std::uint16_t channel = 0; channel < 16; ++channel) full.addTrack("Nowhere", channel, "", 0, 1, 80, 0);
  full.addTrack("Nowhere", 9, "", 0, 1, 80, 0);
  full.moveOffChannel10();
  // Index 16 is the seventeenth track. The sixteen before it take every channel, so the search
  // finds nothing free, and the track keeps its channel rather than getting an invalid one.
  EXPECT_EQ(full.track(16)->channel(), 9);
}

TEST_F(CompositionTest, ReplaceTrackKeepsTheSettings) {
  TWComposition composition(services);
  composition.addTrack("Nowhere", 5, "", 7, 3, 60, 0);
  // Set on the track afterwards, as addTrack has no argument for it. It must be carried over to
  // the replacement along with the settings given above.
  composition.track(0)->setRagaName("Yaman");
  // The replacement is a new track in the old one's place. Go on with the returned pointer; one
  // taken before the call should not be used again.
  TWInstrumentTrack* replaced = composition.replaceTrack(0, "Tabla");
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(composition.trackCount(), 1u);
  EXPECT_EQ(replaced->name(), "Tabla");
  EXPECT_NE(replaced->instrument(), nullptr);
  EXPECT_EQ(replaced->channel(), 5);
  EXPECT_EQ(replaced->sa(), 7);
  EXPECT_EQ(replaced->signature(), LMFraction(3));
  EXPECT_EQ(replaced->volume(), 60);
  EXPECT_EQ(replaced->ragaName(), "Yaman");
  EXPECT_TRUE(composition.removeTrack(0));
  EXPECT_EQ(composition.trackCount(), 0u);
}

// Trimming before a save must leave a long item at the end of a track whole.
TEST_F(CompositionTest, TrimLengthKeepsTheLastItemWhole) {
  TWComposition composition(services);
  composition.addTrack("Tabla", 0, "", 0, 1, 80, 0);
  TWInstrumentTrack* track = composition.track(0);
  TWRhythmicSequence* arrangement = track->arrangement();
  TWFactory* own = track->instrument()->library();
  TWRhythmicItem* dha = own->pasteItem(bases.baseNamed("Tabla")->library()->findItem("All:Dha"),
                                       own->firstRootFolder(), "Dha");
  // Signature 1 gives 4 cells over a length of 4, one beat each. The steps below rely on this
  // start.
  ASSERT_EQ(arrangement->length(), LMFraction(4));
  arrangement->insertCells(4, 8);  // 12 cells over a length of 4: widths sum to 3
  arrangement->setLength(LMFraction(12));
  // Brings the widths back to a sum of 1: each of the 12 cells goes from 1/4 to 1/12, which over a
  // length of 12 is again one beat. Without it the merged cell would not span the beats the test
  // counts on.
  arrangement->normaliseWidths();
  arrangement->mergeCells(4, 6);  // one long cell over beats 5 to 10
  arrangement->replaceCells(dha, 4, 4, LMFraction(), LMFraction());
  // Four cells of one beat and one of six end at beat 10. Counting cells instead of adding up
  // widths would give 5 and cut Dha short.
  EXPECT_EQ(track->usedLength(), 10);
  EXPECT_TRUE(composition.equaliseTrackLengths());
  EXPECT_EQ(arrangement->length(), LMFraction(10));
  EXPECT_EQ(arrangement->cell(4)->item(), dha);
  // The widths are rescaled to the new length: a cell of one beat now has 1/10 and the long one
  // 6/10.
  EXPECT_EQ(arrangement->sumWidths(), LMFraction(1));
}

TEST_F(CompositionTest, SavedCompositionLoadsEqualWithoutTheBases) {
  std::unique_ptr<TWComposition> original = makeComposition();
  const std::string first = compositionBytes(*original);
  // The original and the bases go before the bytes are read, so whatever the copy plays must come
  // from the file. A pointer into the old objects would show up as a failure here.
  original.reset();
  bases.dropBases();

  TWCompositionReadResult loaded = read(first);
  ASSERT_NE(loaded.composition, nullptr) << loaded.error;
  TWComposition& copy = *loaded.composition;
  EXPECT_EQ(loaded.version, "VN309");
  EXPECT_EQ(copy.name(), "Evening");
  EXPECT_EQ(copy.tempo(), LMFraction(96));
  EXPECT_EQ(copy.duration(), 1200);
  EXPECT_EQ(copy.loopRepeats(), 2u);
  EXPECT_EQ(copy.loopEnd(), LMFraction(5));
  EXPECT_EQ(copy.controlTrack().name(), "Control");
  ASSERT_EQ(copy.trackCount(), 2u);
  TWInstrumentTrack* tabla = copy.track(0);
  EXPECT_EQ(tabla->composition(), &copy);
  EXPECT_EQ(tabla->channel(), 2);
  EXPECT_EQ(tabla->sa(), 3);
  EXPECT_EQ(tabla->pan(), -10);
  EXPECT_EQ(tabla->volume(), 90);
  EXPECT_EQ(tabla->patchBankMSB(), 108);
  ASSERT_NE(tabla->instrument(), nullptr);
  EXPECT_TRUE(tabla->ownsInstrument());
  TWFactory* own = tabla->instrument()->library();
  ASSERT_NE(own, nullptr);
  TWRhythmicSequence* arrangement = tabla->arrangement();
  ASSERT_NE(arrangement, nullptr);
  // The arrangement must be one object with the item in the track's own library, not a second copy
  // read beside it. The folder check below asks the same of the arrangement folder.
  EXPECT_EQ(arrangement->library(), own);
  EXPECT_EQ(tabla->arrangementFolder(), arrangement->folder());
  // The first cells play the nested cycle, down to the track's own bols.
  auto* outer = dynamic_cast<TWRhythmicCycle*>(own->findItem("All:Comp#1\\Outer"));
  TWRhythmicItem* dha = own->findItem("All:Dha");
  ASSERT_TRUE(outer && dha);
  EXPECT_EQ(arrangement->cell(0)->item(), outer);
  // resolve follows nested cycles down to the bol that sounds, here from the arrangement through
  // "Outer" and "Inner" to Dha, whereas cell(0)->item() stops at "Outer".
  EXPECT_EQ(arrangement->resolve(0), dha);
  EXPECT_EQ(outer->resolve(1), own->findItem("All:Ta"));
  ASSERT_NE(dha->strokes(0)->at(0)->sound(), nullptr);
  // Compares pointers: the stroke must refer to the very sound object that the track's instrument
  // holds, not to an equal one.
  EXPECT_EQ(dha->strokes(0)->at(0)->sound(), tabla->instrument()->partAt(0)->soundAt(0));
  EXPECT_EQ(copy.track(1)->instrument(), nullptr);
  EXPECT_EQ(copy.track(1)->arrangement(), nullptr);
  EXPECT_EQ(copy.track(1)->signature(), LMFraction(2));

  // Written again, read and written once more: the same bytes.
  const std::string second = compositionBytes(copy);
  TWCompositionReadResult again = read(second);
  ASSERT_NE(again.composition, nullptr) << again.error;
  // The second and third writing are compared, not the first. What is pinned is that a composition
  // once loaded no longer changes when it is saved and read again.
  EXPECT_EQ(compositionBytes(*again.composition), second);
}

TEST_F(CompositionTest, PracticePartFileRoundTripsWithoutBackup) {
  auto part = std::make_unique<TWComposition>(services);
  for (const char* name : {"Tabla", "Tabla", "Nowhere"}) part->addTrack(name, 0, "", 0, 1, 80, 0);
  part->setPracticePart(true);
  part->setTempoIndex(5);
  // Set by hand so that the check after saving proves the save cleared it.
  part->setDirty(true);
  const std::string path = directory + "/Part1.vnp";
  ASSERT_TRUE(writeCompositionFile(*part, path, directory));
  // Saved twice on purpose: a backup could only appear once there is a former file to keep, so a
  // single save would prove nothing about practice parts.
  ASSERT_TRUE(writeCompositionFile(*part, path, directory));
  EXPECT_FALSE(part->dirty());
  EXPECT_EQ(slurp(path), compositionBytes(*part));
  EXPECT_FALSE(fs::exists(directory + "/Part1.~nc"));
  TWCompositionReadResult loaded = readCompositionFile(path, services);
  ASSERT_NE(loaded.composition, nullptr) << loaded.error;
  EXPECT_TRUE(loaded.composition->practicePart());
  EXPECT_EQ(loaded.composition->path(), path);
  EXPECT_EQ(loaded.composition->tempoIndex(), 5);
  EXPECT_EQ(loaded.composition->trackCount(), 3u);
  EXPECT_FALSE(loaded.composition->equaliseTrackLengths());
}

TEST_F(CompositionTest, SavingTwiceLeavesTheFormerFileAsBackup) {
  std::unique_ptr<TWComposition> composition = makeComposition();
  const std::string path = directory + "/Song.vnc";
  const std::string backups = directory + "/backups";
  fs::create_directories(backups);
  ASSERT_TRUE(writeCompositionFile(*composition, path, backups));
  // Taken before the second save, as the expected content of the backup. The tempo is changed next
  // so that the old and new files differ and cannot be mistaken for each other.
  const std::string before = slurp(path);
  EXPECT_FALSE(fs::exists(backups + "/Song.~nc"));  // nothing to back up yet
  composition->setTempo(LMFraction(60));
  composition->setDirty(true);
  ASSERT_TRUE(writeCompositionFile(*composition, path, backups));
  // The backup takes the file's name with the first letter of the extension replaced by "~", in
  // the folder passed as the last argument.
  EXPECT_EQ(slurp(backups + "/Song.~nc"), before);
  EXPECT_NE(slurp(path), before);
  EXPECT_FALSE(composition->dirty());
  EXPECT_EQ(composition->path(), path);
}

TEST_F(CompositionTest, FailedSaveKeepsTheFileAndTheDirtyFlag) {
  TWComposition composition(services);
  composition.setDirty(true);
  std::string error;
  // The folder does not exist, so the save fails. The path and the dirty flag may change only
  // after a successful save; otherwise the user's changes would count as stored.
  EXPECT_FALSE(writeCompositionFile(composition, directory + "/missing/dir/Song.vnc", "", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(composition.dirty());
  EXPECT_EQ(composition.path(), "");
  // An empty path is refused as well. The error text is optional, and this call leaves it out.
  EXPECT_FALSE(writeCompositionFile(composition, "", ""));
}

// Every prefix, every damaged byte and objects of the wrong class: no
// composition and an error, nothing leaked or left dangling (the sanitizer
// build checks).
TEST_F(CompositionTest, DamagedFilesFailCleanly) {
  const std::string bytes = compositionBytes(*makeComposition());
  // Stops one short of the full size, since the whole stream is valid and would load.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    TWCompositionReadResult result = read(bytes.substr(0, size));
    EXPECT_EQ(result.composition, nullptr) << size;
    EXPECT_FALSE(result.error.empty()) << size;
  }
  // Every third offset is overwritten with four values in turn, each time starting from the
  // undamaged bytes, so exactly one byte is wrong per read.
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    for (unsigned char value : {0x00, 0x01, 0x7F, 0xFF}) {
      std::string damaged = bytes;
      damaged[at] = static_cast<char>(value);
      TWCompositionReadResult result = read(damaged);
      // A changed byte can still leave a readable file, for instance one in a name. Such a
      // composition is written out again to visit its objects, which lets the sanitizers catch a
      // bad pointer.
      if (result.composition != nullptr) compositionBytes(*result.composition);
      else EXPECT_FALSE(result.error.empty());
    }
  }
  // A well-formed stream whose top object is a plain track: the reader has to check the class of
  // what it read and not only that reading worked.
  TWTrack track("Alone", nullptr);
  const std::string wrongClass = vela_test::writeBytes([&](RWvostream& o) { o << &track; });
  EXPECT_EQ(read(wrongClass).composition, nullptr);
  EXPECT_EQ(read("garbage that is no stream at all").composition, nullptr);
  EXPECT_EQ(readCompositionFile(directory + "/none.vnc", services).composition, nullptr);
}

// A track whose instrument refers back to another track's would get two
// owners; a track's arrangement that is no object of its own library
// would dangle once that library goes.
TEST_F(CompositionTest, SharedInstrumentOrForeignArrangementIsRefused) {
  std::unique_ptr<TWComposition> composition = makeComposition();
  TWInstrumentTrack* first = composition->track(0);
  first->setComposition(nullptr);  // written without its composition, so the stand-in composition is read
  const struct {
    const char* what;
    std::function<void(RWvostream&, const TWComposition&)> secondTrack;
  } cases[] = {
      {"shared instrument",
       [&](RWvostream& o, const TWComposition& c) {
         // The first track has already been written with this instrument, so the stream stores a
         // reference to it here, and both tracks come back with the same object.
         o << first->instrument() << static_cast<const RWCollectable*>(nullptr)
           << static_cast<const RWCollectable*>(nullptr);
         (void)c;
       }},
      {"foreign arrangement",
       [&](RWvostream& o, const TWComposition&) {
         // Without an instrument this track has no library that could own the arrangement. The
         // folder and arrangement belong to the first track's library.
         o << static_cast<const RWCollectable*>(nullptr) << first->arrangementFolder() << first->arrangement();
       }},
  };
  for (const auto& c : cases) {
    vela_test::OldLayout* outerPtr = nullptr;
    vela_test::OldLayout second(TWInstrumentTrack::kClassId, [&](RWvostream& o) {
      // The qualified call writes the fields of the plain track only. The rest follows by hand in
      // the reader's order: instrument, folder and arrangement from the case, then the patch
      // numbers, the channel and the raga name.
      TWTrack("Second", nullptr).TWTrack::saveGuts(o);  // a plain track's fields, composition null
      c.secondTrack(o, *composition);
      o << std::uint16_t{0} << std::uint16_t{0} << std::uint16_t{0} << std::uint16_t{1};
      RWCollectableString("").recursiveSaveOn(o);
    });
    vela_test::OldLayout outer(TWComposition::kClassId, [&](RWvostream& o) {
      RWCollectableString("VN309").recursiveSaveOn(o);
      RWCollectableString("Bad").recursiveSaveOn(o);
      RWOrdered tracks;
      // The intact track must come first. The second one then refers back to objects already read,
      // which is the situation under test.
      tracks.append(first);
      tracks.append(&second);
      tracks.recursiveSaveOn(o);
      tracks.clear();
      o << std::int32_t{3} << std::int32_t{4} << std::int32_t{-1} << std::int32_t{1};
      TWTrack("Control", nullptr).recursiveSaveOn(o);
      for (int i = 0; i < 3; ++i) LMFraction(4).recursiveSaveOn(o);
      o << std::uint32_t{0};
      LMFraction(1).recursiveSaveOn(o);
      LMFraction(1).recursiveSaveOn(o);
    });
    outerPtr = &outer;
    const std::string bytes = vela_test::writeBytes([&](RWvostream& o) { o << outerPtr; });
    TWCompositionReadResult result = read(bytes);
    EXPECT_EQ(result.composition, nullptr) << c.what;
  }
}

// Files of older layouts, written field by field.
struct OldFile {
  // The flags must suit the tag: the tag is all a reader has to tell which fields follow, and one
  // field too many or too few would shift everything after it.
  const char* tag;
  bool withPan;
  bool withAlternateFlag;
  bool withLoop;
};

std::string oldCompositionBytes(const OldFile& file) {
  // Still null while the field writers are defined. They capture it by reference and run only
  // inside writeBytes at the end, after it has been set, so each track is stored with a link back
  // to its composition.
  vela_test::OldLayout* self = nullptr;
  // Shared by the instrument track and the control track, because both begin with the fields of a
  // plain track.
  auto trackFields = [&](RWvostream& o, const char* name, std::int32_t useAlternate) {
    RWCollectableString(name).recursiveSaveOn(o);
    o << std::int32_t{1};
    LMFraction(2).recursiveSaveOn(o);
    o << std::int32_t{0} << std::int32_t{1} << std::int32_t{4};
    o << static_cast<const RWCollectable*>(self);
    o << std::int32_t{75};
    if (file.withPan) o << std::int32_t{-20};
    if (file.withAlternateFlag) o << useAlternate;
  };
  vela_test::OldLayout track(TWInstrumentTrack::kClassId, [&](RWvostream& o) {
    trackFields(o, "Harmonium", 0);
    o << static_cast<const RWCollectable*>(nullptr) << static_cast<const RWCollectable*>(nullptr)
      << static_cast<const RWCollectable*>(nullptr);
    // Patch bank 108 and 0 with program 70 is the harmonium's key, followed by channel 9. The
    // reading test expects this patch to be found again in the table.
    o << std::uint16_t{108} << std::uint16_t{0} << std::uint16_t{70} << std::uint16_t{9};
    RWCollectableString("Yaman").recursiveSaveOn(o);
  });
  vela_test::OldLayout control(TWTrack::kClassId, [&](RWvostream& o) { trackFields(o, "Control", 1); });
  vela_test::OldLayout composition(TWComposition::kClassId, [&](RWvostream& o) {
    RWCollectableString(file.tag).recursiveSaveOn(o);
    RWCollectableString("Old").recursiveSaveOn(o);
    RWOrdered tracks;
    tracks.append(&track);
    tracks.recursiveSaveOn(o);
    tracks.clear();
    o << std::int32_t{2} << std::int32_t{600} << std::int32_t{5} << std::int32_t{3};
    control.recursiveSaveOn(o);
    LMFraction(80).recursiveSaveOn(o);
    LMFraction(4).recursiveSaveOn(o);
    LMFraction(16).recursiveSaveOn(o);
    if (file.withLoop) {
      o << std::uint32_t{3};
      LMFraction(2).recursiveSaveOn(o);
      LMFraction(6).recursiveSaveOn(o);
    }
  });
  self = &composition;
  return vela_test::writeBytes([&](RWvostream& o) { o << self; });
}

// Each case lists what a reader must supply for the fields its layout lacks: pan 0, the alternate
// channel in use, no loop repeats and a loop end of 1.
TEST_F(CompositionTest, OlderLayoutsRead) {
  const struct {
    OldFile file;
    std::int32_t pan;
    bool useAlternate;
    std::uint32_t loopRepeats;
    LMFraction loopEnd;
  } cases[] = {
      {{"VN300", false, false, false}, 0, true, 0, LMFraction(1)},
      {{"VN304", true, false, false}, -20, true, 0, LMFraction(1)},
      {{"VN306", true, false, true}, -20, true, 3, LMFraction(6)},
      {{"VN308", true, true, true}, -20, false, 3, LMFraction(6)},
      {{"VN309", true, true, true}, -20, false, 3, LMFraction(6)},
  };
  for (const auto& c : cases) {
    TWCompositionReadResult result = read(oldCompositionBytes(c.file));
    ASSERT_NE(result.composition, nullptr) << c.file.tag << ": " << result.error;
    // Hides the fixture's read() from here to the end of the loop body, so the call has to stay
    // above this line.
    const TWComposition& read = *result.composition;
    EXPECT_EQ(result.version, c.file.tag);
    // The result reports the file's own tag, while the composition already carries the current
    // one, which is what it will be saved as.
    EXPECT_EQ(read.version(), "VN309");
    EXPECT_EQ(read.tempo(), LMFraction(80)) << c.file.tag;
    EXPECT_EQ(read.duration(), 600);
    EXPECT_EQ(read.avartans(), 3);
    EXPECT_EQ(read.loopRepeats(), c.loopRepeats) << c.file.tag;
    EXPECT_EQ(read.loopEnd(), c.loopEnd) << c.file.tag;
    ASSERT_EQ(read.trackCount(), 1u);
    const TWInstrumentTrack* track = read.track(0);
    EXPECT_EQ(track->pan(), c.pan) << c.file.tag;
    // The track stores 0 for this flag, but only layouts that have the field write it. The older
    // ones therefore read as true.
    EXPECT_EQ(track->useAlternateChannel(), c.useAlternate) << c.file.tag;
    EXPECT_EQ(track->signature(), LMFraction(2));
    EXPECT_TRUE(track->flagA());
    EXPECT_TRUE(track->flagC());
    EXPECT_EQ(track->channel(), 9);
    EXPECT_EQ(track->alternateChannel(), 9);
    EXPECT_EQ(track->ragaName(), "Yaman");
    EXPECT_EQ(track->patch(), patches.findPatchByName("Harmonium"));
    EXPECT_EQ(read.controlTrack().name(), "Control");
  }
}

TEST_F(CompositionTest, NewerFileIsRefusedWithTheUpgradeMessage) {
  std::vector<std::string> messages;
  HostMessageSinks sinks;
  sinks.broadcastCoreMessage = [&](const std::string& text) { messages.push_back(text); };
  // The sink captures the local `messages`, so the former sinks are put back right after the read
  // and before any assertion can leave the test.
  HostMessageSinks previous = installHostMessageSinks(sinks);
  // Has the same fields as the newest layout, so only the tag can cause the refusal.
  TWCompositionReadResult result = read(oldCompositionBytes({"VN310", true, true, true}));
  installHostMessageSinks(previous);
  EXPECT_EQ(result.composition, nullptr);
  // Tells a newer file from a damaged one, as both come back without a composition.
  EXPECT_TRUE(result.newerVersion);
  EXPECT_EQ(result.version, "VN310");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], compositionUpgradeMessage());
  EXPECT_NE(messages[0].find("This composition file has been created with a new version"), std::string::npos);
}

TEST_F(CompositionTest, StoredTempoOfZeroReadsAsDefault) {
  TWComposition composition(services);
  const std::string good = compositionBytes(composition);
  // The tempo is the first fraction 120/1 after the control track.
  std::string bytes = good;
  std::string pattern;
  {
    std::string one = vela_test::writeBytes([](RWvostream& o) { LMFraction(120).recursiveSaveOn(o); });
    pattern = one;
  }
  std::size_t at = bytes.find(pattern);
  ASSERT_NE(at, std::string::npos);
  std::string zero = vela_test::writeBytes([](RWvostream& o) { LMFraction(0).recursiveSaveOn(o); });
  // Equal sizes mean that only the tempo changes and every later byte keeps its place. Otherwise
  // the read could fail for another reason than the zero.
  ASSERT_EQ(zero.size(), pattern.size());
  bytes.replace(at, pattern.size(), zero);
  TWCompositionReadResult result = read(bytes);
  ASSERT_NE(result.composition, nullptr) << result.error;
  // The file still loads: a stored tempo that setTempo would refuse is replaced by the default of
  // 120, so durations are never divided by zero.
  EXPECT_EQ(result.composition->tempo(), LMFraction(120));
}

}  // namespace
