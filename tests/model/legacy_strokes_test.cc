/*
 * Checks how strokes of old files become TWAnyStroke objects of a given instrument, and how they
 * are read in the first place. Conversion picks a part and a sound from the class and the sound's
 * name, adds the sound when the part lacks it, and answers null when the instrument has no such
 * part. The reading tests write bytes in an old member order through OldLayout, then read them as
 * version "VN200" with ReadServices, whose strokes manager takes in the legacy strokes. The sets
 * and joined strokes that are read hold those strokes until they are converted for an instrument.
 */
#include "model/legacy_strokes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/instrument_fixture.h"
#include "common/stream_fixture.h"
#include "library/swar.h"
#include "model/any_stroke.h"
#include "model/joined_stroke.h"
#include "model/multi_stroke.h"
#include "model/strokes_manager.h"
#include "instruments/legacy_sound.h"

namespace {

using vela_test::OldLayout;
using vela_test::readBytes;
using vela_test::ReadServices;
using vela_test::writeBytes;

// The fixture's left hand knows Ge but not Dha, so the first conversion has to add Dha with the
// legacy sound's key 45. The class of the legacy stroke chooses the hand; the sound's name is
// looked up within that part.
TEST(LegacyHandStroke, ConversionAddsAMissingSoundToItsPart) {
  vela_test::Tabla tabla;
  TWSound dha("Dha", 1, 45);
  TWLeftStroke left(&dha, 2, 0);
  // Capturing has to begin before the conversion, because the message is printed while the sound
  // is being added.
  testing::internal::CaptureStdout();
  std::unique_ptr<TWAnyStroke> first = left.toAnyStroke(tabla.instrument);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "New Sound : Dha - 45\n");
  ASSERT_NE(first, nullptr);
  TWInstrumentSound* added = tabla.instrument.findPart("Left Hand")->findSound("Dha");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->key(), 45);
  // The stroke must point at the instrument's own sound, since the local dha belongs to the legacy
  // side and isn't part of the instrument.
  EXPECT_EQ(first->sound(), added);
  EXPECT_EQ(first->emphasis(), 2);
  EXPECT_EQ(first->note(), nullptr);
  // The second conversion finds the sound.
  std::unique_ptr<TWAnyStroke> second = left.toAnyStroke(tabla.instrument);
  EXPECT_EQ(second->sound(), added);
  // Two sounds are Ge and the one Dha; a second Dha would make it three.
  EXPECT_EQ(tabla.instrument.findPart("Left Hand")->soundCount(), 2u);

  TWSound na("Na", 0, 42);
  // The right hand already has Na, so the fixture's sound is used and nothing is added.
  std::unique_ptr<TWAnyStroke> right = TWRightStroke(&na, 0, 0).toAnyStroke(tabla.instrument);
  EXPECT_EQ(right->sound(), tabla.na);

  TWMelodicInstrument harmonium("Harmonium");  // no hands
  EXPECT_EQ(left.toAnyStroke(harmonium), nullptr);
  // Silence has no counterpart among the new strokes, so it converts to null even for an
  // instrument that has both hands.
  EXPECT_EQ(TWUnaudibleStroke().toAnyStroke(tabla.instrument), nullptr);
}

// A tuned stroke's sound name carries three things: the part, the sound and, after the dash, the
// style. The emphasis and the note pass through unchanged.
TEST(LegacyTunedStroke, ConversionFollowsTheSoundName) {
  TWSwarManager notes;
  TWStrokesManager manager(&notes);
  TWSwar* pa = notes.noteAtKey(67);
  // A trailing string number is dropped: "Sympathetic 7 - Ghasit" goes to the sympathetic part as
  // "Sympathetic String" with style "Ghasit". "String 1" goes to the main part's "Main", while
  // "Chikari 2" becomes a sound limited to the single key 60. With nothing before the dash, as in
  // "-x", both sound name and style come out empty.
  const struct {
    const char* legacyName;
    const char* part;
    const char* sound;
    const char* style;
    int fromKey, toKey;  // -1: no note
  } cases[] = {
      {"Sa - Meend", "Main", "Sa", "Meend", 48, 84},
      {"Re", "Main", "Re", "", 48, 84},
      {"String 1", "Main", "Main", "", 48, 84},  // the fixture's own "Main"
      {"Chikari 2", "Chikari Strings", "Chikari", "", 60, 60},
      {"Sympathetic 7 - Ghasit", "Sympathetic Strings", "Sympathetic String", "Ghasit", 48, 84},
      {"-x", "Main", "", "", 48, 84},
  };
  for (const auto& c : cases) {
    // Each row gets a new sitar, so that a sound added for one name can't be found by the next.
    vela_test::Sitar sitar(notes);
    TWSound sound(c.legacyName, 0, 0);
    TWTunedStroke tuned(&sound, 3, 9, pa);
    // The manager is built on the same note table as the sitar. The range checks below compare
    // pointers, so notes from another table would fail even with equal keys.
    tuned.setManager(&manager);
    std::unique_ptr<TWAnyStroke> converted = tuned.toAnyStroke(sitar.instrument);
    ASSERT_NE(converted, nullptr) << c.legacyName;
    EXPECT_EQ(converted->partName(), c.part) << c.legacyName;
    ASSERT_NE(converted->sound(), nullptr);
    EXPECT_EQ(converted->sound()->name(), c.sound) << c.legacyName;
    EXPECT_EQ(converted->style(), c.style) << c.legacyName;
    EXPECT_EQ(converted->note(), pa);
    EXPECT_EQ(converted->emphasis(), 3);
    // The legacy stroke was made with pitch 9, which the conversion drops.
    EXPECT_EQ(converted->pitch(), 0);
    EXPECT_EQ(converted->sound()->fromNote(), notes.noteAtKey(c.fromKey)) << c.legacyName;
    EXPECT_EQ(converted->sound()->toNote(), notes.noteAtKey(c.toKey)) << c.legacyName;
  }
}

// On a drone instrument the string number selects a fixed key: 1 gives 60, 2 gives 72 and 3 gives
// 84, with or without a style after it. A name with no such number, like "Kharaj", gets 48.
TEST(LegacyTunedStroke, DroneSoundsGetTheirStringsKey) {
  const struct {
    const char* legacyName;
    int key;
  } cases[] = {{"String 1", 60}, {"String 2", 72}, {"String 3 - Pa", 84}, {"Kharaj", 48}};
  for (const auto& c : cases) {
    TWDroneInstrument tanpura("Tanpura");
    TWSound sound(c.legacyName, 0, 0);
    std::unique_ptr<TWAnyStroke> converted = TWTunedStroke(&sound, 0, 0, nullptr).toAnyStroke(tanpura);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->partName(), "Main Strings");
    EXPECT_EQ(converted->sound()->key(), c.key) << c.legacyName;
    // Drone sounds are told apart by key and have no note range.
    EXPECT_EQ(converted->sound()->fromNote(), nullptr);
  }
  TWMelodicInstrument harmonium("Harmonium");  // no main part
  TWSound sa("Sa", 0, 0);
  EXPECT_EQ(TWTunedStroke(&sa, 0, 0, nullptr).toAnyStroke(harmonium), nullptr);
}

// Tuned sounds are registered by name and the first one registered wins. Strokes are then shared
// by sound name, emphasis, pitch and note.
TEST(StrokesManager, KeepsTheFirstSoundAndSharesTunedStrokes) {
  TWStrokesManager manager;
  // The sounds are plain pointers because registering hands them to the manager, which also owns
  // the one it doesn't enter. That is why two are owned while the table has one entry, and why the
  // test deletes neither.
  auto* first = new TWSound("Sa", 0, 1);
  auto* second = new TWSound("Sa", 0, 2);
  manager.registerTunedSound(first);
  manager.registerTunedSound(second);  // owned, but the first one stays
  EXPECT_EQ(manager.tunedSounds().entries(), 1u);
  EXPECT_EQ(manager.ownedCount(), 2u);

  // "Silence" is answered by the manager's own silence and needs no registered sound.
  EXPECT_EQ(manager.sharedStroke("Silence", 0, 0, nullptr), manager.silence());
  EXPECT_EQ(manager.sharedStroke("Na", 0, 0, nullptr), nullptr);  // no such tuned sound
  TWStroke* shared = manager.sharedStroke("Sa", 2, 0, nullptr);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->sound(), first);
  EXPECT_EQ(manager.sharedStroke("Sa", 2, 0, nullptr), shared);
  // Another emphasis alone is enough to make a separate stroke.
  EXPECT_NE(manager.sharedStroke("Sa", 3, 0, nullptr), shared);
  EXPECT_EQ(manager.findTunedStroke("Sa", 2, 0, nullptr), shared);
  // From here on first, second and shared must not be used, since the manager owned them.
  manager.clear();
  EXPECT_EQ(manager.ownedCount(), 0u);
  EXPECT_EQ(manager.findTunedStroke("Sa", 2, 0, nullptr), nullptr);
}

// ---------------------------------------------------------------- old files

TEST(LegacyMultiStroke, OldSetsAreExchangedThenConverted) {
  // Keys of files older than "VN300" lie 36 lower: 31 reads as Pa (67).
  OldLayout oldPa = vela_test::oldNote(31, 8, -3);
  TWSound saSound("Sa - Meend", 0, 0);
  TWSound naSound("Na", 0, 42);
  // Writes a tuned stroke as its sound, emphasis, pitch and note, in that order. The inner
  // function runs only when the object is saved, after this call has returned, so emphasis is
  // captured by value; saSound and oldPa are captured by reference and must outlive the writing.
  auto oldTuned = [&](std::int32_t emphasis) {
    return OldLayout(TWTunedStroke::kClassId, [&, emphasis](RWvostream& o) {
      o << static_cast<const RWCollectable*>(&saSound);
      RWCollectableInt(emphasis).recursiveSaveOn(o);
      RWCollectableInt(0).recursiveSaveOn(o);
      o << static_cast<const RWCollectable*>(&oldPa);
    });
  };
  OldLayout tuned = oldTuned(8);
  // The same pointer written twice would be stored as a reference to the first object, and no
  // equal pair would ever be read.
  OldLayout tunedAgain = oldTuned(8);  // another object, equal
  TWLeftStroke left(&naSound, 0, 0);
  TWUnaudibleStroke silence;
  // The members are written as a set (in place, the set's class) holding
  // the legacy strokes.
  std::string bytes = writeBytes([&](RWvostream& out) {
    // An ordered collection that reports the class id of a set keeps both equal strokes and their
    // order in the bytes. A real RWSet would refuse the second equal stroke on insertion.
    OldLayout multi(TWMultiStroke::kClassId, [&](RWvostream& o) {
      struct OldSet : RWOrdered {
        RWClassID isA() const override { return rwids::kSet; }
      } members;
      members.append(&tuned);
      members.append(&tunedAgain);
      members.append(&left);
      members.append(&silence);
      members.recursiveSaveOn(o);
    });
    out << static_cast<const RWCollectable*>(&multi);
  });

  ReadServices services;
  // The sitar and the reader share one note table, because the converted stroke's note is compared
  // by pointer.
  TWSwarManager& notes = services.notes;
  vela_test::Sitar sitar(notes);
  // "VN200" sorts before "VN300", so the stored key 31 is raised by 36 to 67.
  readBytes(bytes, "VN200", services, [&](RWvistream& in) {
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    auto* strokes = dynamic_cast<TWMultiStroke*>(read.get());
    ASSERT_NE(strokes, nullptr);
    // Reading only exchanges the members for the manager's strokes; they stay legacy strokes until
    // an instrument is known.
    ASSERT_TRUE(strokes->holdsLegacyStrokes());
    // The two equal tuned strokes became one shared stroke; the left stroke
    // has no tuned sound and is left out; the silence stays.
    EXPECT_EQ(strokes->entries(), 2u);
    EXPECT_EQ(services.strokes.duplicates().entries(), 2u);  // tunedAgain and the silence

    // Of the two entries the tuned stroke converts and the silence yields nothing, which leaves
    // one.
    EXPECT_TRUE(strokes->convertLegacyStrokes(sitar.instrument));
    EXPECT_FALSE(strokes->holdsLegacyStrokes());
    ASSERT_EQ(strokes->entries(), 1u);
    TWAnyStroke* converted = strokes->first();
    EXPECT_EQ(converted->note(), notes.noteAtKey(67));
    EXPECT_EQ(converted->sound()->name(), "Sa");
    EXPECT_EQ(converted->style(), "Meend");
    EXPECT_EQ(converted->emphasis(), 8);
    read.reset();
  });
}

// A joined stroke as files older than "VN300" stored it.
std::string oldJoinedStrokeBytes(const RWCollectable* strokeA, const RWCollectable* strokeB) {
  return writeBytes([&](RWvostream& out) {
    TWJoinedStroke item("Dha", "bol", nullptr, nullptr, nullptr);
    OldLayout old(TWJoinedStroke::kClassId, [&](RWvostream& o) {
      // The qualified call writes just the base class members. The class's own saveGuts would add
      // the current layout, while the old members have to follow here.
      item.TWRhythmicItem::saveGuts(o);
      // Either stroke may be null, which is how the row with one hand is written.
      o << strokeA << strokeB;
      RWCollectableString("dha").recursiveSaveOn(o);
      RWCollectableString("Dha!").recursiveSaveOn(o);
      RWCollectableInt(7).recursiveSaveOn(o);
    });
    out << static_cast<const RWCollectable*>(&old);
  });
}

// The old layout holds two stroke pointers instead of a stroke set. Reading keeps them as legacy
// strokes A and B, and convertLegacy turns them into the set and clears both.
TEST(LegacyJoinedStroke, ReadsTheOldLayoutAndConverts) {
  TWSound naSound("Na", 0, 42);
  TWSound geSound("Ge", 0, 36);
  TWRightStroke na(&naSound, 1, 5);
  TWLeftStroke ge(&geSound, 2, 0);
  TWUnaudibleStroke silence;
  // The last column is the size of the set after conversion: silence adds no stroke, so two
  // silences leave it empty, and a missing second hand leaves one stroke.
  const struct {
    const char* what;
    const RWCollectable* a;
    const RWCollectable* b;
    std::size_t strokes;
  } cases[] = {
      {"two hands", &na, &ge, 2},
      {"both silence", &silence, &silence, 0},
      {"one hand", &na, nullptr, 1},
  };
  for (const auto& c : cases) {
    std::string bytes = oldJoinedStrokeBytes(c.a, c.b);
    ReadServices services;
    vela_test::Tabla tabla;
    readBytes(bytes, "VN200", services, [&](RWvistream& in) {
      std::unique_ptr<RWCollectable> read(in.restorePointer());
      auto* item = dynamic_cast<TWJoinedStroke*>(read.get());
      ASSERT_NE(item, nullptr) << c.what;
      // The first text in the old layout is the vernacular alias and the second is the alias;
      // swapping them in the writer would show here.
      EXPECT_EQ(item->vernacularAlias(0), "dha");
      EXPECT_EQ(item->alias(0), "Dha!");
      EXPECT_NE(item->legacyStrokeA(), nullptr);
      // Converted for the instrument of the item's library.
      item->setFolder(tabla.library->firstRootFolder());
      EXPECT_TRUE(item->convertLegacy());
      // The item was only pointed at the folder and never entered in it, so it is detached before
      // it is destroyed.
      item->setFolder(nullptr);
      EXPECT_EQ(item->legacyStrokeA(), nullptr);
      EXPECT_EQ(item->legacyStrokeB(), nullptr);
      EXPECT_EQ(item->strokeSet().entries(), c.strokes) << c.what;
      if (c.strokes == 2) {
        EXPECT_TRUE(item->strokeSet().holds(item->strokeSet().at(0)));
        EXPECT_EQ(item->strokeSet().at(0)->sound(), tabla.na);
        EXPECT_EQ(item->strokeSet().at(0)->pitch(), 0);  // hand pitch is dropped on reading
        EXPECT_EQ(item->strokeSet().at(1)->sound(), tabla.ge);
      }
      read.reset();
    });
  }
}

// This stream gets a version but none of the services that readBytes lends. With no manager to
// take the legacy stroke, reading must fail with an exception.
TEST(LegacyStrokes, ReadingNeedsTheStrokesManager) {
  TWSound naSound("Na", 0, 42);
  TWRightStroke na(&naSound, 1, 5);
  std::string bytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&na); });
  std::istringstream input(bytes);
  RWpistream in(input);
  in.setVersion("VN200");
  // The delete frees the object if the read wrongly succeeds.
  EXPECT_THROW(delete in.restorePointer(), RWStreamError);
}

// A legacy stroke enters the strokes manager while it is read; a reader that
// then finds it where another class belongs must leave it to the manager.
TEST(LegacyStrokes, RegressionStrokeOfTheWrongClassIsFreedOnceByItsManager) {
  TWSound naSound("Na", 0, 42);
  TWRightStroke na(&naSound, 1, 5);
  std::string bytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&na); });
  ReadServices services;
  readBytes(bytes, "VN200", services, [&](RWvistream& in) {
    // Starting at true shows that the failing call itself sets the flag to false, which tells the
    // caller that it has nothing to free.
    bool created = true;
    EXPECT_THROW(in.restoreTyped<TWAnyStroke>(created), RWWrongClassError);
    EXPECT_FALSE(created);
  });
  // The manager still holds the stroke after the failed read, and frees it when services goes out
  // of scope.
  EXPECT_EQ(services.strokes.strokes().entries(), 1u);
}

}  // namespace
