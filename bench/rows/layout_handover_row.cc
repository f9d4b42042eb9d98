// Row "layout handover": the bol view of a sequence of 4,096 cells handed to
// the JVM by RefreshLayouts, against Java building the same objects itself.
// Both are timed in one JVM (bench/java/BenchLayouts.java), which writes its
// medians and the elements each side produced to a file this row checks.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jvm_folder.h"
#include "platform/process.h"
#include "row.h"

namespace {

constexpr int kCells = 4096;

}  // namespace

int main() {
  using namespace vela_bench;
  const std::string folder = makeJvmFolder("layouts");
  const std::string results = folder + "/layouts.txt";
  std::ifstream in = runJavaRow(folder, VELA_BENCH_JAR ":" VELA_HOST_JAR, "BenchLayouts", results);
  double ours = 0;
  double peer = 0;
  int ourElements = 0;
  int peerElements = 0;
  check(static_cast<bool>(in >> ours >> peer >> ourElements >> peerElements), "BenchLayouts wrote no figures");
  check(ourElements == kCells && peerElements == kCells,
        "elements handed over " + std::to_string(ourElements) + ", built " + std::to_string(peerElements));
  printRow("layout handover", 0, "RefreshLayouts", ours, "Java builds", peer,
           std::to_string(ourElements) + " / " + std::to_string(peerElements) + " elements");
  std::filesystem::remove_all(folder);
  return 0;
}
