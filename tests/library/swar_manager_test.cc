/*
 * Exercises the table of shared notes: lookup by key, by position and octave, and by name, the
 * labels, and the way notes read from a file are replaced by the table's own. Callers compare
 * notes by pointer, so restoring must end at the table's object while the object actually read is
 * kept by the manager as a stray. Reading needs the manager registered in the stream's services
 * first, and the stream's version decides both the stored layout and whether keys are shifted. The
 * reading tests reuse the plain fixture and add a helper that writes notes to bytes.
 */
#include "library/swar_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "platform/rw_factory.h"
#include "platform/rw_ordered.h"
#include "platform/rw_stream.h"

namespace {

// Each test gets a fresh manager, so adopted notes and strays from one test cannot affect the
// counts in another.
class SwarManagerTest : public testing::Test {
 protected:
  TWSwarManager manager;
};

// One row per semitone of the middle octave: the table's fields and every
// written form in both traditions.
TEST_F(SwarManagerTest, MiddleOctaveNotesCarryTheirNamesInBothTraditions) {
  const struct {
    int key;
    int position;
    bool komal, tivra;
    const char* hindustani;
    const char* hindustaniFull;
    const char* hindustaniVernacular;
    const char* carnatic;
    const char* carnaticVernacular;
    const char* label;
  } cases[] = {
      {60, 1, false, false, "Sa", "Sa", "saa", "Sa", "s", "s"},
      {61, 2, true, false, "Re", "Re (komal)", "ro", "Ra", "r", "r-"},
      {62, 3, false, false, "Re", "Re", "ro", "Ri", "k", "r"},
      {63, 4, true, false, "Ga", "Ga (komal)", "ga", "Gi", "ki", "g-"},
      {64, 5, false, false, "Ga", "Ga", "ga", "Gu", "ku", "g"},
      {65, 6, false, false, "Ma", "Ma", "ma", "Ma", "m", "m"},
      {66, 7, false, true, "Ma", "Ma (tivra)", "ma", "Mi", "mi", "m+"},
      {67, 8, false, false, "Pa", "Pa", "p", "Pa", "p", "p"},
      {68, 9, true, false, "Dha", "Dha (komal)", "Qa", "Da", "t", "d-"},
      {69, 10, false, false, "Dha", "Dha", "Qa", "Di", "ti", "d"},
      {70, 11, true, false, "Ni", "Ni (komal)", "naI", "Ni", "ni", "n-"},
      {71, 12, false, false, "Ni", "Ni", "naI", "Nu", "V", "n"},
  };
  for (const auto& c : cases) {
    // Adds the key to any failure message in this row, since the checks below do not print it
    // themselves.
    SCOPED_TRACE(c.key);
    const TWSwar* note = manager.noteAtKey(c.key);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->key(), static_cast<unsigned>(c.key));
    EXPECT_EQ(note->position(), c.position);
    EXPECT_EQ(note->octave(), 0);
    EXPECT_EQ(note->komal(), c.komal);
    EXPECT_EQ(note->tivra(), c.tivra);
    EXPECT_EQ(note->name(true), c.hindustani);
    EXPECT_EQ(note->fullName(true), c.hindustaniFull);
    EXPECT_EQ(note->vernacularName(true), c.hindustaniVernacular);
    EXPECT_EQ(note->name(false), c.carnatic);
    EXPECT_EQ(note->fullName(false), c.carnatic);
    EXPECT_EQ(note->vernacularName(false), c.carnaticVernacular);
    EXPECT_EQ(manager.label(c.position, 0), c.label);
    EXPECT_EQ(TWSwarManager::semitone(*note), c.key - 60);
    // The lookup must return the very same object, not just an equal note, because notes are
    // shared by pointer.
    EXPECT_EQ(manager.note(c.position, 0), note);
  }
}

TEST_F(SwarManagerTest, TableHoldsOneNotePerKeyInOctavesMinusFiveToFive) {
  for (int key = 0; key < TWSwarManager::kNoteCount; ++key) {
    const TWSwar* note = manager.noteAtKey(key);
    ASSERT_NE(note, nullptr) << key;
    EXPECT_EQ(note->key(), static_cast<unsigned>(key));
    // Key 0 is position 1 of octave -5, and each octave takes twelve keys: key 61 gives 61 / 12 -
    // 5 = 0 and 61 % 12 + 1 = 2.
    EXPECT_EQ(note->octave(), key / 12 - 5);
    EXPECT_EQ(note->position(), key % 12 + 1);
    // For the last key, 131, both sides are null, so the end of the table is covered by the same
    // check.
    EXPECT_EQ(manager.nextNote(note), manager.noteAtKey(key + 1));
  }
  EXPECT_EQ(manager.noteAtKey(131)->octave(), 5);
}

TEST_F(SwarManagerTest, KeysOutsideTheTableFindNoNote) {
  // The value 2 to the power 32 would become key 0 if it were narrowed to 32 bits before the range
  // check, and so wrongly find a note.
  for (std::int64_t key : {std::int64_t{-1}, std::int64_t{132}, std::int64_t{1} << 32, std::int64_t{-60}})
    EXPECT_EQ(manager.noteAtKey(key), nullptr) << key;
  EXPECT_EQ(manager.nextNote(manager.noteAtKey(131)), nullptr);
  EXPECT_EQ(manager.nextNote(nullptr), nullptr);
  EXPECT_EQ(manager.sameNoteInOctave(nullptr, 0), nullptr);
}

TEST_F(SwarManagerTest, NoteReachesOctavesMinusFiveToFourOnly) {
  EXPECT_EQ(manager.note(1, -5), manager.noteAtKey(0));
  // The key is (octave + 5) * 12 + position - 1, here 9 * 12 + 11 = 119.
  EXPECT_EQ(manager.note(12, 4), manager.noteAtKey(119));
  EXPECT_EQ(manager.note(1, 5), nullptr);  // key 120 exists but is not reachable here
  EXPECT_EQ(manager.note(1, -6), nullptr);
  EXPECT_EQ(manager.note(0, -5), nullptr);  // key -1
  // The position is kept and only the octave changes: key 61 is position 2, and in octave -2 that
  // is 3 * 12 + 1 = 37.
  EXPECT_EQ(manager.sameNoteInOctave(manager.noteAtKey(61), -2), manager.noteAtKey(37));
}

TEST_F(SwarManagerTest, LabelsMarkOctavesWithDots) {
  const struct {
    int position, octave;
    const char* label;
  } cases[] = {
      {1, 1, "s."}, {1, -2, "..s"}, {2, 0, "r-"}, {7, 3, "m+..."}, {12, -5, ".....n"}, {1, 4, "s...."},
      // Outside the table's reach: no label rather than garbage.
      {1, 5, ""}, {0, 0, ""}, {13, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(manager.label(c.position, c.octave), c.label) << c.position << " " << c.octave;
}

TEST_F(SwarManagerTest, FindByNameMatchesTheFullNameExactly) {
  EXPECT_EQ(manager.findByName("Re (komal)", 0, true), manager.noteAtKey(61));
  EXPECT_EQ(manager.findByName("Re", 0, true), manager.noteAtKey(62));  // the first exact match
  // Octave 1 starts at key 72 and the sharpened Ma lies six semitones above it, hence 78.
  EXPECT_EQ(manager.findByName("Ma (tivra)", 1, true), manager.noteAtKey(78));
  EXPECT_EQ(manager.findByName("Ra", -1, false), manager.noteAtKey(49));
  EXPECT_EQ(manager.findByName("Nu", 0, false), manager.noteAtKey(71));
  EXPECT_EQ(manager.findByName("re", 0, true), nullptr);
  // This name exists only in the Carnatic column, so the tradition flag must limit which names are
  // compared.
  EXPECT_EQ(manager.findByName("Ra", 0, true), nullptr);
  // Lookup by name stops at octave 4 just as note() does, although the table holds keys for octave
  // 5.
  EXPECT_EQ(manager.findByName("Sa", 5, true), nullptr);
}

TEST_F(SwarManagerTest, SharesPositionLooksInBothListsAndSkipsNulls) {
  RWOrdered first;
  RWOrdered second;
  first.append(nullptr);
  first.append(manager.noteAtKey(62));
  second.append(manager.noteAtKey(67));
  // Only the position counts, not the octave: 74 % 12 and 62 % 12 are both 2. The null entry ahead
  // of the match must be stepped over rather than end the search.
  EXPECT_TRUE(TWSwarManager::sharesPosition(*manager.noteAtKey(74), first, second));  // Re an octave up
  EXPECT_TRUE(TWSwarManager::sharesPosition(*manager.noteAtKey(55), first, second));  // Pa an octave down
  EXPECT_FALSE(TWSwarManager::sharesPosition(*manager.noteAtKey(61), first, second));
}

// ---------------------------------------------------------------- reading notes

// Writes notes as a file would hold them and reads them back with the table.
class SwarReadingTest : public SwarManagerTest {
 protected:
  static std::string write(const std::vector<const TWSwar*>& notes) {
    std::ostringstream bytes;
    RWpostream out(bytes);
    // All notes go through one stream, so a note listed twice is stored once and then referred
    // back to.
    for (const TWSwar* note : notes) out.savePointer(note);
    return bytes.str();
  }
};

TEST_F(SwarReadingTest, NotesReadBackAsTheTablesOwnNotes) {
  TWSwarManager writer;  // another table, as in the program that wrote the file
  std::string bytes = write({writer.noteAtKey(60), writer.noteAtKey(66), nullptr, writer.noteAtKey(60)});
  std::istringstream source(bytes);
  RWpistream in(source);
  // restoreNote finds the table through the stream's services, so this must come before the first
  // read.
  in.services().set<TWSwarManager>(&manager);
  EXPECT_EQ(TWSwarManager::restoreNote(in), manager.noteAtKey(60));
  EXPECT_EQ(TWSwarManager::restoreNote(in), manager.noteAtKey(66));
  EXPECT_EQ(TWSwarManager::restoreNote(in), nullptr);
  EXPECT_EQ(TWSwarManager::restoreNote(in), manager.noteAtKey(60));  // back reference
  // Each distinct object read is held (the first per key as its stray).
  EXPECT_EQ(manager.adoptedCount(), 2u);
  ASSERT_NE(manager.strayAt(60), nullptr);
  // The stray is the object that came from the file, kept apart from the table's note of the same
  // key.
  EXPECT_NE(manager.strayAt(60), manager.noteAtKey(60));
  EXPECT_EQ(manager.strayAt(61), nullptr);
}

TEST_F(SwarReadingTest, NotesAreRegisteredUnderClassId160) {
  EXPECT_EQ(rwClassName(160), "TWSwar");
  std::unique_ptr<RWCollectable> made(rwCreateFromFactory(160));
  EXPECT_NE(dynamic_cast<TWSwar*>(made.get()), nullptr);
}

TEST_F(SwarReadingTest, ReadingANoteWithoutATableIsRefused) {
  std::string bytes = write({manager.noteAtKey(60)});
  std::istringstream source(bytes);
  RWpistream in(source);
  EXPECT_THROW(TWSwarManager::restoreNote(in), RWStreamError);
}

TEST_F(SwarReadingTest, OlderFilesCountKeysFromThirtySixLower) {
  // The manager takes over the note it is given. The stray is filed under the converted key, 24 +
  // 36 = 60, not under the stored one.
  auto* read = new TWSwar(TWSwarFields{false, false, 0, 1, 24});
  EXPECT_EQ(manager.canonicalNote(read, true), manager.noteAtKey(60));
  EXPECT_EQ(manager.strayAt(60), read);

  std::istringstream empty;
  RWpistream in(empty);
  in.setVersion("3.0");  // sorts before "VN300"
  EXPECT_EQ(manager.canonicalNote(new TWSwar(TWSwarFields{false, false, 0, 1, 24}), in), manager.noteAtKey(60));
  EXPECT_EQ(manager.strayAt(60), read);  // the first stray stays
  // The shift applies only to versions sorting before this one, so here key 24 stays 24.
  in.setVersion("VN300");
  EXPECT_EQ(manager.canonicalNote(new TWSwar(TWSwarFields{false, false, 0, 1, 24}), in), manager.noteAtKey(24));
}

// A forged key must not index past the table; the object is still held so a
// later back reference to it stays valid.
TEST_F(SwarReadingTest, ForgedKeyOutsideTheTableGivesNoNote) {
  // Adding 36 to this key in 32 bits would wrap round to 35, a valid index, so the range must hold
  // against the unwrapped sum.
  auto* read = new TWSwar(TWSwarFields{false, false, 0, 1, 0xFFFFFFFFu});
  EXPECT_EQ(manager.canonicalNote(read, true), nullptr);
  // Passing the same object again must not hold it twice, or it would be freed twice; the count
  // below is therefore 2 for three calls.
  EXPECT_EQ(manager.canonicalNote(read, true), nullptr);
  EXPECT_EQ(manager.canonicalNote(new TWSwar(TWSwarFields{false, false, 0, 1, 132}), false), nullptr);
  EXPECT_EQ(manager.adoptedCount(), 2u);
}

TEST_F(SwarReadingTest, TableNotesPassUnchangedAndResetStraysFreesTheRest) {
  // The table already owns this note, so it must come back as it is and not be adopted as a stray.
  EXPECT_EQ(manager.canonicalNote(manager.noteAtKey(70), false), manager.noteAtKey(70));
  EXPECT_EQ(manager.canonicalNote(nullptr, false), nullptr);
  EXPECT_EQ(manager.adoptedCount(), 0u);
  manager.canonicalNote(new TWSwar(TWSwarFields{false, false, 0, 1, 70}), false);
  manager.resetStrays();
  EXPECT_EQ(manager.adoptedCount(), 0u);
  EXPECT_EQ(manager.strayAt(70), nullptr);
}

TEST_F(SwarReadingTest, NoteFieldsRoundTripAndCopiesKeepAllFive) {
  const TWSwar& original = *manager.noteAtKey(68);
  std::ostringstream bytes;
  RWpostream out(bytes);
  original.recursiveSaveOn(out);
  std::istringstream source(bytes.str());
  RWpistream in(source);
  TWSwar read;
  read.recursiveRestoreFrom(in);
  TWSwar copy(read);
  for (const TWSwar* note : {&read, &copy}) {
    EXPECT_EQ(note->key(), 68u);
    EXPECT_EQ(note->position(), 9);
    EXPECT_EQ(note->octave(), 0);
    EXPECT_TRUE(note->komal());
    EXPECT_FALSE(note->tivra());
  }
}

// Files older than "VN300" carry strings around the numbers.
TEST_F(SwarReadingTest, OldLayoutSkipsItsStrings) {
  std::ostringstream bytes;
  {
    RWpostream out(bytes);
    const RWCollectableString a("a"), b("b"), c("c"), d("d"), e("e"), f("f");
    a.recursiveSaveOn(out);
    b.recursiveSaveOn(out);
    out << std::int32_t{1} << std::uint32_t{25};  // komal, key
    c.recursiveSaveOn(out);
    out << std::uint16_t{2} << std::int16_t{-3};  // position, octave
    d.recursiveSaveOn(out);
    out << std::int32_t{0};  // tivra
    e.recursiveSaveOn(out);
    f.recursiveSaveOn(out);
    out << std::uint32_t{0xC0FFEE};  // what follows the note
  }
  std::istringstream source(bytes.str());
  RWpistream in(source);
  // The version must be set before the guts are read, because it selects the layout with the
  // strings.
  in.setVersion("VN200");
  TWSwar read;
  read.restoreGuts(in);
  EXPECT_EQ(read.key(), 25u);
  EXPECT_EQ(read.position(), 2);
  EXPECT_EQ(read.octave(), -3);
  EXPECT_TRUE(read.komal());
  EXPECT_FALSE(read.tivra());
  std::uint32_t next = 0;
  in >> next;
  // Reading the marker intact proves that the old layout consumed exactly its own bytes, including
  // both closing strings.
  EXPECT_EQ(next, 0xC0FFEEu);
  // The manager takes ownership, so it gets a heap copy of the local note. The version is still an
  // old one, so key 25 becomes 25 + 36 = 61.
  EXPECT_EQ(manager.canonicalNote(new TWSwar(read), in), manager.noteAtKey(61));
}

TEST_F(SwarReadingTest, TruncatedNoteIsRefusedAtEveryLength) {
  std::string bytes = write({manager.noteAtKey(61)});
  // Covers each proper prefix, from no bytes at all to one byte short of the full note.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    std::istringstream source(bytes.substr(0, length));
    RWpistream in(source);
    in.services().set<TWSwarManager>(&manager);
    EXPECT_THROW(TWSwarManager::restoreNote(in), RWStreamError) << length;
  }
  // A failed read must leave nothing behind: no half-read note may be counted as adopted.
  EXPECT_EQ(manager.adoptedCount(), 0u);
}

}  // namespace
