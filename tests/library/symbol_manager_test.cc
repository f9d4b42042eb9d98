#include "library/symbol_manager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/rw_stream.h"

namespace {

const std::string kSep = "\xC2\xA7";

class SymbolManagerTest : public testing::Test {
 protected:
  TWSymbolManager symbols;
};

TEST_F(SymbolManagerTest, EqualTextsInOneCategoryAreOneString) {
  RWCollectableString* first = symbols.intern(symbol_category::kComposer, "Ustad");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(symbols.intern(symbol_category::kComposer, std::string("Ust") + "ad"), first);
  EXPECT_EQ(symbols.find(symbol_category::kComposer, "Ustad"), first);
  EXPECT_EQ(symbols.strings(symbol_category::kComposer).entries(), 1u);
  // Categories are apart: the same text elsewhere is another string.
  RWCollectableString* style = symbols.intern(symbol_category::kStyle, "Ustad");
  EXPECT_NE(style, first);
  EXPECT_EQ(symbols.find(symbol_category::kGharana, "Ustad"), nullptr);
  // Case matters.
  EXPECT_NE(symbols.intern(symbol_category::kComposer, "ustad"), first);
}

TEST_F(SymbolManagerTest, CategoriesOutsideZeroToSixHoldNothing) {
  for (int category : {-1, 7, 1000}) {
    EXPECT_EQ(symbols.intern(category, "x"), nullptr) << category;
    EXPECT_EQ(symbols.find(category, "x"), nullptr);
    EXPECT_EQ(symbols.listCategory(category, kSep), "");
    EXPECT_TRUE(symbols.strings(category).isEmpty());
  }
  EXPECT_NE(symbols.intern(symbol_category::kStrokeStyle, "Mute"), nullptr);
}

TEST_F(SymbolManagerTest, ListCategoryStartsWithAnEmptyNameUnlessOneIsHeld) {
  EXPECT_EQ(symbols.listCategory(symbol_category::kGharana, kSep), kSep);
  symbols.intern(symbol_category::kGharana, "Delhi");
  EXPECT_EQ(symbols.listCategory(symbol_category::kGharana, kSep), kSep + "Delhi" + kSep);
  symbols.intern(symbol_category::kGharana, "Ajrara");
  EXPECT_EQ(symbols.listCategory(symbol_category::kGharana, kSep), kSep + "Delhi" + kSep + "Ajrara" + kSep);
  symbols.intern(symbol_category::kGharana, "");
  EXPECT_EQ(symbols.listCategory(symbol_category::kGharana, kSep), "Delhi" + kSep + "Ajrara" + kSep + kSep);
}

// Strings come back from a file as fresh objects, one per distinct object
// written; sequences sharing a string share the object read.
using SymbolReadingTest = SymbolManagerTest;

TEST_F(SymbolReadingTest, ReadStringsBecomeTheSharedOnesAndDuplicatesStayAliveUntilReleased) {
  RWCollectableString* held = symbols.intern(symbol_category::kCycle, "Teentaal");
  std::ostringstream bytes;
  {
    RWpostream out(bytes);
    RWCollectableString teentaal("Teentaal"), jhaptaal("Jhaptaal");
    out << &teentaal << &jhaptaal << &teentaal;
  }
  std::istringstream source(bytes.str());
  RWpistream in(source);
  RWCollectableString* a = in.restoreTyped<RWCollectableString>();
  RWCollectableString* b = in.restoreTyped<RWCollectableString>();
  RWCollectableString* again = in.restoreTyped<RWCollectableString>();
  ASSERT_EQ(again, a);  // the stream hands out the same object twice

  EXPECT_EQ(symbols.registerString(symbol_category::kCycle, a), held);  // equal text already held
  EXPECT_EQ(symbols.registerString(symbol_category::kCycle, b), b);     // new text: inserted as it is
  EXPECT_EQ(symbols.registerString(symbol_category::kCycle, again), held);
  EXPECT_EQ(symbols.strings(symbol_category::kCycle).entries(), 2u);
  EXPECT_EQ(symbols.readDuplicateCount(), 1u);
  EXPECT_EQ(*again, "Teentaal");  // still alive while the stream may refer to it
  symbols.releaseReadDuplicates();
  EXPECT_EQ(symbols.readDuplicateCount(), 0u);
  EXPECT_EQ(symbols.find(symbol_category::kCycle, "Jhaptaal"), b);
}

// One string object referred to from two categories (a composer who is also
// the reporter) must not end up owned by both sets.
TEST_F(SymbolReadingTest, OneStringReadIntoTwoCategoriesIsOwnedOnce) {
  auto* read = new RWCollectableString("Pandit");
  EXPECT_EQ(symbols.registerString(symbol_category::kComposer, read), read);
  RWCollectableString* reporter = symbols.registerString(symbol_category::kReporter, read);
  ASSERT_NE(reporter, nullptr);
  EXPECT_NE(reporter, read);
  EXPECT_EQ(*reporter, "Pandit");
  EXPECT_EQ(symbols.registerString(symbol_category::kComposer, read), read);
  // Destroying the manager frees each string once (checked under the sanitizers).
}

TEST_F(SymbolReadingTest, NullAndBadCategoriesAreIgnored) {
  EXPECT_EQ(symbols.registerString(symbol_category::kStyle, nullptr), nullptr);
  EXPECT_EQ(symbols.registerString(9, new RWCollectableString("x")), nullptr);  // taken over, not leaked
  EXPECT_TRUE(symbols.strings(symbol_category::kStyle).isEmpty());
}

// A back reference the stream hands out again is answered as interning its
// text is: the string itself only when this category holds that very
// object.
TEST_F(SymbolReadingTest, BackReferencesAnswerAsInterningTheirText) {
  auto* composer = new RWCollectableString("Pandit");
  ASSERT_EQ(symbols.registerString(symbol_category::kComposer, composer), composer);
  RWCollectableString* style = symbols.intern(symbol_category::kStrokeStyle, "open");
  auto* duplicate = new RWCollectableString("open");
  ASSERT_EQ(symbols.registerString(symbol_category::kStrokeStyle, duplicate), style);
  RWCollectableString inPlace("closed");  // a name read in place, owned by its item
  const struct {
    const char* what;
    int category;
    RWCollectableString* reference;
  } cases[] = {
      {"held in the category", symbol_category::kComposer, composer},
      {"held in another category", symbol_category::kReporter, composer},
      {"a read duplicate", symbol_category::kStrokeStyle, duplicate},
      {"held by no one here, text new", symbol_category::kStrokeStyle, &inPlace},
      {"held by no one here, text held", symbol_category::kStrokeStyle, &inPlace},
      {"a category outside 0 to 6", 7, composer},
  };
  for (const auto& c : cases) {
    RWCollectableString* answer = symbols.internReference(c.category, c.reference);
    EXPECT_EQ(answer, symbols.intern(c.category, c.reference->view())) << c.what;
    if (answer != nullptr) {
      EXPECT_EQ(answer->view(), c.reference->view()) << c.what;
    }
  }
  EXPECT_EQ(symbols.internReference(symbol_category::kComposer, composer), composer);
  EXPECT_NE(symbols.internReference(symbol_category::kReporter, composer), composer);
  EXPECT_EQ(symbols.internReference(symbol_category::kStrokeStyle, duplicate), style);
  EXPECT_NE(symbols.internReference(symbol_category::kStrokeStyle, &inPlace), &inPlace);
  EXPECT_EQ(symbols.internReference(7, composer), nullptr);
  EXPECT_EQ(symbols.strings(symbol_category::kStrokeStyle).entries(), 2u);
  EXPECT_EQ(symbols.strings(symbol_category::kReporter).entries(), 1u);
}

}  // namespace
