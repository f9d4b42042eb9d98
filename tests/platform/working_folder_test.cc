// The working folders: made with their missing parents, kept when there,
// refused (with a message for the user) when a file is in the way.
#include "platform/working_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host_messages.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WorkingFolderTest, MakesMissingParentsAndKeepsWhatIsThere) {
  const fs::path dir = fs::temp_directory_path() / ("vela-folder-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  EXPECT_TRUE(ensureWorkingFolder((dir / "a" / "b").string()));
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next call.
  std::ofstream(dir / "a" / "b" / "kept") << "x";
  EXPECT_TRUE(ensureWorkingFolder((dir / "a" / "b").string()));
  EXPECT_TRUE(fs::exists(dir / "a" / "b" / "kept"));

  std::vector<std::string> messages;
  HostMessageSinks sinks;
  sinks.broadcastCoreMessage = [&messages](const std::string& text) { messages.push_back(text); };
  // The sink holds a reference to the local messages, so it must be replaced before this test
  // returns.
  HostMessageSinks previous = installHostMessageSinks(std::move(sinks));
  // An empty path fails without a message, unlike the two cases below.
  EXPECT_FALSE(ensureWorkingFolder(""));
  EXPECT_TRUE(messages.empty());
  // "kept" is a regular file, so no folder can be made beneath it.
  const std::string blocked = (dir / "a" / "b" / "kept" / "c").string();
  EXPECT_FALSE(ensureWorkingFolder(blocked));
  EXPECT_FALSE(ensureWorkingFolder((dir / "a" / "b" / "kept").string()));
  // Put back before the ASSERT, which would leave the test at once on failure.
  installHostMessageSinks(std::move(previous));
  ASSERT_EQ(messages.size(), 2u);
  // A result of 0 from rfind starting at 0 means that the message begins with this text; the
  // reason in brackets is left open.
  EXPECT_EQ(messages[0].rfind("The folder " + blocked + " cannot be created (", 0), 0u) << messages[0];
  EXPECT_EQ(readFile(dir / "a" / "b" / "kept"), "x");
  fs::remove_all(dir);
}

}  // namespace
