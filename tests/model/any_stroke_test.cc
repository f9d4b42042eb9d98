/*
 * Tests a single stroke: how it compares, names itself, copies, moves to another instrument, and
 * is stored. A stroke points at a sound owned by an instrument and at a note from the shared
 * table; its style text is interned in the instrument's library when there is one and otherwise
 * belongs to the stroke. That ownership sets the order used here: instruments are declared or read
 * before their strokes, and restored strokes are released first. The persistence tests write the
 * instrument ahead of the strokes so that their sounds resolve to its own.
 */
#include "model/any_stroke.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/instrument_fixture.h"
#include "common/stream_fixture.h"
#include "library/swar.h"
#include "library/symbol_manager.h"

namespace {

using vela_test::OldLayout;
using vela_test::readBytes;
using vela_test::ReadServices;
using vela_test::writeBytes;

TEST(AnyStrokeEquals, ComparesStyleByTextAndTheRestByIdentityOrValue) {
  vela_test::Tabla tabla;
  TWMelodicInstrument harmonium("Harmonium");  // no library: styles are the strokes' own
  TWInstrumentSound* reed = harmonium.addPart("Keys", 0, 127, 60, true)->addSound("Reed", nullptr, nullptr, 0);

  // The baseline for the table below, whose rows each change at most one thing, so a failing row
  // points at the field that was ignored.
  TWAnyStroke plain(tabla.na, nullptr, "", 3, 0);
  TWAnyStroke mute(tabla.na, nullptr, "Mute", 3, 0);
  EXPECT_FALSE(plain.equals(mute));  // differ only in the style text
  EXPECT_TRUE(mute.isMute());

  TWAnyStroke ownA(reed, nullptr, "Meend", 0, 0);
  TWAnyStroke ownB(reed, nullptr, "Meend", 0, 0);
  ASSERT_NE(ownA.styleString(), ownB.styleString());
  EXPECT_TRUE(ownA.equals(ownB));  // different string objects, same text

  TWAnyStroke shared(tabla.na, nullptr, "Mute", 3, 0);
  EXPECT_EQ(shared.styleString(), mute.styleString());  // interned in the library
  EXPECT_EQ(tabla.library->symbols().find(symbol_category::kStrokeStyle, "Mute"), mute.styleString());

  TWSwarManager notes;
  const struct {
    const char* what;
    TWAnyStroke other;
    bool equal;
  } cases[] = {
      {"same values", TWAnyStroke(tabla.na, nullptr, "", 3, 0), true},
      {"other sound", TWAnyStroke(tabla.tin, nullptr, "", 3, 0), false},
      {"other emphasis", TWAnyStroke(tabla.na, nullptr, "", 4, 0), false},
      {"other pitch", TWAnyStroke(tabla.na, nullptr, "", 3, 1), false},
      {"with a note", TWAnyStroke(tabla.na, notes.noteAtKey(60), "", 3, 0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(plain.equals(c.other), c.equal) << c.what;
  // Sets of strokes work by identity: an equal stroke is another member.
  EXPECT_FALSE(plain.isEqual(&cases[0].other));
}

TEST(AnyStrokeNames, FollowTheSound) {
  vela_test::Tabla tabla;
  TWSwarManager notes;
  vela_test::Sitar sitar(notes);
  EXPECT_EQ(TWAnyStroke(tabla.ge, nullptr, "", 0, 0).name(), "Left Hand : Ge");
  // Key 79 is seven semitones above 72, the start of octave 1, so the name shows Pa and the octave
  // is 1. For this sound the name is built from the part and the note, while the tabla stroke
  // above shows its sound's name.
  TWAnyStroke pa(sitar.main, notes.noteAtKey(79), "", 0, 0);
  EXPECT_EQ(pa.name(), "Main : Pa");
  EXPECT_EQ(pa.octave(), 1);
  EXPECT_EQ(pa.partName(), "Main");
  // A default stroke has no sound, so naming it must give empty text and octave 0 rather than
  // follow a null pointer.
  EXPECT_EQ(TWAnyStroke().name(), "");
  EXPECT_EQ(TWAnyStroke().octave(), 0);
}

TEST(AnyStrokeRebind, MovesToAnotherInstrumentsParts) {
  vela_test::Tabla from;
  vela_test::Tabla to;
  TWAnyStroke stroke(from.ge, nullptr, "Mute", 2, 1);
  stroke.rebind(*to.library);
  EXPECT_EQ(stroke.sound(), to.ge);
  // The style must be moved as well as the sound: it becomes the target library's own string, so
  // the stroke no longer depends on the first instrument's library.
  EXPECT_EQ(stroke.styleString(), to.library->symbols().find(symbol_category::kStrokeStyle, "Mute"));

  // No sound of that name in the part: its first sound.
  TWInstrumentSound* odd = from.instrument.findPart("Left Hand")->addSound("Kat", nullptr, nullptr, 37);
  TWAnyStroke kat(odd, nullptr, "", 0, 0);
  kat.rebind(*to.library);
  // The part is still matched by name; only the sound falls back, to the first one in the target's
  // "Left Hand".
  EXPECT_EQ(kat.sound(), to.ge);

  // rebindSound looks in every part, else takes "Main".
  TWSwarManager notes;
  vela_test::Sitar sitar(notes);
  TWAnyStroke na(from.na, nullptr, "", 0, 0);
  na.rebindSound(sitar.instrument);
  EXPECT_EQ(na.sound(), sitar.main);
}

TEST(AnyStrokeCopy, CopiesEveryFieldAndOwnStyles) {
  TWMelodicInstrument harmonium("Harmonium");
  TWInstrumentSound* reed = harmonium.addPart("Keys", 0, 127, 60, true)->addSound("Reed", nullptr, nullptr, 0);
  // Held by pointer so that the original can be destroyed before the copy, which would expose a
  // style string shared between the two.
  auto original = std::make_unique<TWAnyStroke>(reed, nullptr, "Meend", 5, -2);
  TWAnyStroke copy(*original);
  EXPECT_TRUE(copy.equals(*original));
  original.reset();  // the copy's own style outlives the original
  EXPECT_EQ(copy.style(), "Meend");
}

// ---------------------------------------------------------------- persistence

TEST(AnyStrokePersistence, RoundTripSharesSoundStyleAndNote) {
  TWSwarManager writerNotes;
  vela_test::Sitar sitar(writerNotes);
  TWAnyStroke a(sitar.main, writerNotes.noteAtKey(67), "Meend", 4, 0);
  TWAnyStroke b(sitar.main, writerNotes.noteAtKey(67), "Meend", -1, 0);
  std::string bytes = writeBytes([&](RWvostream& out) {
    // The instrument goes first, so the strokes' sound is stored as a reference to one already
    // written.
    out << static_cast<const RWCollectable*>(&sitar.instrument) << static_cast<const RWCollectable*>(&a)
        << static_cast<const RWCollectable*>(&b);
  });

  ReadServices services;
  readBytes(bytes, "VN309", services, [&](RWvistream& in) {
    // Objects must be restored in the order they were written, and the instrument must stay alive
    // as long as the strokes that point into it.
    std::unique_ptr<RWCollectable> instrument(in.restorePointer());
    std::unique_ptr<RWCollectable> first(in.restorePointer());
    std::unique_ptr<RWCollectable> second(in.restorePointer());
    auto* readA = dynamic_cast<TWAnyStroke*>(first.get());
    auto* readB = dynamic_cast<TWAnyStroke*>(second.get());
    ASSERT_NE(readA, nullptr);
    ASSERT_NE(readB, nullptr);
    auto* readInstrument = static_cast<TWInstrument*>(instrument.get());
    EXPECT_EQ(readA->sound(), readInstrument->mainPart()->soundAt(0));
    EXPECT_EQ(readA->sound(), readB->sound());  // one sound for both strokes
    // The note comes from the reading side's table, not from writerNotes.
    EXPECT_EQ(readA->note(), services.notes.noteAtKey(67));
    EXPECT_EQ(readA->style(), "Meend");
    EXPECT_EQ(readA->styleString(), readB->styleString());
    ASSERT_NE(readInstrument->library(), nullptr);
    // The shared style must be the very string held by the restored instrument's library, not a
    // private copy that both strokes happen to use.
    EXPECT_EQ(readA->styleString(),
              readInstrument->library()->symbols().find(symbol_category::kStrokeStyle, "Meend"));
    EXPECT_EQ(readA->emphasis(), 4);
    EXPECT_EQ(readB->emphasis(), -1);
    // The strokes refer to the instrument's sound and style string, so they are released before
    // it.
    first.reset();
    second.reset();
  });
}

// A stroke as files before "VN306" stored it, after the instrument it plays.
std::string oldStrokeBytes(TWInstrument& instrument, TWInstrumentSound* sound, std::int32_t emphasis,
                           std::int32_t pitch) {
  return writeBytes([&](RWvostream& out) {
    OldLayout stroke(TWAnyStroke::kClassId, [&](RWvostream& o) {
      // The old order differs from the constructor's: sound, pitch, two null pointers, then
      // emphasis last.
      o.savePointer(sound);
      o << pitch;
      o.savePointer(nullptr);
      o.savePointer(nullptr);
      o << emphasis;
    });
    out << static_cast<const RWCollectable*>(&instrument) << static_cast<const RWCollectable*>(&stroke);
  });
}

TEST(AnyStrokePersistence, OlderFilesConvertEmphasisAndPitch) {
  vela_test::Tabla tabla;
  TWSwarManager notes;
  vela_test::Sitar sitar(notes);
  // The rhythmic rows fit emphasis being divided by four, rounded away from zero and held within
  // 20 either way: 9 / 4 = 2.25 gives 3, and 81 / 4 = 20.25 would give 21 but stays at 20. Old
  // pitches of 30 and -30 become 20 and -20, and on the sitar an old pitch of 5 becomes 0. From
  // "VN306" on, values pass unchanged, even 30.
  const struct {
    bool rhythmic;
    std::int32_t emphasis, pitch;
    const char* version;
    std::int32_t wantEmphasis, wantPitch;
  } cases[] = {
      {true, 9, 0, "VN300", 3, 0},     {true, -80, 0, "VN300", -20, 0}, {true, 0, 0, "VN300", 0, 0},
      {true, 81, 0, "VN305", 20, 0},   {true, -1, 0, "VN300", -1, 0},   {true, 4, 30, "VN300", 1, 20},
      {true, 0, -30, "VN300", 0, -20}, {false, 0, 5, "VN300", 0, 0},    {true, 9, 30, "VN306", 9, 30},
      {false, 9, 5, "VN309", 9, 5},
  };
  for (const auto& c : cases) {
    TWInstrument& instrument = c.rhythmic ? static_cast<TWInstrument&>(tabla.instrument) : sitar.instrument;
    TWInstrumentSound* sound = c.rhythmic ? tabla.na : sitar.main;
    std::string bytes = oldStrokeBytes(instrument, sound, c.emphasis, c.pitch);
    // Fresh services for each case keep notes restored by one row from affecting the next.
    ReadServices services;
    readBytes(bytes, "VN309", services, [&](RWvistream& in) {
      // The instrument is written in today's layout; only the stroke is old.
      std::unique_ptr<RWCollectable> readInstrument(in.restorePointer());
      in.setVersion(c.version);
      std::unique_ptr<RWCollectable> read(in.restorePointer());
      auto* stroke = dynamic_cast<TWAnyStroke*>(read.get());
      ASSERT_NE(stroke, nullptr);
      EXPECT_EQ(stroke->emphasis(), c.wantEmphasis) << c.emphasis << " " << c.version;
      EXPECT_EQ(stroke->pitch(), c.wantPitch) << c.pitch << " " << c.version;
      // Frees the stroke while the instrument that owns its sound still exists.
      read.reset();
    });
  }
}

TEST(AnyStrokePersistence, RefusesASoundOfNoInstrument) {
  TWMelodicInstrument harmonium("Harmonium");
  TWInstrumentSound* reed = harmonium.addPart("Keys", 0, 127, 60, true)->addSound("Reed", nullptr, nullptr, 0);
  TWAnyStroke stroke(reed, nullptr, "", 0, 0);
  // The instrument is not written first, so the sound comes new in the stream.
  std::string bytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&stroke); });
  ReadServices services;
  // The delete only matters if the restore wrongly succeeds: it then frees the object, so the
  // failure is reported without a leak.
  readBytes(bytes, "VN309", services, [&](RWvistream& in) { EXPECT_THROW(delete in.restorePointer(), RWStreamError); });
}

}  // namespace
