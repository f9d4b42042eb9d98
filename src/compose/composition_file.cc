#include "compose/composition_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/host_messages.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/swar_manager.h"
#include "library/symbol_manager.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"
#include "platform/native_path.h"
#include "platform/rw_stream.h"
#include "platform/safe_file.h"

namespace {

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Strings a stream handed out twice are settled once the stream is done.
void settleReadStrings(TWComposition& composition) {
  for (std::size_t i = 0; i < composition.trackCount(); ++i) {
    TWInstrument* instrument = composition.track(static_cast<std::int64_t>(i))->instrument();
    if (instrument == nullptr || !composition.track(static_cast<std::int64_t>(i))->ownsInstrument()) continue;
    for (std::size_t k = 0; k < instrument->libraryCount(); ++k)
      instrument->libraryAt(k)->symbols().releaseReadDuplicates();
  }
}

}  // namespace

bool isPracticePartPath(const std::string& path) { return upper(path).find(".VNP") != std::string::npos; }

std::string compositionUpgradeMessage() {
  return std::string(
             "This composition file has been created with a new version of VelaNudra. Please upgrade your "
             "software by downloading and installing the latest patch from ") +
         TWComponentsMgr::kWebSite + ".";
}

TWCompositionReadResult readComposition(std::istream& bytes, const TWCompositionServices& services) {
  TWCompositionReadResult result;
  // The file must open with a new object of the composition's class. Any
  // other object is refused before it is built: objects that managers adopt
  // while they are read (legacy strokes, and cells holding them) must never
  // be read only to be thrown away.
  char head[3] = {};
  bytes.read(head, sizeof head);
  const unsigned char expected[3] = {1, TWComposition::kClassId & 0xFF, TWComposition::kClassId >> 8};
  if (bytes.gcount() != 3 || std::memcmp(head, expected, 3) != 0) {
    result.error = "not a composition file";
    return result;
  }
  std::string rest((std::istreambuf_iterator<char>(bytes)), std::istreambuf_iterator<char>());
  std::istringstream source(std::string(head, 3) + rest);
  const std::size_t strokesBefore = services.strokes != nullptr ? services.strokes->ownedCount() : 0;
  try {
    RWpistream in(source);
    TWCompositionServices shared = services;
    in.services().set<TWCompositionServices>(&shared);
    if (services.notes != nullptr) in.services().set<TWSwarManager>(services.notes);
    if (services.strokes != nullptr) in.services().set<TWStrokesManager>(services.strokes);
    std::unique_ptr<TWComposition> read(in.restoreTyped<TWComposition>());
    if (read == nullptr) throw RWCorruptStreamError("no composition in the file");
    result.version = read->fileVersion();
    if (read->fromNewerVersion()) {
      result.newerVersion = true;
      result.error = "newer version " + read->fileVersion().str();
      BroadcastCoreMessage(compositionUpgradeMessage());
      return result;
    }
    settleReadStrings(*read);
    result.composition = std::move(read);
  } catch (const std::exception& error) {
    // Whatever was read died with the stream's objects; what the shared
    // managers adopted for them goes too.
    if (services.notes != nullptr) services.notes->resetStrays();
    if (services.strokes != nullptr && strokesBefore == 0) services.strokes->clear();
    result.composition.reset();
    result.error = error.what();
  }
  return result;
}

TWCompositionReadResult readCompositionFile(const std::string& path, const TWCompositionServices& services) {
  const std::string native = nativePath(path);
  std::error_code failed;
  if (native.empty() || !std::filesystem::is_regular_file(native, failed)) {
    TWCompositionReadResult missing;
    missing.error = "no file " + path;
    return missing;
  }
  std::ifstream bytes(native, std::ios::binary);
  if (!bytes) {
    TWCompositionReadResult unopened;
    unopened.error = "cannot open " + path;
    return unopened;
  }
  TWCompositionReadResult result = readComposition(bytes, services);
  if (result.composition != nullptr) {
    result.composition->setPath(path);
    result.composition->setPracticePart(isPracticePartPath(path));
  } else if (!result.newerVersion) {
    result.error = path + ": " + result.error;
  }
  return result;
}

std::string compositionBytes(const TWComposition& composition) {
  std::ostringstream bytes;
  RWpostream out(bytes);
  out << static_cast<const RWCollectable*>(&composition);
  return bytes.str();
}

std::string compositionBackupName(const std::string& backupDirectory, const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  name += ".~nc";
  if (!isPlainFileName(name)) return "";
  return joinPath(nativePath(backupDirectory), name);
}

bool writeCompositionFile(TWComposition& composition, const std::string& path, const std::string& backupDirectory,
                          std::string* error) {
  const std::string target = nativePath(path);
  if (target.empty()) {
    if (error != nullptr) *error = "a composition file without a name";
    return false;
  }
  // Written to memory first: a composition that cannot be written leaves
  // both the file and its backup as they were.
  std::string bytes;
  try {
    bytes = compositionBytes(composition);
  } catch (const std::exception& failure) {
    if (error != nullptr) *error = failure.what();
    return false;
  }
  // Practice parts keep no backup; the backup of a composition is committed
  // with the file, and a save that cannot make it changes neither.
  std::string backup;
  if (!isPracticePartPath(path) && !backupDirectory.empty()) backup = compositionBackupName(backupDirectory, path);
  if (!replaceFileWithBytes(target, bytes, error, backup)) return false;
  composition.setPath(path);
  composition.setDirty(false);
  return true;
}
