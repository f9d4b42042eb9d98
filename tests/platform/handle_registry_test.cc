#include "platform/handle_registry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Item : TWHostNamed {
  int value = 7;
};
struct Folder : TWHostNamed {};
// A class with another base first, as model classes derive from their
// collectable base and from TWHostNamed: the handle names the TWHostNamed part.
struct Base {
  virtual ~Base() = default;
  long padding = 0;
};
struct Derived : Base, TWHostNamed {};

TEST(HandleRegistryTest, HandleTextIsLowerCaseHexWithoutPrefixOrLeadingZeros) {
  Item item;
  const std::string text = handleText(&item);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.front(), '0');
  EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(std::stoull(text, nullptr, 16), item.serial());
}

TEST(HandleRegistryTest, NoObjectHasEmptyHandleText) { EXPECT_EQ(handleText(nullptr), ""); }

TEST(HandleRegistryTest, LiveObjectIsFoundByItsHandle) {
  Item item;
  EXPECT_EQ(objectForHandle<Item>(handleText(&item).c_str()), &item);
  EXPECT_EQ(objectForHandle<TWHostNamed>(handleText(&item)), &item);
}

TEST(HandleRegistryTest, ObjectWithAnotherFirstBaseIsFoundThroughItsHandle) {
  Derived object;
  EXPECT_EQ(objectForHandle<Derived>(handleText(&object)), &object);
  EXPECT_EQ(objectForHandle<Base>(handleText(&object)), static_cast<Base*>(&object));
}

TEST(HandleRegistryTest, MalformedHandlesResolveToNull) {
  Item item;
  const std::string good = handleText(&item);
  std::string upper = good;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"hex prefix", "0x" + good},
      {"upper case", upper},
      {"leading blank", " " + good},
      {"trailing blank", good + " "},
      {"trailing garbage", good + "g"},
      {"sign", "-" + good},
      {"seventeen digits", "1" + std::string(16, '0')},
      {"overflowing digits", std::string(40, 'f')},
      {"embedded NUL", good + std::string(1, '\0') + "1"},
      {"zero", "0"},
      {"serial off by one", good.substr(0, good.size() - 1) + (good.back() == '1' ? '2' : '1')},
  };
  for (const auto& c : cases) {
    if (c.text == good) continue;  // upper case equals the original when no letters occur
    EXPECT_EQ(objectForHandle<Item>(std::string_view(c.text)), nullptr) << c.what;
  }
  EXPECT_EQ(objectForHandle<Item>(static_cast<const char*>(nullptr)), nullptr);
}

TEST(HandleRegistryTest, StaleHandleAfterDeleteResolvesToNull) {
  auto item = std::make_unique<Item>();
  const std::string text = handleText(item.get());
  ASSERT_NE(objectForHandle<Item>(text), nullptr);
  item.reset();
  EXPECT_EQ(objectForHandle<Item>(text), nullptr);
  EXPECT_EQ(objectForHandle<TWHostNamed>(text), nullptr);
}

// Memory of a deleted object is soon handed out again; the old handle must
// not name whatever now lives there.
TEST(HandleRegistryTest, HandleOfADeletedObjectNeverNamesAnObjectAtTheSameAddress) {
  auto first = std::make_unique<Item>();
  const void* address = first.get();
  const std::string stale = handleText(first.get());
  first.reset();
  std::unique_ptr<Item> reused;
  for (int attempt = 0; attempt < 1000 && !reused; ++attempt) {
    auto candidate = std::make_unique<Item>();
    if (candidate.get() == address) reused = std::move(candidate);
  }
  // The allocator under a sanitizer may keep the memory in quarantine.
  if (reused) {
    EXPECT_NE(handleText(reused.get()), stale);
  }
  EXPECT_EQ(objectForHandle<Item>(stale), nullptr);
}

TEST(HandleRegistryTest, ObjectsOfAnUnnamedScopeAreNeverNamed) {
  std::unique_ptr<Item> copy;
  {
    TWUnnamedScope scope;
    copy = std::make_unique<Item>();
    Item nested(*copy);
    EXPECT_EQ(objectForHandle<Item>(handleText(&nested)), nullptr);
  }
  EXPECT_EQ(objectForHandle<Item>(handleText(copy.get())), nullptr);
  EXPECT_FALSE(TWHostNamed::isLive(copy.get()));
  // Outside the scope objects are named again, copies of unnamed ones too.
  Item named(*copy);
  EXPECT_EQ(objectForHandle<Item>(handleText(&named)), &named);
}

// Objects made together are kept together by serial; whatever order they
// go in, the handles of those gone name nothing and the others still their
// own object.
TEST(HandleRegistryTest, ManyObjectsGoneInAnyOrderLeaveTheOthersNamed) {
  std::vector<std::unique_ptr<Item>> items;
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) {
    items.push_back(std::make_unique<Item>());
    texts.push_back(handleText(items.back().get()));
  }
  auto gone = [](std::size_t i) { return i % 3 == 0 || (i >= 200 && i < 400); };
  // From the back, so that the most recent objects go first.
  for (std::size_t i = items.size(); i-- > 0;)
    if (gone(i)) items[i].reset();
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(objectForHandle<Item>(texts[i]), items[i].get()) << i;
    EXPECT_EQ(TWHostNamed::isLive(items[i].get()), items[i] != nullptr) << i;
  }
  // New objects after a whole run of serials has gone are named as well.
  Item later;
  EXPECT_EQ(objectForHandle<Item>(handleText(&later)), &later);
  items.clear();
  for (const std::string& text : texts) EXPECT_EQ(objectForHandle<Item>(text), nullptr);
  EXPECT_EQ(objectForHandle<Item>(handleText(&later)), &later);
}

TEST(HandleRegistryTest, HandleOfAnotherTypeResolvesToNull) {
  Folder folder;
  EXPECT_EQ(objectForHandle<Item>(handleText(&folder)), nullptr);
  EXPECT_EQ(objectForHandle<Folder>(handleText(&folder)), &folder);
}

TEST(HandleRegistryTest, CopyHasItsOwnHandleAndOutlivesTheOriginal) {
  auto original = std::make_unique<Item>();
  Item copy(*original);
  const std::string originalText = handleText(original.get());
  EXPECT_NE(handleText(&copy), originalText);
  EXPECT_EQ(objectForHandle<Item>(handleText(&copy)), &copy);
  copy = *original;  // assignment keeps both identities
  EXPECT_EQ(objectForHandle<Item>(originalText), original.get());
  original.reset();
  EXPECT_EQ(objectForHandle<Item>(originalText), nullptr);
  EXPECT_EQ(objectForHandle<Item>(handleText(&copy)), &copy);
}

TEST(HandleRegistryTest, ObjectWhoseConstructorThrowsIsNotLeftRegistered) {
  struct Failing : TWHostNamed {
    Failing(const TWHostNamed** seen) {
      *seen = this;
      throw 1;
    }
  };
  const TWHostNamed* seen = nullptr;
  EXPECT_ANY_THROW({ Failing failing(&seen); });
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(TWHostNamed::isLive(seen));
}

}  // namespace
