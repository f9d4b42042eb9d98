// A whole small library (folders, bols, a cycle that nests another, a
// pattern) written with its instrument and read back: the graph must come
// back with its identities, not merely with equal values.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "library/factory.h"
#include "library/folder.h"
#include "library/swar_manager.h"
#include "library/symbol_manager.h"
#include "model/any_stroke.h"
#include "model/joined_stroke.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_pattern.h"
#include "model/sequenced_item.h"
#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "platform/rw_stream.h"

namespace {

class LibraryRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tabla = std::make_unique<TWRhythmicInstrument>("Tabla");
    na = tabla->partAt(0)->addSound("Na", nullptr, nullptr, 60);
    ge = tabla->partAt(1)->addSound("Ge", nullptr, nullptr, 40);
    ASSERT_NE(na, nullptr);
    ASSERT_NE(ge, nullptr);
    library = tabla->setLibrary(std::make_unique<TWFactory>());
    library->container().setLegacyLayout(false);

    TWRootFolder* all = library->addRootFolder("All");
    TWFolder* bols = library->addSubFolder("Bols", all);
    TWFolder* cycles = library->addSubFolder("Cycles", all);
    TWFolder* patterns = library->addSubFolder("Patterns", all);
    TWJoinedStroke* silence = library->newJoinedStroke("Silence", "", all, nullptr);
    all->setDefaultItem(silence);
    dha = bol("Dha", bols, {na, ge});
    ta = bol("Ta", bols, {na});

    inner = library->newRhythmicCycle("Inner", "", cycles, LMFraction(1), LMFraction(4), LMFraction(4), LMFraction(4));
    ASSERT_NE(inner, nullptr);
    TWRhythmicItem* innerBols[] = {dha, ta, ta, dha};
    for (std::size_t i = 0; i < 4; ++i) ASSERT_EQ(inner->replaceCells(innerBols[i], i, i, LMFraction(), LMFraction()), 1u);

    outer = library->newRhythmicCycle("Outer", "", cycles, LMFraction(1), LMFraction(8), LMFraction(8), LMFraction(8));
    ASSERT_NE(outer, nullptr);
    // The first four beats play the inner cycle cell for cell.
    ASSERT_EQ(outer->replaceCells(inner, 0, 3, LMFraction(), LMFraction()), 4u);
    for (std::size_t i = 4; i < 8; ++i) outer->replaceCells(dha, i, i, LMFraction(), LMFraction());
    ASSERT_TRUE(outer->setAttribute(TWSequenceAttribute::composer, "Ustad"));

    alankar = library->newRhythmicPattern("Alankar", "", patterns, LMFraction(2), LMFraction(2), LMFraction(2));
    ASSERT_NE(alankar, nullptr);
    alankar->replaceCells(ta, 0, 0, LMFraction(), LMFraction());
    alankar->replaceCells(inner, 1, 1, LMFraction(), LMFraction());
    ASSERT_TRUE(alankar->setAttribute(TWSequenceAttribute::composer, "Ustad"));
  }

  TWJoinedStroke* bol(const char* name, TWFolder* folder, std::initializer_list<TWInstrumentSound*> sounds) {
    TWJoinedStroke* item = library->newJoinedStroke(name, "", folder, nullptr);
    EXPECT_NE(item, nullptr);
    for (TWInstrumentSound* sound : sounds)
      item->strokes(0)->add(std::make_unique<TWAnyStroke>(sound, nullptr, "open", 3, 0));
    return item;
  }

  std::string write(const TWInstrument& instrument) const {
    std::ostringstream bytes;
    RWpostream out(bytes);
    out << static_cast<const RWCollectable*>(&instrument);
    return bytes.str();
  }

  std::unique_ptr<TWInstrument> read(const std::string& bytes) {
    std::istringstream source(bytes);
    RWpistream in(source);
    in.services().set<TWSwarManager>(&notes);
    std::unique_ptr<TWInstrument> instrument(in.restoreTyped<TWInstrument>());
    if (instrument && instrument->library()) instrument->library()->symbols().releaseReadDuplicates();
    return instrument;
  }

  TWSwarManager notes;
  std::unique_ptr<TWInstrument> tabla;
  TWInstrumentSound* na = nullptr;
  TWInstrumentSound* ge = nullptr;
  TWFactory* library = nullptr;  // owned by tabla
  TWJoinedStroke* dha = nullptr;
  TWJoinedStroke* ta = nullptr;
  TWRhythmicCycle* inner = nullptr;
  TWRhythmicCycle* outer = nullptr;
  TWRhythmicPattern* alankar = nullptr;
};

// The stroke of `item` on `sound`, or null.
TWAnyStroke* strokeOn(TWRhythmicItem* item, const RWCString& soundName) {
  TWMultiStroke* strokes = item->strokes(0);
  for (std::size_t i = 0; i < strokes->entries(); ++i)
    if (strokes->at(i)->sound() != nullptr && strokes->at(i)->sound()->name() == soundName) return strokes->at(i);
  return nullptr;
}

TEST_F(LibraryRoundTripTest, IdentityIsKeptThroughTheStream) {
  std::unique_ptr<TWInstrument> copy = read(write(*tabla));
  ASSERT_NE(copy, nullptr);
  TWFactory* lib = copy->library();
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->owner(), copy.get());

  auto* dha2 = dynamic_cast<TWJoinedStroke*>(lib->findItem("All:Bols\\Dha"));
  auto* ta2 = dynamic_cast<TWJoinedStroke*>(lib->findItem("All:Bols\\Ta"));
  auto* inner2 = dynamic_cast<TWRhythmicCycle*>(lib->findItem("All:Cycles\\Inner"));
  auto* outer2 = dynamic_cast<TWRhythmicCycle*>(lib->findItem("All:Cycles\\Outer"));
  auto* alankar2 = dynamic_cast<TWRhythmicPattern*>(lib->findItem("All:Patterns\\Alankar"));
  ASSERT_TRUE(dha2 && ta2 && inner2 && outer2 && alankar2);
  EXPECT_EQ(dha2->folder(), lib->findFolder("All:Bols\\"));

  // Cells play the library's own items, the outer cycle through the inner one.
  TWRhythmicItem* innerBols[] = {dha2, ta2, ta2, dha2};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(inner2->cell(i)->item(), innerBols[i]) << i;
    EXPECT_EQ(outer2->cell(i)->item(), inner2) << i;
    EXPECT_EQ(outer2->cell(i)->subIndex(), i);
    EXPECT_EQ(outer2->resolve(i), innerBols[i]) << i;
    EXPECT_EQ(outer2->cell(4 + i)->item(), dha2);
  }
  EXPECT_EQ(alankar2->cell(0)->item(), ta2);
  EXPECT_EQ(alankar2->cell(1)->item(), inner2);
  // One users entry per playing cell, rebuilt on reading.
  EXPECT_EQ(dha2->users().entries(), 2u + 4u);
  EXPECT_EQ(ta2->users().entries(), 2u + 1u);
  // The pattern's second beat plays the whole inner cycle: four cells.
  EXPECT_EQ(alankar2->cellCount(), 5u);
  EXPECT_EQ(inner2->users().entries(), 4u + 4u);
  EXPECT_EQ(inner2->users().entries(), inner->users().entries());
  EXPECT_FALSE(lib->canDeleteItem(inner2));

  // A sound is one object, shared by every stroke of it and held by its part.
  TWAnyStroke* dhaNa = strokeOn(dha2, "Na");
  TWAnyStroke* taNa = strokeOn(ta2, "Na");
  ASSERT_TRUE(dhaNa && taNa);
  EXPECT_EQ(dhaNa->sound(), taNa->sound());
  EXPECT_EQ(dhaNa->sound(), copy->partAt(0)->soundAt(0));
  ASSERT_NE(strokeOn(dha2, "Ge"), nullptr);
  EXPECT_EQ(strokeOn(dha2, "Ge")->sound(), copy->partAt(1)->soundAt(0));

  // Interned texts stay one object, the library's.
  EXPECT_EQ(dhaNa->styleString(), taNa->styleString());
  EXPECT_EQ(dhaNa->styleString(), lib->symbols().find(symbol_category::kStrokeStyle, "open"));
  RWCollectableString* composer = outer2->attributeString(TWSequenceAttribute::composer);
  ASSERT_NE(composer, nullptr);
  EXPECT_EQ(composer, alankar2->attributeString(TWSequenceAttribute::composer));
  EXPECT_EQ(composer, lib->symbols().find(symbol_category::kComposer, "Ustad"));

  // Nothing of the original is reached from the copy.
  EXPECT_FALSE(library->ownsItem(dha2));
  EXPECT_NE(dhaNa->sound(), na);
}

TEST_F(LibraryRoundTripTest, SaveLoadSaveIsByteForByteTheSame) {
  std::unique_ptr<TWInstrument> first = read(write(*tabla));
  ASSERT_NE(first, nullptr);
  const std::string bytes = write(*first);
  std::unique_ptr<TWInstrument> second = read(bytes);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(write(*second), bytes);
}

// Every prefix of the file fails with a stream error and frees all it read
// (the sanitizer build checks for leaks and dangling cells).
TEST_F(LibraryRoundTripTest, EveryTruncationFailsCleanly) {
  const std::string bytes = write(*tabla);
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    std::unique_ptr<TWInstrument> copy;
    EXPECT_THROW(copy = read(bytes.substr(0, size)), RWStreamError) << size;
  }
}

// Deleting the nested cycle's bols while the library lives detaches what
// plays them; destroying the library afterwards is still clean.
TEST_F(LibraryRoundTripTest, NestedCyclesSurviveTheirInnerCycleGoing) {
  std::unique_ptr<TWInstrument> copy = read(write(*tabla));
  TWFactory* lib = copy->library();
  TWRhythmicItem* inner2 = lib->findItem("All:Cycles\\Inner");
  auto* outer2 = dynamic_cast<TWRhythmicCycle*>(lib->findItem("All:Cycles\\Outer"));
  ASSERT_TRUE(inner2 && outer2);
  EXPECT_NE(lib->deleteItem(inner2), "");
  ASSERT_TRUE(lib->removeItem(inner2));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(outer2->cell(i)->item(), nullptr);
  EXPECT_EQ(outer2->cell(4)->item(), lib->findItem("All:Bols\\Dha"));
}

}  // namespace

namespace {

// Damaged bytes anywhere in the file: the read either succeeds or fails with
// a stream error; it never crashes, leaks or leaves cells dangling.
TEST_F(LibraryRoundTripTest, DamagedBytesFailCleanly) {
  const std::string bytes = write(*tabla);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (unsigned char value : {0x00, 0x01, 0x02, 0x7F, 0xFF}) {
      std::string damaged = bytes;
      if (static_cast<unsigned char>(damaged[at]) == value) continue;
      damaged[at] = static_cast<char>(value);
      try {
        std::unique_ptr<TWInstrument> copy = read(damaged);
        if (copy && copy->library()) copy->library()->listFolders(nullptr);
      } catch (const RWStreamError&) {
      } catch (const std::exception& e) {
        ADD_FAILURE() << "byte " << at << " := " << int(value) << ": " << typeid(e).name() << " " << e.what();
      }
    }
  }
}

}  // namespace
