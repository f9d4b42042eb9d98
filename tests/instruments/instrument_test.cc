/*
 * Exercises the instrument classes without a running core: starting parts, copies, the key a sound
 * gives for a note, last keys, sound listings, stream layouts and the patch table. An instrument
 * holds parts and a part holds sounds, with pointers back to the holder, while notes are borrowed
 * from a TWSwarManager that is declared first and so outlives the instruments using it.
 * Persistence tests write with writeBytes and read with readBytes under a chosen version.
 * OldLayout lets a lambda write the bytes of a class, which gives streams the class itself would
 * not produce.
 */
#include "instruments/instrument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/stream_fixture.h"
#include "library/swar.h"
#include "library/swar_manager.h"
#include "instruments/instrument_alias.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "instruments/midi_patch.h"

namespace {

using vela_test::OldLayout;
using vela_test::readBytes;
using vela_test::ReadServices;
using vela_test::writeBytes;

// The kind decides the starting parts and whether there is a main one. A rhythmic instrument has
// two parts but a null mainPart(), so callers cannot take the first part for it.
TEST(InstrumentKinds, NewInstrumentsHaveTheirParts) {
  TWRhythmicInstrument tabla("Tabla");
  ASSERT_EQ(tabla.partCount(), 2u);
  EXPECT_EQ(tabla.partAt(0)->name(), "Right Hand");
  EXPECT_EQ(tabla.partAt(1)->name(), "Left Hand");
  EXPECT_TRUE(tabla.isRhythmic());
  EXPECT_EQ(tabla.mainPart(), nullptr);

  TWStringsInstrument sitar("Sitar");
  ASSERT_EQ(sitar.partCount(), 3u);
  EXPECT_EQ(sitar.mainPart(), sitar.partAt(0));
  EXPECT_EQ(sitar.partAt(1)->lowKey(), 116);
  EXPECT_EQ(sitar.partAt(2)->rootKey(), 24);

  TWDroneInstrument tanpura("Tanpura");
  EXPECT_TRUE(tanpura.isDrone());
  ASSERT_NE(tanpura.mainPart(), nullptr);
  EXPECT_EQ(tanpura.mainPart()->name(), "Main Strings");
  EXPECT_EQ(tanpura.mainPart()->rootKey(), 72);

  TWMelodicInstrument harmonium("Harmonium");
  EXPECT_EQ(harmonium.partCount(), 0u);
  // The plain melodic class gives no copy, unlike TWStringsInstrument below, so a caller of
  // clone() has to expect null.
  EXPECT_EQ(harmonium.clone(), nullptr);
}

// The comparison is case sensitive and needs all five characters: "Duggis" passes through its
// beginning "Duggi", "Dugg" is one short and "duggi" differs in its first letter.
TEST(InstrumentKinds, FolkFollowsTheFirstFiveCharacters) {
  const struct {
    const char* name;
    bool folk;
  } cases[] = {{"Duggis", true}, {"Tumbi", true}, {"Duggi", true}, {"duggi", false}, {"Dugg", false}, {"Tabla", false}};
  for (const auto& c : cases) EXPECT_EQ(TWRhythmicInstrument(c.name).isFolk(), c.folk) << c.name;
}

TEST(InstrumentCopy, DeepCopiesPartsAndHasNoLibrary) {
  TWSwarManager notes;
  TWStringsInstrument sitar("Sitar");
  // Tradition and base index are both moved off their usual values because the copy treats them
  // differently: tradition 2 is carried over, while base index 4 must come back as -1.
  sitar.setTradition(2);
  sitar.setBaseIndex(4);
  TWInstrumentSound* main = sitar.partAt(0)->addSound("Main", notes.noteAtKey(48), notes.noteAtKey(84), 5);

  std::unique_ptr<TWInstrument> copy(sitar.clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->isA(), TWStringsInstrument::kClassId);
  EXPECT_EQ(copy->tradition(), 2);
  EXPECT_EQ(copy->baseIndex(), -1);
  EXPECT_EQ(copy->library(), nullptr);
  ASSERT_EQ(copy->partCount(), 3u);
  TWInstrumentPart* copiedPart = copy->partAt(0);
  EXPECT_NE(copiedPart, sitar.partAt(0));
  // The back pointers must lead into the copy. Were they copied as they stand, the new part would
  // still name the original instrument and dangle once that is destroyed.
  EXPECT_EQ(copiedPart->instrument(), copy.get());
  ASSERT_EQ(copiedPart->soundCount(), 1u);
  TWInstrumentSound* copiedSound = copiedPart->soundAt(0);
  EXPECT_NE(copiedSound, main);
  EXPECT_EQ(copiedSound->part(), copiedPart);
  EXPECT_EQ(copiedSound->fromNote(), main->fromNote());  // notes stay shared
  EXPECT_EQ(copiedSound->key(), 5);
}

// ---------------------------------------------------------------- keys

TEST(SoundKeyFor, FollowsTheKindOfInstrument) {
  TWSwarManager notes;
  TWMIDIPatch patch;
  // One octave is twelve keys, so the same Sa on the same kind of sound goes from 48 to 60, but
  // just for the part named "Main".
  patch.mainOctave = 1;

  TWMelodicInstrument harmonium("Harmonium");
  TWInstrumentPart* melodicPart = harmonium.addPart("Keys", 0, 127, 60, true);
  TWInstrumentSound* reed = melodicPart->addSound("Reed", notes.noteAtKey(36), notes.noteAtKey(96), 0);
  TWInstrumentPart* mainPart = harmonium.addPart("Main", 0, 127, 60, true);
  TWInstrumentSound* mainReed = mainPart->addSound("Reed", notes.noteAtKey(36), notes.noteAtKey(96), 0);

  TWDroneInstrument tanpura("Tanpura");
  TWInstrumentSound* string1 = tanpura.mainPart()->addSound("String 1", nullptr, nullptr, 60);

  TWRhythmicInstrument tabla("Tabla");
  TWInstrumentSound* na = tabla.partAt(0)->addSound("Na", nullptr, nullptr, 42);

  TWRhythmicInstrument duggi("Duggi");  // rhythmic first: folk never reached
  TWInstrumentSound* dha = duggi.partAt(0)->addSound("Dha", nullptr, nullptr, 40);

  TWVNInstrument tumbi("Tumbi");  // folk without being rhythmic
  TWInstrumentPart* tumbiPart = tumbi.addPart("String", 0, 127, 60, true);
  // Equal first and last notes make a sound fixed, so it answers with its own key 50 whatever note
  // is asked for. The next sound spans 48 to 72 and therefore follows note and sa.
  TWInstrumentSound* fixed = tumbiPart->addSound("Tun", notes.noteAtKey(60), notes.noteAtKey(60), 50);
  TWInstrumentSound* ranged = tumbiPart->addSound("Run", notes.noteAtKey(48), notes.noteAtKey(72), 50);

  TWSwar* sa = notes.noteAtKey(60);
  TWSwar* pa = notes.noteAtKey(67);
  // For the reed, whose own key is 0, the result is the note's key less 12 plus sa: Pa at 67 gives
  // 55, and Sa at 60 with sa 2 gives 50. The folk range adds to the sound's key 50 instead, giving
  // 59 for sa 2 and 54 for sa 9, where an octave is taken off. A result outside 0 to 127 becomes 0
  // and is not held at the nearest limit: key 131 with sa 11 would be 130 and yields 0, not 127.
  const struct {
    const char* what;
    const TWInstrumentSound* sound;
    const TWSwar* note;
    int sa;
    const TWMIDIPatch* patch;
    int key;
  } cases[] = {
      {"melodic Sa, sa 0", reed, sa, 0, nullptr, 48},
      {"melodic Sa, sa 2", reed, sa, 2, nullptr, 50},
      {"melodic Pa", reed, pa, 0, nullptr, 55},
      {"patch octave only for Main", reed, sa, 0, &patch, 48},
      {"patch octave on Main", mainReed, sa, 0, &patch, 60},
      {"drone adds the sound's key", string1, sa, 0, nullptr, 48},
      {"rhythmic ignores note and sa", na, pa, 5, &patch, 42},
      {"rhythmic folk stays rhythmic", dha, pa, 5, nullptr, 40},
      {"folk fixed note ignores note and sa", fixed, pa, 5, nullptr, 50},
      {"folk range, sa below 8", ranged, pa, 2, nullptr, 50 + 8 - 1 + 2},
      {"folk range, sa 8 or more", ranged, pa, 9, nullptr, 50 + 8 - 1 + 9 - 12},
      {"too low becomes 0", reed, notes.noteAtKey(0), 0, nullptr, 0},
      {"too high becomes 0", reed, notes.noteAtKey(131), 11, nullptr, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.sound->keyFor(c.note, c.sa, c.patch), c.key) << c.what;
}

// swapLastKey() stores the new key and returns the one before it, or -1 when there was none. Two
// strokes of one hand share that memory, so Tin gets back the 42 left by Na.
TEST(SoundLastKey, RhythmicSoundsShareTheirPartsLastKey) {
  TWRhythmicInstrument tabla("Tabla");
  TWInstrumentSound* na = tabla.partAt(0)->addSound("Na", nullptr, nullptr, 42);
  TWInstrumentSound* tin = tabla.partAt(0)->addSound("Tin", nullptr, nullptr, 43);
  EXPECT_EQ(na->swapLastKey(42), -1);
  EXPECT_EQ(tin->swapLastKey(43), 42);  // the hand's previous stroke
  // The shared key is not kept in the sound, whose own lastKey() stays -1 even after it was
  // struck.
  EXPECT_EQ(na->lastKey(), -1);

  TWMelodicInstrument harmonium("Harmonium");
  TWInstrumentPart* part = harmonium.addPart("Keys", 0, 127, 60, true);
  TWInstrumentSound* a = part->addSound("A", nullptr, nullptr, 0);
  TWInstrumentSound* b = part->addSound("B", nullptr, nullptr, 0);
  EXPECT_EQ(a->swapLastKey(50), -1);
  EXPECT_EQ(b->swapLastKey(51), -1);  // each melodic sound its own
  EXPECT_EQ(a->swapLastKey(52), 50);
  // The reset on the instrument reaches down to the sounds, which here still remember 52 and 51.
  harmonium.resetLastKeys();
  EXPECT_EQ(a->lastKey(), -1);
  EXPECT_EQ(b->lastKey(), -1);
}

TEST(InstrumentAvailableSounds, ListsDisplayNames) {
  TWSwarManager notes;
  TWRhythmicInstrument tabla("Tabla");
  tabla.partAt(0)->addSound("Na", nullptr, nullptr, 42);
  tabla.partAt(1)->addSound("Ge", nullptr, nullptr, 36);
  // A rhythmic entry reads part, then sound; a melodic one below reads sound, then note. The
  // separator also follows the last entry, so counting separators counts entries.
  EXPECT_EQ(tabla.availableSounds(notes, "|"), "Right Hand : Na|Left Hand : Ge|");

  TWMelodicInstrument harmonium("Harmonium");
  TWInstrumentPart* part = harmonium.addPart("Keys", 0, 127, 60, true);
  part->addSound("Drone", notes.noteAtKey(60), notes.noteAtKey(60), 0);
  part->addSound("Reed", notes.noteAtKey(48), notes.noteAtKey(72), 0);
  std::string text = harmonium.availableSounds(notes, "|").str();
  EXPECT_EQ(text.rfind("Drone : Sa|Reed : Sa|Reed : Re|", 0), 0u) << text;
  // One entry for the fixed Drone and twelve for Reed: its range of 25 keys, 48 to 72, lists a
  // note name once and not again for each octave.
  EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 13);
  // The tradition changes how notes are named, not which are listed: the second Reed entry turns
  // from Re into Ra.
  harmonium.setTradition(2);
  EXPECT_EQ(harmonium.availableSounds(notes, "|").str().rfind("Drone : Sa|Reed : Sa|Reed : Ra|", 0), 0u);
}

// ---------------------------------------------------------------- persistence

std::unique_ptr<TWStringsInstrument> sampleInstrument(TWSwarManager& notes) {
  // The result keeps pointers to notes of the caller's manager, which must therefore outlive it.
  auto sitar = std::make_unique<TWStringsInstrument>("Sitar");
  sitar->setTradition(2);
  TWInstrumentPart* main = sitar->mainPart();
  main->setAlternateChannel(1);
  // Six different values, so that two extras exchanged between writing and reading cannot go
  // unnoticed.
  main->setExtras({7, 8, 9, 10, 11, 12});
  main->addSound("Main", notes.noteAtKey(48), notes.noteAtKey(84), 3);
  main->addSound("Meend", notes.noteAtKey(60), notes.noteAtKey(60), 4);
  sitar->partAt(1)->setEnabled(false);
  return sitar;
}

TEST(InstrumentPersistence, RoundTripKeepsPartsSoundsAndSharedNotes) {
  // Kept apart from services.notes, so the pointer comparisons below can tell the reader's notes
  // from the writer's.
  TWSwarManager writerNotes;
  auto sitar = sampleInstrument(writerNotes);
  std::string bytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(sitar.get()); });

  ReadServices services;
  readBytes(bytes, "VN309", services, [&](RWvistream& in) {
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    auto* copy = dynamic_cast<TWStringsInstrument*>(read.get());
    // A failed ASSERT leaves just this lambda, which is enough to keep the lines after it from
    // using a null copy.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Sitar");
    EXPECT_EQ(copy->tradition(), 2);
    EXPECT_EQ(copy->library(), nullptr);
    ASSERT_EQ(copy->partCount(), 3u);
    TWInstrumentPart* main = copy->partAt(0);
    EXPECT_EQ(main->instrument(), copy);
    EXPECT_EQ(main->alternateChannel(), 1);
    EXPECT_EQ(main->extras(), (TWInstrumentPart::Extras{7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(copy->partAt(1)->enabled());
    ASSERT_EQ(main->soundCount(), 2u);
    EXPECT_EQ(main->soundAt(0)->part(), main);
    EXPECT_EQ(main->soundAt(0)->key(), 3);
    // Notes come back as the reader's own table notes.
    EXPECT_EQ(main->soundAt(0)->fromNote(), services.notes.noteAtKey(48));
    EXPECT_EQ(main->soundAt(1)->fromNote(), services.notes.noteAtKey(60));
    EXPECT_TRUE(main->soundAt(1)->hasFixedNote());
  });
}

// Comparing whole streams also covers stored fields that the round trip above does not look at one
// by one.
TEST(InstrumentPersistence, SaveLoadSaveIsByteForByteTheSame) {
  TWSwarManager notes;
  auto sitar = sampleInstrument(notes);
  std::string first = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(sitar.get()); });
  ReadServices services;
  std::string second;
  readBytes(first, "VN309", services, [&](RWvistream& in) {
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    // Written inside the callback because the object read is destroyed at its end.
    second = writeBytes([&](RWvostream& out) { out << read.get(); });
  });
  EXPECT_EQ(first, second);
}

// A part as the current or (without the tail) an older layout stores it.
void writePart(RWvostream& o, const char* name, const RWOrdered& sounds, const RWCollectable* instrument,
               bool withTail) {
  RWCollectableString(name).recursiveSaveOn(o);
  o << std::int16_t{1} << std::int16_t{2} << std::int16_t{60};
  sounds.recursiveSaveOn(o);
  // Stored in reverse order: 3, 2, 1 in the stream come back as the extras 1, 2, 3.
  o << std::uint32_t{3} << std::uint32_t{2} << std::uint32_t{1};  // extraC, extraB, extraA
  o << std::int32_t{0};                                            // enabled
  // An instrument already being written becomes a back reference here; one the stream has not met
  // yet is written out as a new object.
  o.savePointer(instrument);
  if (withTail) o << std::int32_t{1} << std::int32_t{4} << std::int32_t{6} << std::int32_t{5};
}

TEST(InstrumentPersistence, OlderLayoutsKeepTheirDefaults) {
  // Before "VN308" no tradition follows the library flag; before "VN306" a
  // part ends after its instrument reference.
  const RWCollectable* instrumentRef = nullptr;
  // Part and instrument refer to each other, so the lambda captures instrumentRef by reference and
  // reads it when the bytes are written, not when the layout is built.
  OldLayout part(TWInstrumentPart::kClassId,
                 [&](RWvostream& o) { writePart(o, "Keys", RWOrdered(), instrumentRef, false); });
  OldLayout instrument(TWMelodicInstrument::kClassId, [&](RWvostream& o) {
    RWCollectableString("Old Harmonium").recursiveSaveOn(o);
    RWOrdered parts;
    parts.append(&part);
    parts.recursiveSaveOn(o);
    // The library flag ends this layout. The current one adds the tradition after it, as the two
    // numbers written by the layouts of the ownership test show.
    o << std::int32_t{0};
  });
  // Has to come before writeBytes, or the part would be stored with a null instrument.
  instrumentRef = &instrument;
  std::string bytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&instrument); });

  ReadServices services;
  // "VN305" lies before both limits, so neither the tradition nor the part's tail may be looked
  // for. Under a later version the reader would run past the end of these bytes.
  readBytes(bytes, "VN305", services, [&](RWvistream& in) {
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    auto* old = dynamic_cast<TWMelodicInstrument*>(read.get());
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->name(), "Old Harmonium");
    EXPECT_EQ(old->tradition(), 1);
    ASSERT_EQ(old->partCount(), 1u);
    TWInstrumentPart* keys = old->partAt(0);
    EXPECT_EQ(keys->instrument(), old);
    EXPECT_FALSE(keys->enabled());
    EXPECT_EQ(keys->alternateChannel(), 0);
    // The first three extras come from the stream; the last three are what a part keeps when its
    // tail is absent.
    EXPECT_EQ(keys->extras(), (TWInstrumentPart::Extras{1, 2, 3, 0, -1, -1}));
  });
}

TEST(InstrumentPersistence, EveryTruncationFailsCleanly) {
  TWSwarManager notes;
  auto sitar = sampleInstrument(notes);
  std::string bytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(sitar.get()); });
  // Runs over each proper prefix, from no bytes at all to one byte short, with new services every
  // time so that no state carries over from the previous attempt. The complete stream is left out
  // because it does read.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    ReadServices services;
    readBytes(bytes.substr(0, length), "VN309", services,
              [&](RWvistream& in) { EXPECT_THROW(delete in.restorePointer(), RWStreamError) << length; });
  }
}

TEST(InstrumentPersistence, RefusesHostileOwnership) {
  // A sound listed by two parts (the second list holds a back reference,
  // which would give the sound two owners), and a part whose instrument is
  // a new object of its own.
  TWInstrumentSound sound("Reed", nullptr, nullptr, 0, nullptr);
  const RWCollectable* firstPart = nullptr;
  const RWCollectable* instrumentRef = nullptr;
  // The sound names part A as its holder, so nothing is wrong with the sound or with A alone; the
  // conflict arises when B lists the same sound.
  OldLayout soundLayout(TWInstrumentSound::kClassId, [&](RWvostream& o) {
    RWCollectableString("Reed").recursiveSaveOn(o);
    o.savePointer(nullptr);
    o.savePointer(nullptr);
    o.savePointer(firstPart);
    o << std::int16_t{0};
  });
  RWOrdered firstSounds;
  firstSounds.append(&soundLayout);
  OldLayout first(TWInstrumentPart::kClassId,
                  [&](RWvostream& o) { writePart(o, "A", firstSounds, instrumentRef, true); });
  firstPart = &first;
  OldLayout second(TWInstrumentPart::kClassId,
                   [&](RWvostream& o) { writePart(o, "B", firstSounds, instrumentRef, true); });
  OldLayout twice(TWMelodicInstrument::kClassId, [&](RWvostream& o) {
    RWCollectableString("Twice").recursiveSaveOn(o);
    RWOrdered parts;
    parts.append(&first);
    parts.append(&second);
    parts.recursiveSaveOn(o);
    o << std::int32_t{0} << std::int32_t{1};
  });
  // Set after the parts and the instrument exist but before anything is written, since the lambdas
  // look the pointers up while writing.
  instrumentRef = &twice;
  std::string twiceBytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&twice); });

  TWMelodicInstrument stranger("Stranger");
  // The stranger is not in the stream when this part is written, so it is stored whole, and the
  // part comes back belonging to an instrument other than the one that lists it.
  OldLayout orphan(TWInstrumentPart::kClassId,
                   [&](RWvostream& o) { writePart(o, "C", RWOrdered(), &stranger, true); });
  OldLayout owner(TWMelodicInstrument::kClassId, [&](RWvostream& o) {
    RWCollectableString("Owner").recursiveSaveOn(o);
    RWOrdered parts;
    parts.append(&orphan);
    parts.recursiveSaveOn(o);
    o << std::int32_t{0} << std::int32_t{1};
  });
  std::string orphanBytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&owner); });

  // Both streams are complete and fail on ownership alone, so the corrupt-stream error is asked
  // for, where the truncation test accepts RWStreamError.
  for (const std::string* bytes : {&twiceBytes, &orphanBytes}) {
    ReadServices services;
    readBytes(*bytes, "VN309", services,
              [&](RWvistream& in) { EXPECT_THROW(delete in.restorePointer(), RWCorruptStreamError); });
  }
}

TEST(InstrumentAliasPersistence, RoundTrip) {
  // The three names differ from one another and so do the two flags, so fields read in the wrong
  // order would show.
  TWInstrumentAlias alias("Tabla (Delhi)", "Tabla", true, false, "Tabla Delhi");
  std::string bytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&alias); });
  ReadServices services;
  readBytes(bytes, "VN309", services, [&](RWvistream& in) {
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    auto* copy = dynamic_cast<TWInstrumentAlias*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->aliasName(), "Tabla (Delhi)");
    EXPECT_EQ(copy->instrumentName(), "Tabla");
    EXPECT_EQ(copy->baseName(), "Tabla Delhi");
    EXPECT_TRUE(copy->rhythmic());
    EXPECT_FALSE(copy->melodic());
  });
}

// ---------------------------------------------------------------- patches

TEST(PatchTable, FindsByNameAndNumbers) {
  TWPatchTable table;
  TWPatchTable::addDefaults(table);
  EXPECT_EQ(table.names("|"), "Tanpura (low range)|Tanpura (mid range)|Tanpura (high range)|Tabla|Harmonium|");

  // A beginning of the name is enough when no patch has exactly that name. The test leaves open
  // which of the three tanpuras is found.
  TWMIDIPatch* tanpura = table.findPatchByName("Tanpura");
  ASSERT_NE(tanpura, nullptr);
  EXPECT_TRUE(tanpura->name.startsWith("Tanpura ("));
  TWMIDIPatch* tabla = table.findPatchByName("Tabla");
  ASSERT_NE(tabla, nullptr);
  EXPECT_EQ(tabla->name, "Tabla");
  EXPECT_TRUE(tabla->rhythmic);
  EXPECT_EQ(tabla->soundBank, "Tabla.dls");
  EXPECT_EQ(tabla->gmProgram, 36);
  EXPECT_EQ(table.findPatchByName("Sarangi"), nullptr);
  EXPECT_EQ(table.findPatchByName(""), nullptr);

  TWMIDIPatch* mid = table.findPatch(108, 0, 22);
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(mid->name, "Tanpura (mid range)");
  EXPECT_EQ(mid->saKey, 6);
  // All three numbers have to agree: with just the second one changed, the patch found above is no
  // longer found.
  EXPECT_EQ(table.findPatch(108, 1, 22), nullptr);

  // A name already in the table is refused with null, even with other numbers and another sound
  // bank, and the existing five entries stay.
  EXPECT_EQ(table.registerPatch({"Tabla", 1, 2, 3, 4, true, false, false, 0, 0, "Other.dls"}), nullptr);
  EXPECT_EQ(table.entries(), 5u);
}

}  // namespace
