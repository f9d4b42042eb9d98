// What the core asks of a file without opening it: whether it exists, its
// size, when it was last changed, whether it is a directory and whether it
// is marked read-only.
#pragma once

#include <cstdint>
#include <string>

struct FileStatus {
  std::uint64_t size = 0;  // bytes; 0 for a directory
  // Last modification, in seconds since 1970-01-01 UTC.
  std::int64_t modificationTime = 0;
  bool isDirectory = false;
  // The owner may not write it (the file's own mark, not the caller's rights,
  // so that the answer is the same for every user).
  bool readOnly = false;

  // Fills `status` for the native path `path`; false (status untouched) when
  // it does not exist or cannot be examined.
  static bool get(const std::string& path, FileStatus& status);
};
