/*
 * Answers with a single stat call, which follows symbolic links, and builds the result in a local
 * that is copied out only on success.
 */
#include "platform/file_status.h"

#include <sys/stat.h>

bool FileStatus::get(const std::string& path, FileStatus& status) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  FileStatus found;
  found.isDirectory = S_ISDIR(info.st_mode);
  found.size = found.isDirectory ? 0 : static_cast<std::uint64_t>(info.st_size);
  found.modificationTime = static_cast<std::int64_t>(info.st_mtime);
  found.readOnly = (info.st_mode & S_IWUSR) == 0;
  status = found;
  return true;
}
