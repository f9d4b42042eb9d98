/*
 * Checks a set that owns its strokes and takes no two equal ones. Strokes enter through add,
 * insert or addFromText, and the set is then compared, copied, described, rebound to another
 * library or written to a stream. Equality decides what enters and whether two sets match, while
 * removal goes by the stroke's address. Strokes point at sounds of an instrument they don't own,
 * so that instrument has to outlive them.
 */
#include "model/multi_stroke.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/instrument_fixture.h"
#include "common/stream_fixture.h"
#include "platform/handle_registry.h"
#include "library/swar.h"
#include "model/any_stroke.h"

namespace {

using vela_test::readBytes;
using vela_test::ReadServices;
using vela_test::writeBytes;

// With no note and an empty style, strokes made here differ only in sound, emphasis and pitch. The
// caller passes ownership on to add or insert.
std::unique_ptr<TWAnyStroke> strokeOf(TWInstrumentSound* sound, std::int32_t emphasis = 0, std::int32_t pitch = 0) {
  return std::make_unique<TWAnyStroke>(sound, nullptr, "", emphasis, pitch);
}

// add answers the number of strokes held afterwards, so an unchanged count means a refusal. The
// same sound with emphasis 1 is a different stroke and is taken; null is ignored.
TEST(MultiStrokeAdd, RefusesAnEqualStroke) {
  vela_test::Tabla tabla;
  TWMultiStroke set;
  EXPECT_EQ(set.add(strokeOf(tabla.na)), 1u);
  EXPECT_EQ(set.add(strokeOf(tabla.ge)), 2u);
  EXPECT_EQ(set.add(strokeOf(tabla.na)), 2u);  // destroyed, not added (ASan sees a leak otherwise)
  EXPECT_EQ(set.add(strokeOf(tabla.na, 1)), 3u);
  EXPECT_EQ(set.add(nullptr), 3u);
  EXPECT_TRUE(set.isMultiple());
}

TEST(MultiStrokeEquality, IgnoresOrderAndIdentity) {
  vela_test::Tabla tabla;
  TWMultiStroke a, b, c;
  a.add(strokeOf(tabla.na));
  a.add(strokeOf(tabla.ge));
  b.add(strokeOf(tabla.ge));
  b.add(strokeOf(tabla.na));
  c.add(strokeOf(tabla.na));
  EXPECT_TRUE(a == a);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a != c);
  TWMultiStroke copy(a);
  EXPECT_TRUE(copy == a);
  EXPECT_NE(copy.first(), a.first());  // copies, not shared strokes
  // Assignment replaces what the set held: c goes from one stroke to copies of both.
  c = a;
  EXPECT_TRUE(c == a);
  // Assigning a set to itself must not empty it before copying, or both strokes would be lost.
  c = c;
  EXPECT_EQ(c.entries(), 2u);
}

TEST(MultiStrokeRemove, DestroysOnlyAStrokeItHolds) {
  vela_test::Tabla tabla;
  TWMultiStroke mine, other;
  // insert answers the stroke held, where add answers a count; the set keeps ownership.
  TWAnyStroke* held = mine.insert(strokeOf(tabla.na));
  TWAnyStroke* foreign = other.insert(strokeOf(tabla.na));
  // An equal stroke of another set is neither removed nor destroyed.
  EXPECT_FALSE(mine.remove(foreign));
  EXPECT_EQ(other.first(), foreign);
  EXPECT_EQ(foreign->sound(), tabla.na);  // still alive (ASan would report a use after free)
  EXPECT_FALSE(mine.remove(nullptr));
  // This destroys the stroke, so held must not be used afterwards.
  EXPECT_TRUE(mine.remove(held));
  EXPECT_TRUE(mine.isEmpty());
}

// The text is a part and a sound joined by a colon, or a part and a note for the sitar. The tabla
// rows fail on an unknown hand, an unknown sound, a missing part and an empty text. The sitar rows
// fail on an unknown note, a part name cut short and a missing note.
TEST(MultiStrokeAddFromText, RefusesTextThatNamesNoPartSoundOrNote) {
  vela_test::Tabla tabla;
  TWSwarManager notes;
  vela_test::Sitar sitar(notes);
  TWMultiStroke set;
  const struct {
    TWInstrument* instrument;
    const char* text;
  } refused[] = {
      {&tabla.instrument, "Third Hand : Na"},
      {&tabla.instrument, "Right Hand : Dhin"},
      {&tabla.instrument, "Na"},
      {&tabla.instrument, ""},
      {&sitar.instrument, "Main : Xa"},
      {&sitar.instrument, "Chikari : Sa"},
      {&sitar.instrument, "Main"},
  };
  for (const auto& c : refused)
    EXPECT_EQ(set.addFromText(*c.instrument, notes, c.text, 0, 0, 0, ""), nullptr) << c.text;
  // A refused text leaves nothing behind; one set serves all the rows, so a stray stroke from any
  // of them would show here.
  EXPECT_TRUE(set.isEmpty());
}

TEST(MultiStrokeAddFromText, AddsTheStrokeTheHostNames) {
  vela_test::Tabla tabla;
  TWSwarManager notes;
  vela_test::Sitar sitar(notes);
  TWMultiStroke bol;
  // Spaces around the part and the sound don't count.
  TWAnyStroke* na = bol.addFromText(tabla.instrument, notes, "  Right Hand :Na ", 2, 1, 0, "Mute");
  ASSERT_NE(na, nullptr);
  EXPECT_EQ(na->sound(), tabla.na);
  EXPECT_EQ(na->note(), nullptr);
  EXPECT_EQ(na->emphasis(), 2);
  EXPECT_EQ(na->style(), "Mute");
  // A duplicate answers the stroke already held, which stays valid.
  EXPECT_EQ(bol.addFromText(tabla.instrument, notes, "Right Hand : Na", 2, 1, 0, "Mute"), na);
  EXPECT_EQ(bol.entries(), 1u);

  TWMultiStroke melody;
  // Without a tabla sound in the text, the stroke gets the part's sound and the note is looked up
  // by name. Komal Re lies one semitone above Sa, at 61, and the octave argument 1 adds 12, giving
  // 73.
  TWAnyStroke* komalRe = melody.addFromText(sitar.instrument, notes, "Main : Re (komal)", 0, 0, 1, "");
  ASSERT_NE(komalRe, nullptr);
  EXPECT_EQ(komalRe->sound(), sitar.main);
  EXPECT_EQ(komalRe->note(), notes.noteAtKey(73));
  // The tradition decides which note names are understood, so it is set before "Ri" is read; with
  // octave 0 that is key 62.
  sitar.instrument.setTradition(2);
  TWAnyStroke* carnatic = melody.addFromText(sitar.instrument, notes, "Main : Ri", 0, 0, 0, "");
  ASSERT_NE(carnatic, nullptr);
  EXPECT_EQ(carnatic->note(), notes.noteAtKey(62));
}

// describe writes a leading space, part, sound, emphasis and pitch for each stroke. list puts the
// separator after each handle, the last one included. The order of the pieces comes from comparing
// texts, not from the order of insertion.
TEST(MultiStrokeTexts, DescribeAndList) {
  vela_test::Tabla tabla;
  TWMultiStroke empty;
  EXPECT_EQ(empty.describe(), "");
  EXPECT_EQ(empty.list("|"), "");

  TWMultiStroke one;
  one.add(strokeOf(tabla.na, 3, 0));
  EXPECT_EQ(one.describe(), " Right Hand : Na [E:3, P:0]");

  TWMultiStroke dha;
  TWAnyStroke* ge = dha.insert(strokeOf(tabla.ge, 1, 0));
  TWAnyStroke* na = dha.insert(strokeOf(tabla.na, 2, 0));
  // Each piece goes in front unless the text so far sorts after it.
  EXPECT_EQ(dha.describe(), " Right Hand : Na [E:2, P:0] Left Hand : Ge [E:1, P:0]");
  // "Left Hand" does not sort after "Right Hand": Na goes in front.
  EXPECT_EQ(dha.list("|"), handleText(na) + "|" + handleText(ge) + "|");
}

// After rebinding, both strokes point at the sounds of the second library, found by name, and keep
// their order, so the set no longer depends on the first tabla.
TEST(MultiStrokeRebind, CopiesEachStrokeIntoTheOtherLibrary) {
  vela_test::Tabla from;
  vela_test::Tabla to;
  TWMultiStroke set;
  set.add(strokeOf(from.na, 1));
  set.add(strokeOf(from.ge, 2));
  set.rebind(*to.library);
  ASSERT_EQ(set.entries(), 2u);
  EXPECT_EQ(set.at(0)->sound(), to.na);
  EXPECT_EQ(set.at(1)->sound(), to.ge);
  set.setEmphasisAll(7);
  set.setPitchAll(-3);
  EXPECT_EQ(set.at(1)->emphasis(), 7);
  EXPECT_EQ(set.at(0)->pitch(), -3);
}

TEST(MultiStrokePersistence, RoundTripAndHostileSharing) {
  vela_test::Tabla tabla;
  TWMultiStroke set;
  set.add(strokeOf(tabla.na, 1));
  set.add(strokeOf(tabla.ge, 2));
  std::string bytes = writeBytes([&](RWvostream& out) {
    // The instrument goes first, so that the sounds the strokes refer to are already known when
    // the set is read.
    out << static_cast<const RWCollectable*>(&tabla.instrument) << static_cast<const RWCollectable*>(&set);
  });
  ReadServices services;
  readBytes(bytes, "VN309", services, [&](RWvistream& in) {
    // Declared before the set, the instrument is also destroyed after it, which keeps the strokes'
    // sounds alive long enough.
    std::unique_ptr<RWCollectable> instrument(in.restorePointer());
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    auto* copy = dynamic_cast<TWMultiStroke*>(read.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->entries(), 2u);
    EXPECT_EQ(copy->at(0)->emphasis(), 1);
    EXPECT_EQ(copy->at(1)->sound(), static_cast<TWInstrument*>(instrument.get())->findSound("Ge"));
    read.reset();
  });

  // Two sets that share a stroke object: the second would own it twice.
  TWMultiStroke second;
  std::string shared = writeBytes([&](RWvostream& out) {
    out << static_cast<const RWCollectable*>(&tabla.instrument) << static_cast<const RWCollectable*>(&set);
    // A set written with the first set's members again.
    vela_test::OldLayout again(TWMultiStroke::kClassId, [&](RWvostream& o) {
      // This collection only borrows the stroke and doesn't delete it. As the stroke was already
      // written with the first set, the stream stores a reference to it here.
      RWSet members;
      members.insert(set.at(0));
      members.recursiveSaveOn(o);
    });
    out << static_cast<const RWCollectable*>(&again);
  });
  ReadServices more;
  readBytes(shared, "VN309", more, [&](RWvistream& in) {
    std::unique_ptr<RWCollectable> instrument(in.restorePointer());
    std::unique_ptr<RWCollectable> first(in.restorePointer());
    // Accepting the reference would give one stroke two owners and free it twice, so the second
    // set is refused.
    EXPECT_THROW(delete in.restorePointer(), RWCorruptStreamError);
    // The first set must still own its strokes after the failed read; a stroke freed there would
    // be freed again here.
    first.reset();
  });
}

}  // namespace
