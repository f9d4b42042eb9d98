// A fresh working directory for one test, holding copies of some of the
// bundled bases in its "Bases" folder, the built sound banks in its "DLS"
// folder (links: they are large and never written) and an empty
// "Compositions" folder; removed again when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

namespace vela_test {

struct BundledBasesDir {
  std::filesystem::path dir;

  BundledBasesDir(const char* tag, std::initializer_list<const char*> bases) {
    namespace fs = std::filesystem;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          (std::string("vela-") + tag + "-" + std::to_string(::getpid()) + "-" + (test ? test->name() : "setup"));
    fs::remove_all(dir);
    fs::create_directories(dir / "Bases");
    fs::create_directories(dir / "Compositions");
    for (const char* name : bases)
      fs::copy_file(fs::path(VELA_BINARY_DIR) / "run" / "Bases" / name, dir / "Bases" / name);
    fs::create_directories(dir / "DLS");
    for (const auto& bank : fs::directory_iterator(fs::path(VELA_BINARY_DIR) / "run" / "DLS"))
      fs::create_symlink(bank.path(), dir / "DLS" / bank.path().filename());
  }
  ~BundledBasesDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  BundledBasesDir(const BundledBasesDir&) = delete;
  BundledBasesDir& operator=(const BundledBasesDir&) = delete;

  // A bundled base's copy, by file name.
  std::string base(const char* name) const { return (dir / "Bases" / name).string(); }
  // Any path inside the directory.
  std::string at(const char* name) const { return (dir / name).string(); }
};

}  // namespace vela_test
