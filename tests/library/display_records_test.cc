/*
 * Puts fonts, pens and pixels through the library's streams as bytes and checks what comes back.
 * Default-built objects go out through their own save code, while the flag test lays out a
 * record's fields by hand under the wanted class id, so it can store values a default-built object
 * lacks. In both tests the bytes return through readAs, which restores one object and checks its
 * class.
 */
#include "library/display_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/stream_fixture.h"

namespace {

using vela_test::OldLayout;
using vela_test::readBytes;
using vela_test::ReadServices;
using vela_test::writeBytes;

// Returns null when the restored object is not a T, so a wrong class id shows up as a failed read.
// The caller owns the result.
template <class T>
std::unique_ptr<T> readAs(const std::string& bytes) {
  ReadServices services;
  std::unique_ptr<T> result;
  readBytes(bytes, "VN200", services, [&](RWvistream& in) {
    std::unique_ptr<RWCollectable> read(in.restorePointer());
    if (auto* typed = dynamic_cast<T*>(read.get())) {
      // Ownership moves only after the cast succeeds; otherwise read still holds the object and
      // destroys it.
      read.release();
      result.reset(typed);
    }
  });
  return result;
}

TEST(DisplayRecords, DefaultsRoundTrip) {
  TWFont font;
  TWPen pen;
  TWPixel pixel(true);
  auto readFont = readAs<TWFont>(writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&font); }));
  auto readPen = readAs<TWPen>(writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&pen); }));
  auto readPixel =
      readAs<TWPixel>(writeBytes([&](RWvostream& out) { out << static_cast<const RWCollectable*>(&pixel); }));
  ASSERT_TRUE(readFont && readPen && readPixel);
  EXPECT_EQ(readFont->faceName(), "Arial");
  EXPECT_EQ(readFont->height(), -11);
  EXPECT_EQ(readFont->weight(), 400);
  EXPECT_EQ(readPen->valueA(), 0xFFFFFF);
  EXPECT_TRUE(readPen->flag());
  EXPECT_TRUE(readPixel->flag());
}

TEST(DisplayRecords, FlagsReadAsStored) {
  // A font's flags are set only by exactly 1; a pen's and a pixel's by any
  // value other than 0.
  auto flagged = [](RWClassID id, std::int32_t value) {
    return writeBytes([&](RWvostream& out) {
      OldLayout record(id, [&](RWvostream& o) {
        if (id == TWFont::kClassId) {
          // The order of these writes is the font's stored layout, with value in the place that
          // italic() reports.
          for (int i = 0; i < 5; ++i) RWCollectableInt(0).recursiveSaveOn(o);
          o << value << std::int32_t{0} << std::int32_t{0};
          for (int i = 0; i < 5; ++i) RWCollectableInt(0).recursiveSaveOn(o);
          RWCollectableString("Mangal").recursiveSaveOn(o);
          RWCollectableInt(0).recursiveSaveOn(o);
        } else {
          o << value;
        }
      });
      out << static_cast<const RWCollectable*>(&record);
    });
  };
  EXPECT_TRUE(readAs<TWFont>(flagged(TWFont::kClassId, 1))->italic());
  EXPECT_FALSE(readAs<TWFont>(flagged(TWFont::kClassId, 2))->italic());
  // The face name is stored after the flags, so reading it intact shows that a flag of 2 does not
  // shift the later fields.
  EXPECT_EQ(readAs<TWFont>(flagged(TWFont::kClassId, 2))->faceName(), "Mangal");
  EXPECT_TRUE(readAs<TWPixel>(flagged(TWPixel::kClassId, 2))->flag());
  EXPECT_FALSE(readAs<TWPixel>(flagged(TWPixel::kClassId, 0))->flag());
}

}  // namespace
