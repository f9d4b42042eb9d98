// Loading and saving component files.
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/host_messages.h"
#include "library/bases_settings.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/swar_manager.h"
#include "library/symbol_manager.h"
#include "model/fraction.h"
#include "model/rhythmic_item.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"
#include "platform/native_path.h"
#include "platform/rw_stream.h"
#include "platform/safe_file.h"
#include "platform/working_folder.h"

std::string TWComponentsMgr::fileKey(const std::string& path) {
  std::filesystem::path native(nativePath(path));
  std::error_code failed;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(native, failed);
  if (failed) {
    canonical = std::filesystem::absolute(native, failed);
    if (failed) canonical = native;
    canonical = canonical.lexically_normal();
  }
  return canonical.string();
}

void TWComponentsMgr::setServices(RWvistream& in) const {
  in.services().set<TWSwarManager>(&notes_);
  in.services().set<TWStrokesManager>(&strokes_);
}

void TWComponentsMgr::discardFailedRead(std::size_t strokesBefore) {
  // The notes a failed read adopted are referred to by nothing that lives.
  notes_.resetStrays();
  // Legacy strokes the read gave the strokes manager are dropped with it;
  // when the manager already held strokes of a base loaded before, they may
  // be shared with that base and stay.
  if (strokesBefore == 0) strokes_.clear();
}

void TWComponentsMgr::reportUnreadable(const std::string& path, const std::string& reason) {
  lastError_ = "cannot read " + path + ": " + reason;
  BroadcastCoreMessage("The base " + path + " cannot be read (" + reason + "); it was not loaded.");
}

bool TWComponentsMgr::loadAutoLoadBases() {
  for (const std::string& name : settings_.autoLoadFileNames()) loadBase(joinPath(basesDirectory(), name));
  return true;
}

std::string TWComponentsMgr::existingFile(const std::string& path) {
  lastError_.clear();
  std::string native = nativePath(path);
  std::error_code failed;
  if (native.empty() || !std::filesystem::is_regular_file(native, failed)) {
    lastError_ = "no file " + path;
    return std::string();
  }
  return native;
}

bool TWComponentsMgr::openForReading(const std::string& path, const std::string& native, std::ifstream& bytes) {
  bytes.open(native, std::ios::binary);
  if (bytes) return true;
  reportUnreadable(path, "the file cannot be opened");
  return false;
}

TWInstrument* TWComponentsMgr::loadBase(const std::string& path) {
  const std::string native = existingFile(path);
  if (native.empty()) return nullptr;
  if (TWComponentsFile* known = findFile(path)) return known->instrument();
  std::ifstream bytes;
  if (!openForReading(path, native, bytes)) return nullptr;
  return loadBaseFrom(bytes, path);
}

TWInstrument* TWComponentsMgr::loadBaseFrom(std::istream& bytes, const std::string& path) {
  lastError_.clear();
  if (TWComponentsFile* known = findFile(path)) return known->instrument();
  const std::size_t strokesBefore = strokes_.ownedCount();
  std::unique_ptr<TWComponentsFile> file;
  std::unique_ptr<TWInstrument> instrument;
  try {
    RWpistream in(bytes);
    setServices(in);
    file.reset(in.restoreTyped<TWComponentsFile>());
    if (file == nullptr) throw RWCorruptStreamError("no component file in the stream");
    instrument = file->takeReadInstrument();
    // Strings the stream handed out twice are settled once it is done.
    if (!file->fromNewerVersion() && file->library() != nullptr) file->library()->symbols().releaseReadDuplicates();
  } catch (const std::exception& error) {
    // Everything read so far died with the file record.
    instrument.reset();
    file.reset();
    discardFailedRead(strokesBefore);
    reportUnreadable(path, error.what());
    return nullptr;
  }
  if (file->fromNewerVersion()) {
    lastError_ = "newer version " + file->versionRead().str() + " in " + path;
    BroadcastCoreMessage(upgradeMessage());
    return nullptr;
  }

  file->setFileName(RWCString(path));
  TWFactory* library = file->library();
  if (TWInstrument* existing = baseNamed(instrument->name())) {
    // The new file's library joins the loaded base; its items now play the
    // sounds of that base's instrument.
    if (library != nullptr) {
      existing->setLibrary(instrument->releaseLibrary(library));
      for (TWRhythmicItem* item : library->ownedItems()) item->rebind();
    }
    instrument.reset();
    file->setInstrument(existing);
    file->setLibrary(library);
  } else {
    file->setInstrument(enterBase(std::move(instrument)));
    enterOwnAlias(*file->instrument());
  }
  TWInstrument* base = file->instrument();
  enterFile(std::move(file));
  return base;
}

// ---------------------------------------------------------------- saving

std::string TWComponentsMgr::backupFileName(const std::string& fileName) const {
  std::size_t slash = fileName.find_last_of("\\/");
  std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  name += ".~nb";
  if (!isPlainFileName(name)) return "";
  return joinPath(basesDirectory(), name);
}

bool TWComponentsMgr::saveFile(TWComponentsFile& file) {
  lastError_.clear();
  const std::string target = nativePath(file.fileName().view());
  if (target.empty()) {
    lastError_ = "a component file without a name";
    return false;
  }
  // The backup goes to the bases folder, and new bases are made in it.
  ensureWorkingFolder(basesDirectory());
  // The backup is the file as it was (the old file itself where it can be
  // linked, else a copy), committed with the new file; a save that cannot
  // make it changes neither.
  std::string backup = backupFileName(file.fileName().str());
  if (!backup.empty() && fileKey(backup) == fileKey(target)) backup.clear();
  std::error_code failed;
  std::filesystem::path parent = std::filesystem::path(target).parent_path();
  if (!parent.empty() && !std::filesystem::exists(parent, failed)) std::filesystem::create_directories(parent, failed);
  std::string error;
  if (!replaceFileSafely(target, [&file](std::ostream& out) { writeComponentsFile(file, out); }, &error,
                         backup.empty() ? backup : nativePath(backup))) {
    lastError_ = error;
    return false;
  }
  file.setDirty(false);
  return true;
}

bool TWComponentsMgr::saveAll() {
  bool all = true;
  for (const auto& file : files_) all = saveFile(*file) && all;
  return all;
}

bool TWComponentsMgr::anyDirty() const {
  for (const auto& file : files_)
    if (file->dirty()) return true;
  return false;
}
