// File and directory operations of the core: copying a file (backups,
// exports), making a directory, the process's current directory, and testing
// for and removing files. All paths are native (see native_path.h); every
// operation reports failure by its result and never throws.
#pragma once

#include <string>

// Copies `from` to `to` with the same permission bits. When `failIfExists`
// is true and `to` exists, nothing is changed and the result is false. The
// bytes go to a temporary file beside `to` that is renamed over it only once
// complete, so a failed copy never leaves a partial `to` behind.
bool copyFile(const std::string& from, const std::string& to, bool failIfExists);

// Makes one directory (its parent must exist). False when it could not be
// made, including when something of that name already exists.
bool createDirectory(const std::string& path);

// The process's current directory; empty if it cannot be determined.
std::string currentDirectory();
// False when `path` is not a directory that can be entered.
bool setCurrentDirectory(const std::string& path);

// True when anything (file or directory) exists at `path`.
bool fileExists(const std::string& path);
// Removes a file (not a directory); false when it could not be removed.
bool removeFile(const std::string& path);
