// The class registry as one table: every persistent class a stream may meet
// has one identifier and one name, is created by its row, and a default
// object of it reads back to the same bytes it was written from.
#include "host/class_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "common/stream_fixture.h"
#include "platform/rw_collectable.h"
#include "platform/rw_factory.h"
#include "platform/rw_stream.h"

namespace {

TEST(ClassRegistryTest, EveryRowHasItsOwnIdAndNameAndCreatesItsClass) {
  const std::vector<ClassRow> rows = persistentClassTable();
  ASSERT_FALSE(rows.empty());
  std::set<RWClassID> ids;
  std::set<std::string> names;
  for (const ClassRow& row : rows) {
    EXPECT_TRUE(ids.insert(row.id).second) << "identifier " << row.id << " twice (" << row.name << ")";
    EXPECT_TRUE(names.insert(row.name).second) << "name " << row.name << " twice";
    ASSERT_NE(row.create, nullptr) << row.name;
    std::unique_ptr<RWCollectable> object(row.create());
    ASSERT_NE(object, nullptr) << row.name;
    EXPECT_EQ(object->isA(), row.id) << row.name;
  }
}

// The bytes a read of `bytes` writes again, or nullopt (with the reason in
// `error`) when they do not read.
std::optional<std::string> rewritten(const std::string& bytes, std::string& error) {
  vela_test::ReadServices services;
  std::optional<std::string> again;
  vela_test::readBytes(bytes, "VN309", services, [&](RWvistream& in) {
    try {
      RWCollectable* read = in.restorePointer();
      if (read == nullptr) {
        error = "read as null";
        return;
      }
      // Legacy strokes and sounds are taken over by the strokes manager.
      std::unique_ptr<RWCollectable> owned(in.isAdopted(read) ? nullptr : read);
      again = vela_test::writeBytes([&](RWvostream& out) { out << read; });
    } catch (const RWStreamError& failure) {
      error = failure.what();
    }
  });
  return again;
}

// Classes whose objects only ever exist inside a library or a file being
// read, and are refused anywhere else; their owners' tests read them back.
const std::set<std::string> kReadOnlyInContext = {"TWRootFolder", "TWSubFolder", "TWContainer",
                                                  "TWComponentsFile"};

// save -> load -> save -> load -> save: once read (which may bring an old
// default up to date, such as an item's version), an object writes the same
// bytes as the copy read from them. A field written but not read, or read in
// another order, shows here.
TEST(ClassRegistryTest, EveryClassWritesWhatItReads) {
  for (const ClassRow& row : persistentClassTable()) {
    std::unique_ptr<RWCollectable> original(row.create());
    std::string first;
    try {
      first = vela_test::writeBytes([&](RWvostream& out) { out << original.get(); });
    } catch (const RWStreamError&) {
      continue;  // a default object its class refuses to write
    }
    std::string error;
    std::optional<std::string> second = rewritten(first, error);
    if (kReadOnlyInContext.count(row.name) != 0) {
      EXPECT_FALSE(second) << row.name << " now reads outside its context: drop it from the list";
      continue;
    }
    ASSERT_TRUE(second) << row.name << " does not read what it wrote: " << error;
    std::optional<std::string> third = rewritten(*second, error);
    ASSERT_TRUE(third) << row.name << " does not read what it wrote: " << error;
    EXPECT_EQ(*third, *second) << row.name;
  }
}

}  // namespace
