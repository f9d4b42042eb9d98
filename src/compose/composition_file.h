// Composition and practice files (".vnc", ".vnp"): one object stream holding
// the composition. Reading builds a new composition and hands it over only
// when the whole file was read; writing copies the old file to its backup
// (".~nc", compositions only) and replaces the file safely.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "compose/composition.h"

struct TWCompositionReadResult {
  // Null when the file could not be used.
  std::unique_ptr<TWComposition> composition;
  // The file's tag ("" when none could be read).
  RWCString version;
  // Set when the file comes from a newer version (the host was told).
  bool newerVersion = false;
  // Why the file could not be used; "" on success.
  std::string error;
};

// Whether `path`, in upper case, contains ".VNP".
bool isPracticePartPath(const std::string& path);

// The message the host gets for a file of a newer version.
std::string compositionUpgradeMessage();

// Reads a composition from `bytes` with the services given. A newer tag
// broadcasts compositionUpgradeMessage() to the host and gives no
// composition; damaged bytes give no composition and an error; either way
// everything read is freed. Never throws.
TWCompositionReadResult readComposition(std::istream& bytes, const TWCompositionServices& services);
// The file at `path` (a native or "\"-separated path): as readComposition;
// the composition read gets the path, and the practice-part flag when the
// path names a ".vnp" file.
TWCompositionReadResult readCompositionFile(const std::string& path, const TWCompositionServices& services);

// The bytes of `composition` as a file holds them.
std::string compositionBytes(const TWComposition& composition);

// The backup of the composition file `path`: `backupDirectory`, the file's
// name after its last separator up to its last ".", and ".~nc".
std::string compositionBackupName(const std::string& backupDirectory, const std::string& path);

// Writes `composition` to `path` as it stands. For a composition (not a
// practice-part path) the existing file is kept as its backup in
// `backupDirectory` (when not empty), in the same safe save
// (platform/safe_file.h). True, with the path set and the dirty flag
// cleared, when written; false, the old file, its backup and the flag
// untouched and the reason in `error`, otherwise.
bool writeCompositionFile(TWComposition& composition, const std::string& path, const std::string& backupDirectory,
                          std::string* error = nullptr);
