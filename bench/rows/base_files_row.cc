// Rows "base load" and "base save": a generated base of 10,000 items read by
// the bases manager and saved by it (a backup, a write beside, a flush
// and a rename), against reading and writing as many bytes plainly.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "generated_base.h"
#include "instruments/instrument.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/swar_manager.h"
#include "model/strokes_manager.h"
#include "plain_file.h"
#include "row.h"
#include "settings/preferences.h"

namespace {

constexpr std::size_t kItems = 10000;
constexpr int kRuns = 7;

// The managers a load needs, fresh for each load.
struct LoadedBase {
  TWSwarManager notes;
  TWStrokesManager strokes{&notes};
  TWComponentsMgr bases;
  explicit LoadedBase(const TWPreferences& settings) : bases(settings, notes, strokes) {}
};

}  // namespace

// Arguments, for profiling a smaller run: the number of items, the runs.
int main(int argc, char** argv) {
  using namespace vela_bench;
  const std::size_t wanted = argc > 1 ? std::stoul(argv[1]) : kItems;
  const int runs = argc > 2 ? std::stoi(argv[2]) : kRuns;
  char folderTemplate[] = "/tmp/vela-bench-base-XXXXXX";
  check(::mkdtemp(folderTemplate) != nullptr, "cannot make a temporary folder");
  const std::string folder = folderTemplate;
  const std::string path = folder + "/Generated.vnb";
  const std::string plainPath = folder + "/plain.bin";
  const std::size_t items = writeGeneratedBase(path, wanted);
  check(items == wanted, "the generated base has " + std::to_string(items) + " items");
  const std::string bytes = readPlain(path);

  TWPreferences settings;
  settings.setDirectories(folder);
  std::vector<std::unique_ptr<LoadedBase>> loaded;
  std::size_t itemsRead = 0;
  const Pair load = timePair(
      runs,
      [&] {
        auto base = std::make_unique<LoadedBase>(settings);
        TWInstrument* instrument = base->bases.loadBase(path);
        check(instrument != nullptr && instrument->library() != nullptr, "the base does not load");
        itemsRead = instrument->library()->ownedItems().size();
        check(itemsRead == items, "the loaded base has " + std::to_string(itemsRead) + " items");
        loaded.push_back(std::move(base));  // destroyed after the timing
      },
      [&] { check(readPlain(path).size() == bytes.size(), "the plain read is short"); });
  printRow("base load", 3, "load", load.ours, "read", load.peer,
           std::to_string(itemsRead) + " items, " + std::to_string(bytes.size()) + " bytes");
  loaded.resize(1);

  TWComponentsFile* file = loaded.front()->bases.findFile(path);
  check(file != nullptr, "the loaded file is not known");
  const Pair save = timePair(
      runs,
      [&] {
        check(loaded.front()->bases.saveFile(*file), "the base does not save");
      },
      [&] { writePlain(plainPath, bytes.data(), bytes.size()); });
  // What was saved is the whole base again.
  const std::string saved = readPlain(path);
  {
    LoadedBase again(settings);
    std::istringstream savedBytes(saved);
    again.bases.loadBaseFrom(savedBytes, folder + "/Again.vnb");
    TWComponentsFile* reread = again.bases.findFile(folder + "/Again.vnb");
    check(reread != nullptr && reread->library() != nullptr && reread->library()->ownedItems().size() == items,
          "the saved base does not read back whole");
  }
  // How much of a save is the encoding alone, into memory: the rest is the
  // backup, the flushes to disk and the rename.
  std::vector<double> encodings;
  for (int i = 0; i < runs; ++i)
    encodings.push_back(secondsOf([&] {
      std::ostringstream encoded;
      writeComponentsFile(*file, encoded);
      check(encoded.str().size() == saved.size(), "the encoding differs from the file saved");
    }));
  char encoding[64];
  std::snprintf(encoding, sizeof encoding, ", encoding alone %.1f ms", median(encodings) * 1000);
  printRow("base save", 3, "save", save.ours, "write", save.peer,
           std::to_string(items) + " items, " + std::to_string(saved.size()) + " bytes, read back whole" + encoding);

  loaded.clear();
  std::filesystem::remove_all(folder);
  return 0;
}
