// Rows "note latency" and "latency max": how late the note reports of one
// play of the bundled Teentaal reach the Java callback, from the audio
// period that rendered each note, in audio periods (the null sink's ten
// milliseconds): the median and the worst over the whole play. Measured in a
// JVM by bench/java/latency/BenchNoteLatency.java, which writes its figures
// to a file this row checks.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jvm_folder.h"
#include "platform/process.h"
#include "row.h"

namespace {

constexpr double kPeriodSeconds = 0.01;
// Every note of a pass of Teentaal lights its bol.
constexpr int kTeentaalNotes = 28;

}  // namespace

int main() {
  using namespace vela_bench;
  check(::setenv("VELA_AUDIO_DRIVER", "null", 1) == 0, "cannot choose the null sink");
  const std::string folder = makeJvmFolder("latency");
  const std::string results = folder + "/latency.txt";
  std::ifstream in = runJavaRow(folder, VELA_LATENCY_JAR ":" VELA_HOST_JAR, "BenchNoteLatency", results);
  int notes = 0;
  int reports = 0;
  double median = 0;
  double worst = 0;
  check(static_cast<bool>(in >> notes >> reports >> median >> worst), "BenchNoteLatency wrote no figures");
  check(notes == kTeentaalNotes, std::to_string(notes) + " notes in the file played");
  check(reports == notes, std::to_string(reports) + " reports for " + std::to_string(notes) + " notes");
  const std::string work = std::to_string(reports) + " reports of " + std::to_string(notes) + " notes";
  printRow("note latency", 0, "median", median, "period", kPeriodSeconds, work);
  printRow("latency max", 0, "max", worst, "period", kPeriodSeconds, work);
  std::filesystem::remove_all(folder);
  return 0;
}
