// An owned list reads its members through a buffer of fixed size: lists
// longer than the buffer must come back whole and in order, and a read that
// fails anywhere must leave the list as it was and free every member it made.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/owned_collections.h"
#include "platform/rw_collectable_string.h"
#include "platform/rw_stream.h"

namespace {

std::string text(std::size_t i) { return "member " + std::to_string(i) + std::string(40, 'x'); }

// A list of `count` distinct strings written in place, then, when
// `repeatAt` is below count, that member written again as a back reference.
std::string listBytes(std::size_t count, std::size_t repeatAt = SIZE_MAX) {
  RWOrdered list;
  for (std::size_t i = 0; i < count; ++i) list.append(new RWCollectableString(text(i)));
  if (repeatAt < count) list.insertAt(repeatAt, list.at(0));
  std::ostringstream bytes;
  {
    RWpostream out(bytes);
    list.recursiveSaveOn(out);
  }
  if (repeatAt < count) list.removeAt(repeatAt);
  list.clearAndDestroy();
  return bytes.str();
}

TEST(OwnedListTest, ListsAcrossTheBufferReadWholeAndInOrder) {
  for (std::size_t count : {0u, 1u, 31u, 32u, 33u, 64u, 100u}) {
    std::istringstream bytes(listBytes(count));
    RWpistream in(bytes);
    TWOwnedOrdered<RWCollectableString> list;
    list.recursiveRestoreFrom(in);
    ASSERT_EQ(list.entries(), count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(list.member(i)->str(), text(i)) << count << " at " << i;
  }
}

// Under the address sanitizer, a member left behind by a failed read is a leak.
TEST(OwnedListTest, AFailedReadFreesWhatItMadeAndKeepsTheList) {
  const std::string whole = listBytes(70);
  std::vector<std::string> damaged;
  for (std::size_t length = 0; length < whole.size(); length += 7) damaged.push_back(whole.substr(0, length));
  for (std::size_t at : {1u, 31u, 32u, 33u, 69u}) damaged.push_back(listBytes(70, at));
  for (const std::string& bytes : damaged) {
    std::istringstream stream(bytes);
    RWpistream in(stream);
    TWOwnedOrdered<RWCollectableString> list;
    list.append(new RWCollectableString("kept"));
    EXPECT_THROW(list.recursiveRestoreFrom(in), RWStreamError) << bytes.size() << " bytes";
    ASSERT_EQ(list.entries(), 1u);
    EXPECT_EQ(list.member(0)->str(), "kept");
  }
}

}  // namespace
