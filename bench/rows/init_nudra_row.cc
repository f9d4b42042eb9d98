// Row "InitNudra": a JVM that loads the core and starts it with the bundled
// bases (then shuts it down), against a JVM that runs an empty main. Both
// are whole processes, started alternately from a working folder holding
// the bundled bases and sound banks.
#include <filesystem>
#include <string>
#include <vector>

#include "jvm_folder.h"
#include "platform/process.h"
#include "row.h"

namespace {

constexpr int kRuns = 5;
// Tabla, Tanpura and Harmonium.
constexpr int kBundledBases = 3;

}  // namespace

int main() {
  using namespace vela_bench;
  const std::string folder = makeJvmFolder("jvm");
  const std::string classPath = VELA_BENCH_JAR ":" VELA_HOST_JAR;
  const std::vector<std::string> start = {"-Djava.library.path=" VELA_LIBRARY_DIR, "-cp", classPath, "BenchInitNudra"};
  const std::vector<std::string> empty = {"-cp", classPath, "BenchEmptyMain"};
  int bases = -1;
  int emptyStatus = -1;
  const Pair jvm = timePair(
      kRuns, [&] { bases = startProcess(VELA_JAVA, start, folder); },
      [&] { emptyStatus = startProcess(VELA_JAVA, empty, folder); });
  check(bases == kBundledBases, "InitNudra loaded " + std::to_string(bases) + " bases (exit status)");
  check(emptyStatus == 0, "the empty main failed");
  printRow("InitNudra", 0, "JVM+InitNudra", jvm.ours, "JVM alone", jvm.peer,
           std::to_string(bases) + " bundled bases loaded");
  std::filesystem::remove_all(folder);
  return 0;
}
