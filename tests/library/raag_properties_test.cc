/*
 * Checks that a raga's properties survive being written to a stream and read back, in the current
 * layout and in an older one. The round trip builds its raga on one note table, turns it into
 * bytes with writeBytes and restores it through readBytes with the table held in ReadServices. The
 * restored raga must point at the reading side's notes, not the writer's, so expected notes come
 * from services.notes.
 */
#include "library/raag_properties.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/stream_fixture.h"
#include "library/swar.h"

namespace {

using vela_test::OldLayout;
using vela_test::readBytes;
using vela_test::ReadServices;
using vela_test::writeBytes;

TWRaagProperties::Moods someMoods() {
  TWRaagProperties::Moods moods{};
  moods[1] = moods[8] = true;
  return moods;
}

TEST(RaagProperties, RoundTripKeepsSharedNotes) {
  TWSwarManager notes;
  std::vector<TWSwar*> aroha, avaroha;
  for (int v : {0, 2, 4, 7, 9, 12}) aroha.push_back(notes.noteAtKey(60 + v));
  for (int v : {12, 9, 7, 4, 2, 0}) avaroha.push_back(notes.noteAtKey(60 + v));
  TWRaagProperties bhoop("Bhoop", 1, 5, notes.note(5, 0), notes.note(1, 0), 3, aroha, avaroha, someMoods());
  TWRaagProperties copy(bhoop);
  EXPECT_EQ(copy.arohaNotes(), aroha);
  std::string bytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&bhoop); });

  ReadServices services;
  readBytes(bytes, "VN309", services, [&](RWvistream& in) {
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    auto* raga = dynamic_cast<TWRaagProperties*>(read.get());
    ASSERT_NE(raga, nullptr);
    EXPECT_EQ(raga->name(), "Bhoop");
    EXPECT_EQ(raga->thaat(), 1);
    EXPECT_EQ(raga->jati(), 5);
    EXPECT_EQ(raga->time(), 3);
    EXPECT_EQ(raga->vadi(), services.notes.note(5, 0));
    EXPECT_EQ(raga->samvadi(), services.notes.noteAtKey(60));
    ASSERT_EQ(raga->arohaNotes().size(), 6u);
    EXPECT_EQ(raga->arohaNotes()[3], services.notes.noteAtKey(67));
    EXPECT_EQ(raga->avarohaNotes()[0], services.notes.noteAtKey(72));
    EXPECT_EQ(raga->moods(), someMoods());
    // Writing the restored raga again must give identical bytes, which also covers stored fields
    // not compared one by one above.
    EXPECT_EQ(writeBytes([&](RWvostream& out) { out << read.get(); }), bytes);
  });
}

TEST(RaagProperties, OlderFilesMoveTheScaleTwoOctavesUp) {
  // Stored key 0: +36 for the older key origin, +24 for the older scale: 60.
  OldLayout sa = vela_test::oldNote(0, 1, -5);
  OldLayout re = vela_test::oldNote(2, 3, -5);
  OldLayout vadi = vela_test::oldNote(31, 8, -3);  // 67, not moved further
  OldLayout raga(TWRaagProperties::kClassId, [&](RWvostream& o) {
    o << std::int32_t{4};
    RWCollectableString("Old").recursiveSaveOn(o);
    o << static_cast<const RWCollectable*>(&sa);  // samvadi
    o << std::int32_t{2} << std::int32_t{6};
    o << static_cast<const RWCollectable*>(&vadi);
    for (int list = 0; list < 4; ++list) {
      RWOrdered notes;
      // List 0 is read back as the aroha and list 1 as the avaroha, so a different note in list 1
      // reveals swapped lists.
      notes.append(list == 1 ? &re : &sa);
      notes.recursiveSaveOn(o);
    }
    // The stored 7 must read as true, so a mood flag in a file is not limited to 0 and 1.
    for (int mood = 0; mood < 9; ++mood) o << std::int32_t{mood == 4 ? 7 : 0};
  });
  std::string bytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&raga); });

  ReadServices services;
  readBytes(bytes, "VN200", services, [&](RWvistream& in) {
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    auto* old = dynamic_cast<TWRaagProperties*>(read.get());
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(old->arohaNotes().size(), 1u);
    EXPECT_EQ(old->arohaNotes()[0]->key(), 60u);
    EXPECT_EQ(old->avarohaNotes()[0]->key(), 62u);
    EXPECT_EQ(old->vadi()->key(), 67u);
    // The same stored note is also in the aroha, yet here it gains only 36: the two-octave move
    // applies to the scale lists alone, giving samvadi 36 but aroha 60.
    EXPECT_EQ(old->samvadi()->key(), 36u);
    EXPECT_TRUE(old->moods()[4]);
    EXPECT_FALSE(old->moods()[3]);
  });
}

}  // namespace
