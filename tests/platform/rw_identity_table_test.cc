// The open-addressed table of address and index that streams and the
// library's registry use: whatever size it starts from, it must stay exact
// as it grows, loses entries and is reserved.
#include "platform/rw_identity_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/rw_collectable.h"

namespace {

// Addresses packed close together (many to a 4 KiB block, as a stream reads
// objects) and spread apart (one to a block, as a library's items lie); the
// table only compares them.
struct Objects {
  explicit Objects(std::size_t count, std::size_t stride) : storage(count * stride * 16) {
    for (std::size_t i = 0; i < count; ++i)
      pointers.push_back(reinterpret_cast<const RWCollectable*>(&storage[i * stride * 16]));
  }
  std::vector<char> storage;
  std::vector<const RWCollectable*> pointers;
};

TEST(RWIdentityTableTest, StaysExactFromEveryFirstSize) {
  for (std::size_t firstSize : {std::size_t{2}, std::size_t{16}, std::size_t{64}, std::size_t{1024}}) {
    for (std::size_t stride : {std::size_t{1}, std::size_t{256}}) {
      Objects objects(3000, stride);
      RWIdentityTable table(firstSize);
      EXPECT_EQ(table.find(objects.pointers[0]), RWIdentityTable::kAbsent);
      for (std::size_t i = 0; i < objects.pointers.size(); ++i) {
        table.insert(objects.pointers[i], static_cast<std::uint32_t>(i));
        table.insert(objects.pointers[i], 99999);  // held already: kept as it was
      }
      ASSERT_EQ(table.size(), objects.pointers.size()) << firstSize << " " << stride;
      // Every other one leaves; the rest stay reachable past the holes.
      for (std::size_t i = 0; i < objects.pointers.size(); i += 2) table.erase(objects.pointers[i]);
      for (std::size_t i = 0; i < objects.pointers.size(); ++i) {
        const std::uint32_t expected = i % 2 == 0 ? RWIdentityTable::kAbsent : static_cast<std::uint32_t>(i);
        ASSERT_EQ(table.find(objects.pointers[i]), expected) << firstSize << " " << stride << " " << i;
      }
      table.reserve(10000);
      for (std::size_t i = 1; i < objects.pointers.size(); i += 2) table.update(objects.pointers[i], 7);
      for (std::size_t i = 1; i < objects.pointers.size(); i += 2) ASSERT_EQ(table.find(objects.pointers[i]), 7u);
      EXPECT_EQ(table.size(), objects.pointers.size() / 2);
    }
  }
}

}  // namespace
