// The small records strokes of older files carry: stroke signs and pitch
// deltas are read, kept and written again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/stream_fixture.h"
#include "model/delta_pitch.h"
#include "model/stroke_sign.h"

namespace {

using vela_test::readBytes;
using vela_test::ReadServices;
using vela_test::writeBytes;

// 70000 does not fit in 16 bits (it would come back as 4464) and -3 needs its sign, so a field
// stored too narrow or read as unsigned shows up here.
TEST(StrokeSign, RoundTrip) {
  TWStrokeSign sign(-3, 70000);
  std::string bytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&sign); });
  ReadServices services;
  readBytes(bytes, "VN309", services, [&](RWvistream& in) {
    // The caller owns the object restorePointer() hands back, hence the unique_ptr; `copy` is a
    // borrowed view of the same object.
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    auto* copy = dynamic_cast<TWStrokeSign*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->sign(), -3);
    EXPECT_EQ(copy->value(), 70000);
  });
}

TEST(DeltaPitch, ReadsTheSharedNoteOfEachVersion) {
  TWSwarManager writerNotes;
  TWDeltaPitch current(writerNotes.noteAtKey(64), -2);
  std::string currentBytes =
      writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&current); });
  vela_test::OldLayout oldNote = vela_test::oldNote(28, 5, -3);  // key 28 + 36 = 64
  // The older layout is the note's own record followed by a 32-bit delta, and the reader depends
  // on that order.
  vela_test::OldLayout old(TWDeltaPitch::kClassId, [&](RWvostream& o) {
    o << static_cast<const RWCollectable*>(&oldNote);
    o << std::int32_t{-2};
  });
  std::string oldBytes = writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&old); });

  const struct {
    const std::string* bytes;
    const char* version;
  } cases[] = {{&currentBytes, "VN309"}, {&oldBytes, "VN200"}};
  for (const auto& c : cases) {
    ReadServices services;
    readBytes(*c.bytes, c.version, services, [&](RWvistream& in) {
      std::unique_ptr<RWCollectable> read(in.restorePointer());
      auto* delta = dynamic_cast<TWDeltaPitch*>(read.get());
      ASSERT_NE(delta, nullptr);
      // This compares addresses: from either layout the note must be the one the reading side's
      // own manager holds for key 64, not the writer's note or a private copy.
      EXPECT_EQ(delta->note(), services.notes.noteAtKey(64)) << c.version;
      EXPECT_EQ(delta->delta(), -2);
      TWDeltaPitch copy(*delta);
      EXPECT_EQ(copy.note(), delta->note());
    });
  }
}

}  // namespace
