#include "model/joined_stroke.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/instrument_fixture.h"
#include "common/stream_fixture.h"
#include "library/folder.h"
#include "library/names_list.h"
#include "library/swar.h"
#include "library/symbol_manager.h"
#include "model/any_stroke.h"
#include "model/melodic_stroke.h"

namespace {

using vela_test::readBytes;
using vela_test::ReadServices;
using vela_test::writeBytes;

TEST(JoinedStroke, AnswersTheItemSlots) {
  vela_test::Tabla tabla;
  // The silence stroke of this manager is passed to each new joined stroke, and legacyStrokeA must
  // answer that same pointer.
  TWStrokesManager strokes;
  TWJoinedStroke* dha =
      tabla.library->newJoinedStroke("Dha", "bol", tabla.library->firstRootFolder(), strokes.silence());
  ASSERT_NE(dha, nullptr);
  dha->setAlias("DHA");
  dha->setVernacularAlias("dha");
  dha->strokeSet().add(std::make_unique<TWAnyStroke>(tabla.na, nullptr, "", 0, 0));
  dha->strokeSet().add(std::make_unique<TWAnyStroke>(tabla.ge, nullptr, "", 0, 0));
  EXPECT_EQ(dha->kind(), 2);
  // The set holds two strokes, yet indexes 3 and 9 are accepted: the item answers itself, its one
  // alias and its whole set for them.
  EXPECT_EQ(dha->resolve(3), dha);
  EXPECT_EQ(dha->alias(3), "DHA");
  EXPECT_EQ(dha->strokes(9), &dha->strokeSet());
  EXPECT_EQ(dha->strokeSign(0), "");
  EXPECT_EQ(dha->legacyValueB(0), 16777215);
  EXPECT_EQ(dha->legacyStrokeA(), strokes.silence());

  std::unique_ptr<TWRhythmicItem> clone(dha->clone());
  auto* copy = dynamic_cast<TWJoinedStroke*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->alias(0), "DHA");
  // Equal by content but with a different first stroke object: the clone has strokes of its own,
  // so editing one item leaves the other's strokes alone.
  EXPECT_TRUE(copy->strokeSet() == dha->strokeSet());
  EXPECT_NE(copy->strokeSet().first(), dha->strokeSet().first());
  EXPECT_TRUE(copy->hasSameShape(dha));
  // The copy's folder is cleared before the unique_ptr destroys it at the end of the test.
  copy->setFolder(nullptr);
}

// A base as a component file holds it: the instrument, its parts and sounds,
// and its library with bols whose strokes refer to the sounds.
TEST(InstrumentLibraryPersistence, StrokesShareTheInstrumentsSounds) {
  vela_test::Tabla tabla;
  TWStrokesManager strokes;
  TWFolder* root = tabla.library->firstRootFolder();
  TWJoinedStroke* dha = tabla.library->newJoinedStroke("Dha", "", root, strokes.silence());
  TWJoinedStroke* na = tabla.library->newJoinedStroke("Na", "", root, strokes.silence());
  // Both bols use the same sound and the same style text but differ in emphasis, 1 and 3, so the
  // test can tell what is shared from what belongs to the single stroke.
  dha->strokeSet().add(std::make_unique<TWAnyStroke>(tabla.na, nullptr, "Mute", 1, 0));
  dha->strokeSet().add(std::make_unique<TWAnyStroke>(tabla.ge, nullptr, "", 2, 0));
  na->strokeSet().add(std::make_unique<TWAnyStroke>(tabla.na, nullptr, "Mute", 3, 0));
  std::string bytes =
      writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&tabla.instrument); });

  ReadServices services;
  // The checks run inside the callback, where the reader is at hand, and the instrument that was
  // read is destroyed when the callback ends.
  readBytes(bytes, "VN309", services, [&](RWvistream& in) {
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    auto* instrument = dynamic_cast<TWRhythmicInstrument*>(read.get());
    ASSERT_NE(instrument, nullptr);
    TWFactory* library = instrument->library();
    ASSERT_NE(library, nullptr);
    // The owner must be the instrument just read, not the fixture's instrument that was written.
    EXPECT_EQ(library->owner(), instrument);
    EXPECT_EQ(instrument->libraryCount(), 1u);
    auto* readDha = dynamic_cast<TWJoinedStroke*>(library->findItem("All:Dha"));
    auto* readNa = dynamic_cast<TWJoinedStroke*>(library->findItem("All:Na"));
    ASSERT_NE(readDha, nullptr);
    ASSERT_NE(readNa, nullptr);
    // Taken from the instrument that was read, so the pointer comparisons below fail if a stroke
    // got a private copy of its sound.
    TWInstrumentSound* sound = instrument->findPart("Right Hand")->findSound("Na");
    ASSERT_EQ(readDha->strokeSet().entries(), 2u);
    EXPECT_EQ(readDha->strokeSet().at(0)->sound(), sound);
    EXPECT_EQ(readNa->strokeSet().at(0)->sound(), sound);  // one sound for both bols
    EXPECT_EQ(readDha->strokeSet().at(1)->sound(), instrument->findPart("Left Hand")->findSound("Ge"));
    // The style string is one shared string of the library.
    EXPECT_EQ(readDha->strokeSet().at(0)->styleString(), readNa->strokeSet().at(0)->styleString());
    // The library's symbol table must hold that very string, not merely an equal text.
    EXPECT_EQ(readNa->strokeSet().at(0)->styleString(),
              library->symbols().find(symbol_category::kStrokeStyle, "Mute"));
    EXPECT_EQ(readNa->strokeSet().at(0)->emphasis(), 3);

    // Written again (items now carry their item version), and read and
    // written once more, the base is the same bytes.
    std::string again = writeBytes([&](RWvostream& out) { out << read.get(); });
    // The second reading gets services of its own, so it cannot lean on anything the first one
    // left behind.
    ReadServices more;
    readBytes(again, "VN309", more, [&](RWvistream& in2) {
      std::unique_ptr<RWCollectable> reread(in2.restorePointer());
      // Compared with the second writing and not with the first, whose items did not yet carry a
      // version.
      EXPECT_EQ(writeBytes([&](RWvostream& out) { out << reread.get(); }), again);
    });
  });
}

// An item hashes as its name, however the name came: hashed sets and the
// library's indexes find items by it.
TEST(JoinedStroke, HashesAsItsNameHoweverTheNameCame) {
  vela_test::Tabla tabla;
  TWStrokesManager strokes;
  TWFolder* root = tabla.library->firstRootFolder();
  TWJoinedStroke* dha = tabla.library->newJoinedStroke("Dha", "", root, strokes.silence());
  TWJoinedStroke* tirakita = tabla.library->newJoinedStroke("Tirakita Dhin", "", root, strokes.silence());
  ASSERT_NE(dha, nullptr);
  ASSERT_NE(tirakita, nullptr);
  std::unique_ptr<TWRhythmicItem> clone(tirakita->clone());
  clone->setFolder(nullptr);
  TWJoinedStroke plain;
  TWJoinedStroke renamed;
  renamed.setName(RWCString(std::string(40, 'r')));
  ASSERT_TRUE(tabla.library->renameItem(dha, "Dhage"));
  const std::string bytes =
      writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&tabla.instrument); });
  ReadServices services;
  readBytes(bytes, "VN309", services, [&](RWvistream& in) {
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    TWFactory* library = static_cast<TWInstrument*>(read.get())->library();
    ASSERT_NE(library, nullptr);
    const struct {
      const char* what;
      const TWRhythmicItem* item;
    } cases[] = {
        {"made without a name", &plain},
        {"made with a name", tirakita},
        {"a copy", clone.get()},
        {"named later", &renamed},
        {"renamed by its library", dha},
        {"read", library->findItem("All:Tirakita Dhin")},
        {"read after a rename", library->findItem("All:Dhage")},
    };
    for (const auto& c : cases) {
      ASSERT_NE(c.item, nullptr) << c.what;
      EXPECT_EQ(c.item->hash(), c.item->itemName().hash()) << c.what;
    }
    EXPECT_EQ(plain.itemName(), "Item");
    EXPECT_EQ(library->findItem("All:Dha"), nullptr);
  });
  EXPECT_EQ(tabla.library->findItem("All:Dhage"), dha);
  EXPECT_EQ(tabla.library->findItem("All:Dha"), nullptr);
}

TEST(InstrumentLibraryPersistence, EveryTruncationFailsCleanly) {
  vela_test::Tabla tabla;
  TWStrokesManager strokes;
  TWJoinedStroke* dha =
      tabla.library->newJoinedStroke("Dha", "", tabla.library->firstRootFolder(), strokes.silence());
  dha->strokeSet().add(std::make_unique<TWAnyStroke>(tabla.na, nullptr, "Mute", 1, 0));
  std::string bytes =
      writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&tabla.instrument); });
  // Stops one byte short of the full length, since the complete bytes can be read. Length 0 covers
  // an empty stream.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    ReadServices services;
    // The delete matters only if a read returns after all: the object is then freed while the
    // missing exception is reported. When the read throws, delete is never reached.
    readBytes(bytes.substr(0, length), "VN309", services,
              [&](RWvistream& in) { EXPECT_THROW(delete in.restorePointer(), RWStreamError) << length; });
  }
}

// ---------------------------------------------------------------- melodic

TEST(MelodicStroke, DerivesItsAliasFromItsNote) {
  TWSwarManager notes;
  vela_test::Sitar sitar(notes);
  sitar.instrument.setTradition(0);
  TWFolder* root = sitar.library->firstRootFolder();
  TWMelodicStroke* sa = sitar.library->newMelodicStroke("s", "", root);
  ASSERT_NE(sa, nullptr);
  EXPECT_EQ(sa->alias(0), "-");  // no strokes yet
  // The alias changes from a dash to the note's name with no further call, so it is worked out
  // when asked for and not when the item is made.
  sa->strokeSet().add(std::make_unique<TWAnyStroke>(sitar.main, notes.noteAtKey(60), "", 0, 0));
  EXPECT_EQ(sa->alias(0), "Sa");
  EXPECT_EQ(sa->vernacularAlias(0), "saa");
  EXPECT_EQ(sa->kind(), 8);

  std::unique_ptr<TWRhythmicItem> clone(sa->clone());
  auto* copy = static_cast<TWMelodicStroke*>(clone.get());
  EXPECT_EQ(copy->ownAlias(), "Sa");  // the derived text becomes the copy's own
  copy->setFolder(nullptr);

  // Changing the tradition and the note is enough to change the alias, as the item has stored no
  // text of its own so far.
  sitar.instrument.setTradition(2);
  sa->strokeSet().first()->setNote(notes.noteAtKey(62));
  EXPECT_EQ(sa->alias(0), "Ri");
  // A text set by hand takes precedence over the one derived from the note.
  sa->setAlias("S");
  EXPECT_EQ(sa->alias(0), "S");
}

// A stroke set whose first stroke has no note (a chikari or a silence
// stroke) still answers a text, not a missing note's name.
TEST(MelodicStroke, FirstStrokeWithoutNoteAnswersDash) {
  TWSwarManager notes;
  vela_test::Sitar sitar(notes);
  TWMelodicStroke item("x", "", nullptr, std::make_unique<TWAnyStroke>(sitar.main, nullptr, "", 0, 0));
  // The second stroke has a note, but the answer stays a dash: only the first stroke counts.
  item.strokeSet().add(std::make_unique<TWAnyStroke>(sitar.main, notes.noteAtKey(60), "", 0, 0));
  EXPECT_EQ(item.alias(0), "-");
  EXPECT_EQ(item.vernacularAlias(0), "-");
  EXPECT_EQ(item.strokeSign(0), "");
}

TEST(MelodicStroke, SignCodesShowOctaveAndAlteration) {
  TWSwarManager notes;
  vela_test::Sitar sitar(notes);
  // Each code is followed by a separator, the last one included, and the octave code comes before
  // the alteration code. Octaves are counted from key 60 in steps of 12: 73 is 60 + 12 + 1, so it
  // has both codes, while 36 is 60 - 24 and has the octave code alone.
  const std::string s(kNamesSeparator);
  const struct {
    int key;
    std::string codes;
  } cases[] = {
      {60, ""},                     // Sa of the middle octave
      {73, "11" + s + "00" + s},    // komal Re, octave 1
      {36, "22" + s},               // Sa, octave -2
      {66, "01" + s},               // tivra Ma
      {51, "21" + s + "00" + s},    // komal Ga, octave -1
  };
  for (const auto& c : cases) {
    TWMelodicStroke item("n", "", nullptr, std::make_unique<TWAnyStroke>(sitar.main, notes.noteAtKey(c.key), "", 0, 0));
    EXPECT_EQ(item.strokeSign(0).str(), c.codes) << c.key;
  }
  // Key 73 alone gives two codes, but with a second stroke in the set the item answers no sign,
  // just as it does with no strokes.
  TWMelodicStroke chord("c", "", nullptr);
  chord.strokeSet().add(std::make_unique<TWAnyStroke>(sitar.main, notes.noteAtKey(73), "", 0, 0));
  chord.strokeSet().add(std::make_unique<TWAnyStroke>(sitar.main, notes.noteAtKey(67), "", 0, 0));
  EXPECT_EQ(chord.strokeSign(0), "");
  EXPECT_EQ(TWMelodicStroke().strokeSign(0), "");
}

TEST(MelodicStroke, RoundTrip) {
  TWSwarManager notes;
  vela_test::Sitar sitar(notes);
  TWMelodicStroke* pa = sitar.library->newMelodicStroke("p", "fifth", sitar.library->firstRootFolder());
  pa->strokeSet().add(std::make_unique<TWAnyStroke>(sitar.main, notes.noteAtKey(67), "", 0, 0));
  pa->setAlias("P");
  pa->setVernacularAlias("p");
  // Two different texts, so that a reader that swapped the fields would be caught.
  pa->setExtras("a", "b");
  std::string bytes =
      writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&sitar.instrument); });
  ReadServices services;
  readBytes(bytes, "VN309", services, [&](RWvistream& in) {
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    auto* instrument = static_cast<TWInstrument*>(read.get());
    auto* copy = dynamic_cast<TWMelodicStroke*>(instrument->library()->findItem("Raag:p"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->comments(), "fifth");
    EXPECT_EQ(copy->ownAlias(), "P");
    EXPECT_EQ(copy->ownVernacularAlias(), "p");
    EXPECT_EQ(copy->extraA(), "a");
    EXPECT_EQ(copy->extraB(), "b");
    // The note is compared with the one from the reader's own services, not with the manager used
    // for writing: the read stroke must refer to the notes it was given.
    EXPECT_EQ(copy->strokeSet().firstNote(), services.notes.noteAtKey(67));
    // Likewise the sound must be the one in the main part of the instrument that was read.
    EXPECT_EQ(copy->strokeSet().first()->sound(), instrument->mainPart()->soundAt(0));
  });
}

}  // namespace
