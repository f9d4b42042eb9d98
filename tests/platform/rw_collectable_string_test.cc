#include "platform/rw_collectable_string.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/rw_stream.h"
#include "platform/test_objects.h"

namespace {

using vela_test::Bytes;

// How a string written in place starts: the in-place tag and the class.
Bytes inPlaceString() { return Bytes().u8(3).u16(rwids::kCollectableString); }

// A string read in place takes the stored text whole, whatever it held
// before (short texts live inside the object, long ones apart from it).
TEST(CollectableStringReadTest, ReadInPlaceReplacesTheWholeText) {
  const std::string shortText = "Bol 7";
  const std::string longText(100, 'x');
  const struct {
    const char* what;
    std::string before;
    std::string stored;
  } cases[] = {
      {"short over long", longText, shortText},
      {"long over short", shortText, longText},
      {"empty over long", longText, ""},
      {"long over long", std::string(300, 'y'), longText},
      {"bytes of every value", "", std::string("a\0b\xff\x80", 5)},
  };
  for (const auto& c : cases) {
    std::istringstream bytes(inPlaceString().text(c.stored).str());
    RWpistream in(bytes);
    RWCollectableString target{RWCString(c.before)};
    target.recursiveRestoreFrom(in);
    EXPECT_EQ(target.str(), c.stored) << c.what;
    EXPECT_EQ(target.hash(), RWCollectableString(RWCString(c.stored)).hash()) << c.what;
  }
}

// A text cut short by the end of the file, or longer than any text may be,
// fails the read and leaves the string as it was.
TEST(CollectableStringReadTest, FailedReadLeavesTheOldText) {
  const struct {
    const char* what;
    std::string bytes;
    bool truncated;  // else corrupt
  } cases[] = {
      {"cut in the text", inPlaceString().u32(40).str() + "only ten b", true},
      {"cut in the length", inPlaceString().str() + std::string("\x05\x00", 2), true},
      {"forged length", inPlaceString().u32(0xFFFFFFF0u).str() + "abc", false},
  };
  for (const auto& c : cases) {
    std::istringstream bytes(c.bytes);
    RWpistream in(bytes);
    RWCollectableString target("kept as it was");
    try {
      target.recursiveRestoreFrom(in);
      ADD_FAILURE() << c.what << ": read";
    } catch (const RWTruncatedStreamError&) {
      EXPECT_TRUE(c.truncated) << c.what;
    } catch (const RWCorruptStreamError&) {
      EXPECT_FALSE(c.truncated) << c.what;
    }
    EXPECT_EQ(target, "kept as it was") << c.what;
  }
}

}  // namespace
