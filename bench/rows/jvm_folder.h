// The working folder of the rows that start a JVM: a temporary folder
// holding copies of the bundled bases (Bases/) and sound banks (DLS/), as the
// application's working directory does.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "row.h"

namespace vela_bench {

inline void copyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  for (const auto& entry : std::filesystem::directory_iterator(from))
    std::filesystem::copy_file(entry.path(), to / entry.path().filename());
}

// A new folder under /tmp named after `what`, with the bundled bases and banks.
inline std::string makeJvmFolder(const std::string& what) {
  std::string name = "/tmp/vela-bench-" + what + "-XXXXXX";
  check(::mkdtemp(name.data()) != nullptr, "cannot make a temporary folder");
  copyFolder(VELA_BASES_DIR, name + "/Bases");
  copyFolder(VELA_DLS_DIR, name + "/DLS");
  return name;
}

// Runs the Java program `mainClass` of `classPath` on the core in `folder`;
// it writes its figures to `results`, which comes back open for reading.
// Stops the row when the program fails.
inline std::ifstream runJavaRow(const std::string& folder, const std::string& classPath, const std::string& mainClass,
                                const std::string& results) {
  const std::vector<std::string> arguments = {"-Djava.library.path=" VELA_LIBRARY_DIR, "-cp", classPath, mainClass,
                                              results};
  const int status = startProcess(VELA_JAVA, arguments, folder);
  check(status == 0, mainClass + " exited " + std::to_string(status));
  return std::ifstream(results);
}

}  // namespace vela_bench
