#include "platform/handle_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Item : TWHostNamed {
  int value = 7;
};
// Has nothing of its own: it is a second named type, used to show that a handle is not resolved to
// the wrong one.
struct Folder : TWHostNamed {};
// A class with another base first, as model classes derive from their
// collectable base and from TWHostNamed: the handle names the TWHostNamed part.
struct Base {
  virtual ~Base() = default;
  // Gives Base some size, so that the TWHostNamed part of Derived lies at another address than the
  // object itself.
  long padding = 0;
};
struct Derived : Base, TWHostNamed {};

TEST(HandleRegistryTest, HandleTextIsLowerCaseHexWithoutPrefixOrLeadingZeros) {
  Item item;
  const std::string text = handleText(&item);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.front(), '0');
  EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The text is the serial, not an address, which is why a handle cannot come back to life when
  // memory is reused.
  EXPECT_EQ(std::stoull(text, nullptr, 16), item.serial());
}

TEST(HandleRegistryTest, NoObjectHasEmptyHandleText) { EXPECT_EQ(handleText(nullptr), ""); }

TEST(HandleRegistryTest, LiveObjectIsFoundByItsHandle) {
  Item item;
  // Lookup works from a C string as well as from a std::string, and by the exact type as well as
  // by TWHostNamed.
  EXPECT_EQ(objectForHandle<Item>(handleText(&item).c_str()), &item);
  EXPECT_EQ(objectForHandle<TWHostNamed>(handleText(&item)), &item);
}

TEST(HandleRegistryTest, ObjectWithAnotherFirstBaseIsFoundThroughItsHandle) {
  Derived object;
  EXPECT_EQ(objectForHandle<Derived>(handleText(&object)), &object);
  // Base is not related to TWHostNamed, so the lookup has to cross from one base of the object to
  // the other and adjust the pointer.
  EXPECT_EQ(objectForHandle<Base>(handleText(&object)), static_cast<Base*>(&object));
}

TEST(HandleRegistryTest, MalformedHandlesResolveToNull) {
  Item item;
  const std::string good = handleText(&item);
  std::string upper = good;
  // The cast to unsigned char is needed because toupper() is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Seventeen digits spell 2^64, which would wrap to 0 in 64 bits. The last case replaces the
  // final digit by 1, or by 2 if it was 1 already, so the text always differs from the good
  // handle.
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
    // The string_view carries the full length. Through a C string the embedded NUL would end the
    // text early and leave the good handle.
    EXPECT_EQ(objectForHandle<Item>(std::string_view(c.text)), nullptr) << c.what;
  }
  // The cast chooses the C string form for a null pointer.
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
  // Kept only for comparison; it is not dereferenced after the object is gone.
  const void* address = first.get();
  const std::string stale = handleText(first.get());
  first.reset();
  std::unique_ptr<Item> reused;
  // A candidate at another address is freed at the end of its round, so the allocator can offer
  // the wanted memory again. The limit of 1000 ends the search if it never does.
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
  // Declared outside the block so that the object outlives the scope: being unnamed is settled at
  // construction and does not change when the scope ends.
  std::unique_ptr<Item> copy;
  {
    TWUnnamedScope scope;
    copy = std::make_unique<Item>();
    // Copy construction inside the scope must give an unnamed object too.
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
  // Only the contents may be assigned. If the serial were copied as well, two objects would answer
  // to one handle.
  copy = *original;  // assignment keeps both identities
  EXPECT_EQ(objectForHandle<Item>(originalText), original.get());
  original.reset();
  EXPECT_EQ(objectForHandle<Item>(originalText), nullptr);
  EXPECT_EQ(objectForHandle<Item>(handleText(&copy)), &copy);
}

// When the constructor body throws, the destructor of Failing does not run, but that of its
// finished TWHostNamed base does, and this is what must remove the entry.
TEST(HandleRegistryTest, ObjectWhoseConstructorThrowsIsNotLeftRegistered) {
  struct Failing : TWHostNamed {
    Failing(const TWHostNamed** seen) {
      *seen = this;
      throw 1;
    }
  };
  const TWHostNamed* seen = nullptr;
  EXPECT_ANY_THROW({ Failing failing(&seen); });
  // Shows that the constructor got as far as storing its address, without which the next check
  // would prove nothing.
  ASSERT_NE(seen, nullptr);
  // The object is gone by now, so isLive() has to answer from the address alone.
  EXPECT_FALSE(TWHostNamed::isLive(seen));
}

// An object enters the registry when its handle is first asked for: until
// then no text names it, not even one forged from the serials around it,
// and every later ask gives the first answer.
TEST(HandleRegistryTest, AnObjectIsNamedWhenItsHandleIsFirstAskedFor) {
  Item quiet;
  Item named;
  const std::string namedText = handleText(&named);
  EXPECT_FALSE(TWHostNamed::isLive(&quiet));
  EXPECT_TRUE(TWHostNamed::isLive(&named));
  const std::uint64_t last = std::stoull(namedText, nullptr, 16);
  for (std::uint64_t serial = 1; serial <= last + 16; ++serial) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(serial));
    EXPECT_NE(objectForHandle<Item>(digits), &quiet) << digits;
  }
  // Named now, and for good: the serial is the handle's, asked any way.
  const std::string quietText = handleText(&quiet);
  EXPECT_NE(quietText, namedText);
  EXPECT_EQ(objectForHandle<Item>(quietText), &quiet);
  EXPECT_EQ(handleText(&quiet), quietText);
  EXPECT_EQ(std::stoull(quietText, nullptr, 16), quiet.serial());
  EXPECT_EQ(handleText(&named), namedText);
  EXPECT_EQ(objectForHandle<Item>(namedText), &named);
  // serial() names an object as handleText does.
  auto counted = std::make_unique<Item>();
  const std::uint64_t serial = counted->serial();
  const std::string countedText = handleText(counted.get());
  EXPECT_EQ(std::stoull(countedText, nullptr, 16), serial);
  EXPECT_EQ(objectForHandle<Item>(countedText), counted.get());
  counted.reset();
  EXPECT_EQ(objectForHandle<Item>(countedText), nullptr);
}

// Objects never named come and go without disturbing the named ones, also
// when they share a block of serials with them.
TEST(HandleRegistryTest, ObjectsNeverNamedLeaveTheNamedOnesAlone) {
  std::vector<std::unique_ptr<Item>> items;
  std::vector<std::string> texts;
  for (int i = 0; i < 500; ++i) {
    items.push_back(std::make_unique<Item>());
    texts.push_back(i % 4 == 0 ? handleText(items.back().get()) : std::string());
  }
  for (std::size_t i = 0; i < items.size(); ++i)
    if (i % 2 == 1) items[i].reset();
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(TWHostNamed::isLive(items[i].get()), i % 4 == 0) << i;
    if (!texts[i].empty()) {
      EXPECT_EQ(objectForHandle<Item>(texts[i]), items[i].get()) << i;
    }
  }
}

// Threads asking for the handles of the same objects at once agree on each
// object's handle, and no two objects share one.
TEST(HandleRegistryTest, ThreadsNamingTheSameObjectsAgree) {
  constexpr int kThreads = 8;
  constexpr std::size_t kObjects = 200;
  std::vector<std::unique_ptr<Item>> items;
  for (std::size_t i = 0; i < kObjects; ++i) items.push_back(std::make_unique<Item>());
  std::vector<std::vector<std::string>> seen(kThreads, std::vector<std::string>(kObjects));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Half the threads go from the back, so that first asks collide.
      for (std::size_t k = 0; k < kObjects; ++k) {
        const std::size_t i = t % 2 == 0 ? k : kObjects - 1 - k;
        seen[static_cast<std::size_t>(t)][i] = handleText(items[i].get());
      }
    });
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> distinct;
  for (std::size_t i = 0; i < kObjects; ++i) {
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[static_cast<std::size_t>(t)][i], seen[0][i]) << i;
    EXPECT_EQ(objectForHandle<Item>(seen[0][i]), items[i].get()) << i;
    distinct.push_back(seen[0][i]);
  }
  std::sort(distinct.begin(), distinct.end());
  EXPECT_EQ(std::adjacent_find(distinct.begin(), distinct.end()), distinct.end());
}

}  // namespace
