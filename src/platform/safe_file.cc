/*
 * Turns a save into a series of prepared files and a few final renames. All three public functions
 * hold the new contents in memory before a temporary file is created; the two replace functions
 * pass them to saveBytes(), while copyFileSafely() runs a shorter sequence without a backup. The
 * order matters: links are resolved and stale files cleared first, temporaries are written and
 * flushed next, and the renames that commit come last. Failures travel as errno plus a message in
 * SaveError, so cleanup code saves errno or records the message before it makes further calls.
 */
#include "platform/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/file_calls.h"

namespace {

// Links followed before a path is taken for a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;

// Carries the caller's optional error string through the helpers; with a null pointer the reason
// is dropped and the result is still false.
class SaveError {
 public:
  explicit SaveError(std::string* error) : error_(error) {}
  // Records `what` and the current errno; always false, to be returned.
  bool fail(const std::string& what) {
    // Read before the message is built, which could change errno. Zero means there is no system
    // reason, and the text then stands alone.
    const int code = errno;
    if (error_ != nullptr) *error_ = code != 0 ? what + ": " + std::strerror(code) : what;
    return false;
  }
  // For failures the code detects itself: clearing errno keeps the reason of some earlier call out
  // of the message.
  bool failPlain(const std::string& what) {
    errno = 0;
    return fail(what);
  }

 private:
  std::string* error_;
};

// "a/b" gives "a", "/b" gives "/" rather than an empty string, and a bare "b" gives ".", so the
// result can be opened as a directory.
std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// For process 42 and kind "tmp" this gives ".tmp-42". removeStaleFiles() takes the same form
// apart, so both must change together; it counts on kinds of three letters.
std::string ownSuffix(const char* kind) { return std::string(".") + kind + "-" + std::to_string(::getpid()); }

// The file `path` names once every symbolic link on its last component is
// followed; it need not exist yet.
bool resolveLinks(const std::string& path, std::string& resolved, SaveError& error) {
  std::string current = path;
  // Runs 41 times at most: a chain of 40 links still resolves, because the last round finds the
  // plain file, while a 41st link ends in ELOOP.
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      resolved = current;
      return true;
    }
    std::vector<char> buffer(PATH_MAX);
    ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
    if (length < 0 || static_cast<std::size_t>(length) >= buffer.size())
      return error.fail("cannot follow the link " + current);
    std::string target(buffer.data(), static_cast<std::size_t>(length));
    if (target.empty()) return error.failPlain("an empty link " + current);
    // A relative target counts from the link's own directory, not from the working directory:
    // "data/a" pointing to "b" becomes "data/b". A link without a slash is already in the working
    // directory, so its target is used as it is.
    if (target[0] != '/' && current.find('/') != std::string::npos) target = directoryOf(current) + "/" + target;
    current = target;
  }
  errno = ELOOP;
  return error.fail("cannot follow the link " + path);
}

bool processGone(long pid) {
  if (pid == ::getpid()) return true;  // no save of this file is running in this process now
  if (pid <= 0 || pid > INT_MAX) return true;
  // Signal 0 sends nothing and only asks whether the process exists. Being refused permission also
  // means that it exists, so ESRCH alone counts as gone. The range check above matters because
  // zero and negative ids address process groups.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes what saves of `path` that were killed or failed left beside it.
// A save that is running in another process keeps its files.
void removeStaleFiles(const std::string& path, FileCalls& calls) {
  const int saved = errno;
  const std::string directory = directoryOf(path);
  const std::string name = nameOf(path);
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) {
    errno = saved;
    return;
  }
  // Collected first and handled after closedir(), so that the directory does not change while it
  // is being listed.
  std::vector<std::pair<std::string, bool>> stale;  // entry, whether an old backup
  while (dirent* entry = ::readdir(listing)) {
    const std::string found = entry->d_name;
    // The five characters are ".tmp-" or ".old-", and at least one digit must follow. For "a.vnb"
    // the shortest match is "a.vnb.tmp-7", 11 characters against a bound of 10.
    if (found.size() <= name.size() + 5 || found.compare(0, name.size(), name) != 0) continue;
    const std::string kind = found.substr(name.size(), 5);
    if (kind != ".tmp-" && kind != ".old-") continue;
    const std::string digits = found.substr(name.size() + 5);
    // Ten digits are enough for INT_MAX (2147483647). Names with anything but digits here are not
    // in the form ownSuffix() makes and are left alone.
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    if (processGone(std::stol(digits))) stale.emplace_back(directory + "/" + found, kind == ".old-");
  }
  ::closedir(listing);
  for (const auto& [file, oldBackup] : stale) {
    struct stat info;
    // Checked anew for each entry: once one old backup has been renamed into place the path exists
    // again, and further old backups are deleted.
    if (oldBackup && ::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
      // The save was killed between setting the old backup aside and
      // putting the new one in its place.
      calls.rename(file.c_str(), path.c_str());
    } else {
      calls.unlink(file.c_str());
    }
  }
  errno = saved;
}

// Reads the regular file `path` to its end: every byte its size promises,
// or false.
bool readWhole(const std::string& path, std::string& bytes, struct stat& info, SaveError& error, FileCalls& calls) {
  int fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return error.fail("cannot read " + path);
  bool read = false;
  std::string failure = "cannot read " + path;
  // Taken from the open descriptor, so the size and mode handed back in `info` belong to the very
  // file being read, even if its name is reused meanwhile.
  if (calls.fstat(fd, &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      errno = 0;
      failure = path + " is not a regular file";
    } else {
      bytes.clear();
      std::vector<char> buffer(64 * 1024);
      for (;;) {
        ssize_t got = calls.read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        if (got == 0) {
          read = true;
          break;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(got));
      }
      // The count must match the size exactly. A read that ends after 10 of 12 bytes is refused,
      // so a partial copy cannot replace a good backup.
      if (read && bytes.size() != static_cast<std::uint64_t>(info.st_size)) {
        read = false;
        errno = 0;
        failure = path + " ended before its size (" + std::to_string(bytes.size()) + " of " +
                  std::to_string(info.st_size) + " bytes)";
      }
    }
  }
  // close() may change errno, so the reason of an earlier failure is kept aside and put back
  // before it is reported.
  const int code = errno;
  const bool closed = calls.close(fd) == 0;
  if (!read) {
    errno = code;
    return error.fail(failure);
  }
  if (!closed) return error.fail("cannot read " + path);
  return true;
}

// write() may take only part of the data: of 100 bytes it may accept 60, and the loop goes on with
// the remaining 40. Empty contents need no call and succeed.
bool writeAll(int fd, const std::string& bytes, FileCalls& calls) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = calls.write(fd, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes sets no errno, so a reason is supplied; returning also keeps the
      // loop from spinning without progress.
      if (written == 0) errno = ENOSPC;
      return false;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes `bytes` to a new temporary file beside `path`, with the mode and
// owner of `like` when given, flushed to disk and closed. On failure
// nothing is left behind, unless its removal fails too (the next save then
// removes it).
bool writeTemporary(const std::string& path, const std::string& bytes, const struct stat* like,
                    std::string& temporary, SaveError& error, FileCalls& calls) {
  temporary = path + ownSuffix("tmp");
  // O_EXCL refuses a name that exists, symbolic links included, so no other file is overwritten.
  // The mode 0666 is narrowed by the umask and stays in force only when there is no `like`.
  int fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return error.fail("cannot create " + temporary);
  bool written = true;
  std::string failure;
  if (like != nullptr) {
    // Whether the owner can be kept depends on the process's rights; the
    // permission bits must be kept, or a private file would become readable.
    if (like->st_uid != ::geteuid() || like->st_gid != ::getegid()) {
      [[maybe_unused]] int kept = ::fchown(fd, like->st_uid, like->st_gid);
    }
    // Comes after fchown(), because changing the owner can clear the set-user-ID and set-group-ID
    // bits.
    if (calls.fchmod(fd, like->st_mode & 07777) != 0) {
      written = false;
      failure = "cannot set the permissions of " + temporary;
    }
  }
  if (written && !writeAll(fd, bytes, calls)) {
    written = false;
    failure = "cannot write " + temporary;
  }
  // Must precede the rename in the caller; otherwise a power loss could leave the final name on
  // contents that never reached the disk.
  if (written && calls.fsync(fd) != 0) {
    written = false;
    failure = "cannot flush " + temporary + " to disk";
  }
  // Keeps the first failure's reason across close() and unlink(); a failing close() replaces it
  // only when everything before had succeeded.
  int code = errno;
  if (calls.close(fd) != 0 && written) {
    written = false;
    failure = "cannot close " + temporary;
    code = errno;
  }
  if (written) return true;
  calls.unlink(temporary.c_str());
  errno = code;
  return error.fail(failure);
}

// Compares device and inode as well as the text, so two spellings or hard links of one file are
// recognised. If either path cannot be examined, they count as different.
bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool makeDirectoryOf(const std::string& path, SaveError& error) {
  std::error_code failed;
  const std::string directory = directoryOf(path);
  if (std::filesystem::is_directory(directory, failed)) return true;
  std::filesystem::create_directories(directory, failed);
  if (!failed) return true;
  errno = failed.value();
  return error.fail("cannot make the directory " + directory);
}

bool saveBytes(const std::string& target, const std::string& bytes, const std::string& backup, SaveError& error) {
  FileCalls& calls = FileCalls::current();
  std::string path;
  if (!resolveLinks(target, path, error)) return false;
  // Must run before the temporaries are made: a leftover bearing this process's own id would make
  // the O_EXCL open fail.
  removeStaleFiles(path, calls);
  struct stat old;
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return error.failPlain(target + " is not a regular file");

  std::string backupPath;
  bool backingUp = exists && !backup.empty();
  if (backingUp) {
    if (!resolveLinks(backup, backupPath, error)) return false;
    // A backup path that names the file itself is ignored, and the save goes on without a backup.
    backingUp = !sameFile(backupPath, path);
  }
  std::string backupTemporary;
  if (backingUp) {
    removeStaleFiles(backupPath, calls);
    struct stat info;
    if (::stat(backupPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      return error.failPlain("the backup " + backupPath + " is not a regular file");
    std::string copy;
    struct stat source;
    // The order counts: nothing is created until the old file has been read in full, and the
    // directory must exist before the temporary file is placed in it. `source` gives the backup
    // the mode of the file it copies.
    if (!readWhole(path, copy, source, error, calls) || !makeDirectoryOf(backupPath, error) ||
        !writeTemporary(backupPath, copy, &source, backupTemporary, error, calls))
      return false;
  }
  std::string temporary;
  if (!writeTemporary(path, bytes, exists ? &old : nullptr, temporary, error, calls)) {
    if (backingUp) calls.unlink(backupTemporary.c_str());
    return false;
  }

  // Both are complete on disk; the renames commit them. The old backup is
  // set aside rather than overwritten, so that it can be put back when the
  // file itself cannot be replaced.
  auto giveUp = [&](const std::string& what) {
    error.fail(what);
    const int code = errno;
    calls.unlink(temporary.c_str());
    if (backingUp) calls.unlink(backupTemporary.c_str());
    errno = code;
    return false;
  };
  // Empty means there was no earlier backup to restore. With process 42, "s.bak" becomes
  // "s.bak.old-42", "s.bak.tmp-42" becomes "s.bak", "s.dat.tmp-42" becomes "s.dat", and
  // "s.bak.old-42" is deleted last.
  std::string oldBackup;
  if (backingUp) {
    struct stat had;
    if (::lstat(backupPath.c_str(), &had) == 0) {
      oldBackup = backupPath + ownSuffix("old");
      if (calls.rename(backupPath.c_str(), oldBackup.c_str()) != 0) return giveUp("cannot set aside " + backupPath);
    }
    if (calls.rename(backupTemporary.c_str(), backupPath.c_str()) != 0) {
      giveUp("cannot replace " + backupPath);
      if (!oldBackup.empty()) calls.rename(oldBackup.c_str(), backupPath.c_str());
      return false;
    }
  }
  // The step that commits the save. Until it succeeds the old contents remain under `path`, and
  // the backup can still be returned to its former state.
  if (calls.rename(temporary.c_str(), path.c_str()) != 0) {
    error.fail("cannot replace " + target);
    calls.unlink(temporary.c_str());
    if (backingUp) {
      // Renaming the old backup back also overwrites the new one; where none existed before, the
      // new one is deleted.
      if (!oldBackup.empty()) calls.rename(oldBackup.c_str(), backupPath.c_str());
      else calls.unlink(backupPath.c_str());
    }
    return false;
  }
  if (!oldBackup.empty()) calls.unlink(oldBackup.c_str());  // a leftover goes with the next save
  return true;
}

}  // namespace

bool replaceFileSafely(const std::string& target, const std::function<void(std::ostream&)>& write,
                       std::string* error, const std::string& backup) {
  SaveError failure(error);
  std::string bytes;
  try {
    // The writer fills memory only, so one that throws a std::exception or leaves the stream
    // failed has not touched the disk.
    std::ostringstream out;
    write(out);
    if (!out) return failure.failPlain("cannot write " + target);
    bytes = std::move(out).str();
  } catch (const std::exception& e) {
    return failure.failPlain("cannot write " + target + ": " + e.what());
  }
  return saveBytes(target, bytes, backup, failure);
}

bool replaceFileWithBytes(const std::string& target, const std::string& bytes, std::string* error,
                          const std::string& backup) {
  SaveError failure(error);
  return saveBytes(target, bytes, backup, failure);
}

bool copyFileSafely(const std::string& from, const std::string& to, std::string* error) {
  SaveError failure(error);
  FileCalls& calls = FileCalls::current();
  std::string path;
  if (!resolveLinks(to, path, failure)) return false;
  removeStaleFiles(path, calls);
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return failure.failPlain(to + " is not a regular file");
  std::string bytes;
  struct stat source;
  std::string temporary;
  // The source is read completely and closed before the temporary file is created; its mode, and
  // its owner where allowed, pass to the copy.
  if (!readWhole(from, bytes, source, failure, calls) ||
      !writeTemporary(path, bytes, &source, temporary, failure, calls))
    return false;
  if (calls.rename(temporary.c_str(), path.c_str()) != 0) {
    failure.fail("cannot replace " + to);
    calls.unlink(temporary.c_str());
    return false;
  }
  return true;
}
