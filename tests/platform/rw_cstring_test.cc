/*
 * Checks a string class for searching, cutting, editing and comparing by byte, and a tokenizer
 * that splits text at any character of a delimiter set. The tokenizer keeps its position between
 * calls, so one object is asked again and again until it returns a null token.
 */
#include "platform/rw_cstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rw_ctokenizer.h"

namespace {

TEST(RWCStringTest, SearchSubStringsAndEdits) {
  RWCString path("Root:Tala\\Teental\\Theka");
  // "Root" fills 0 to 3, the colon is at 4, "Teental" starts at 10 and the second backslash is at
  // 17.
  EXPECT_EQ(path.first(':'), 4u);
  EXPECT_EQ(path.last('\\'), 17u);
  EXPECT_EQ(path.first('#'), RW_NPOS);
  EXPECT_EQ(path.index("Teen"), 10u);
  // "Tala" starts at 5, so a search from 6 misses it.
  EXPECT_EQ(path.index("Tala", 6), RW_NPOS);
  EXPECT_EQ(path(0, 4), "Root");
  EXPECT_EQ(path(18, 100), "Theka");  // clipped to the string
  EXPECT_EQ(path(99, 2), "");
  EXPECT_EQ(path.from(18), "Theka");
  // Without an argument only trailing blanks are removed.
  EXPECT_EQ(RWCString("  sa  ").strip(), "  sa");
  EXPECT_EQ(RWCString("  sa  ").strip(RWCString::both), "sa");
  EXPECT_EQ(RWCString("  sa  ").strip(RWCString::leading), "sa  ");
  RWCString edited("dha ge");
  edited.replace(3, 1, "-");
  EXPECT_EQ(edited, "dha-ge");
  edited.replace(edited.length(), 0, " na");  // replacing at the end appends
  EXPECT_EQ(edited, "dha-ge na");
  edited.toUpper();
  EXPECT_EQ(edited, "DHA-GE NA");
  edited.resize(3);
  EXPECT_EQ(edited, "DHA");
  // Growing pads with blanks.
  edited.resize(5);
  EXPECT_EQ(edited, "DHA  ");
  EXPECT_THROW(edited[9], std::out_of_range);
  RWCString bytes("\xc3\xa9t\xc3\xa9");  // UTF-8 bytes pass through case conversion untouched
  EXPECT_EQ(toUpper(bytes), "\xc3\xa9T\xc3\xa9");
}

TEST(RWCStringTest, ComparisonIsBytewiseAndCaseSensitive) {
  EXPECT_LT(RWCString("VN300"), RWCString("VN3000"));
  // The bytes first differ at the fifth character, where '0' sorts before '4'; the digits are not
  // read as numbers.
  EXPECT_LT(RWCString("VN3000"), RWCString("VN304"));
  EXPECT_LT(RWCString("Dha"), RWCString("dha"));
  EXPECT_FALSE(RWCString("dha") == RWCString("Dha"));
  // A null pointer compares like an empty string.
  EXPECT_TRUE(RWCString() == static_cast<const char*>(nullptr));
}

TEST(RWCTokenizerTest, TokensUpToTheFirstEmpty) {
  const struct {
    const char* text;
    const char* delimiters;
    std::vector<std::string> tokens;
  } cases[] = {
      {"dha dhin  dhin dha", " ", {"dha", "dhin", "dhin", "dha"}},
      {"3/4", "/ \t\n", {"3", "4"}},
      {" 6 / 8 ", "/ \t\n", {"6", "8"}},
      {"//a//", "/", {"a"}},
      {"", " ", {}},
      {"   ", " ", {}},
      {"a\xA7" "b\xA7", "\xA7", {"a", "b"}},
  };
  for (const auto& c : cases) {
    RWCTokenizer next(c.text);
    std::vector<std::string> got;
    // Runs of delimiters count as one and those at either end give no token, so "//a//" yields
    // just "a".
    for (RWCString token = next(c.delimiters); !token.isNull(); token = next(c.delimiters)) got.push_back(token.str());
    EXPECT_EQ(got, c.tokens) << c.text;
    EXPECT_TRUE(next(c.delimiters).isNull()) << "stays exhausted: " << c.text;
  }
}

}  // namespace
