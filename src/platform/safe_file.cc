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
#include <memory>
#include <streambuf>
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

bool writeAll(int fd, const char* next, std::size_t left, FileCalls& calls) {
  while (left > 0) {
    ssize_t written = calls.write(fd, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// A file written beside the one it is to replace. Until it is kept (renamed
// into place), going out of scope closes and removes it, also when a writer
// throws through the save.
class Temporary {
 public:
  explicit Temporary(FileCalls& calls) : calls_(calls) {}
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() { discard(); }

  const std::string& path() const { return path_; }
  void name(std::string path) { path_ = std::move(path); }
  // Renamed into place: no longer ours to remove.
  void keep() { path_.clear(); }
  void discard() {
    const int code = errno;
    if (fd >= 0) calls_.close(fd);
    fd = -1;
    if (!path_.empty()) calls_.unlink(path_.c_str());
    path_.clear();
    errno = code;
  }

  int fd = -1;  // open while it is written

 private:
  FileCalls& calls_;
  std::string path_;
};

// Fills a temporary file through its descriptor: true, or false with a
// reason recorded in `error` and errno set where a call failed.
using Fill = std::function<bool(int fd, const std::string& temporary, SaveError& error)>;

// Writes a new temporary file beside `path` through `fill`, with the mode
// and owner of `like` when given, flushed to disk and closed. On failure
// nothing is left behind, unless its removal fails too (the next save then
// removes it).
bool writeTemporary(const std::string& path, const Fill& fill, const struct stat* like, Temporary& temporary,
                    SaveError& error, FileCalls& calls) {
  const std::string name = path + ownSuffix("tmp");
  temporary.fd = calls.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (temporary.fd < 0) return error.fail("cannot create " + name);
  temporary.name(name);
  if (like != nullptr) {
    // Whether the owner can be kept depends on the process's rights; the
    // permission bits must be kept, or a private file would become readable.
    if (like->st_uid != ::geteuid() || like->st_gid != ::getegid()) {
      [[maybe_unused]] int kept = ::fchown(temporary.fd, like->st_uid, like->st_gid);
    }
    if (calls.fchmod(temporary.fd, like->st_mode & 07777) != 0) {
      error.fail("cannot set the permissions of " + name);
      temporary.discard();
      return false;
    }
  }
  if (!fill(temporary.fd, name, error)) {
    temporary.discard();
    return false;
  }
  if (calls.fsync(temporary.fd) != 0) {
    error.fail("cannot flush " + name + " to disk");
    temporary.discard();
    return false;
  }
  const int fd = temporary.fd;
  temporary.fd = -1;
  if (calls.close(fd) != 0) {
    error.fail("cannot close " + name);
    temporary.discard();
    return false;
  }
  return true;
}

Fill bytesFill(const std::string& bytes, FileCalls& calls) {
  return [&bytes, &calls](int fd, const std::string& temporary, SaveError& error) {
    return writeAll(fd, bytes.data(), bytes.size(), calls) || error.fail("cannot write " + temporary);
  };
}

// An output buffer over a file descriptor, written through FileCalls a
// buffer at a time. A failed write is final: every later write fails too,
// which sets badbit on the stream.
class DescriptorBuffer : public std::streambuf {
 public:
  static constexpr std::size_t kSize = 64 * 1024;

  DescriptorBuffer(int fd, FileCalls& calls)
      : fd_(fd), calls_(calls), buffer_(std::make_unique_for_overwrite<char[]>(kSize)) {
    setp(buffer_.get(), buffer_.get() + kSize);
  }

  bool failed() const { return failed_; }
  int failure() const { return code_; }  // the errno of the failed write

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    if (failed_ || count <= 0) return 0;
    const auto size = static_cast<std::size_t>(count);
    if (size <= room()) {
      put(bytes, size);
      return count;
    }
    if (!drain()) return 0;
    if (size < kSize) {
      put(bytes, size);
      return count;
    }
    // Large enough to go straight to the file.
    if (writeAll(fd_, bytes, size, calls_)) {
      wrote(size);
      return count;
    }
    fail();
    return 0;
  }

  int sync() override { return drain() ? 0 : -1; }

 private:
  std::size_t room() const { return static_cast<std::size_t>(epptr() - pptr()); }
  void put(const char* bytes, std::size_t size) {
    std::memcpy(pptr(), bytes, size);
    pbump(static_cast<int>(size));
  }
  // Writes what the buffer holds and empties it.
  bool drain() {
    if (failed_) return false;
    const auto held = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.get(), buffer_.get() + kSize);
    if (held == 0) return true;
    if (!writeAll(fd_, buffer_.get(), held, calls_)) {
      fail();
      return false;
    }
    wrote(held);
    return true;
  }
  // The disk starts on what was written while the rest is still being
  // made, so that the flush at the end waits for little more than the last
  // part: every kWriteBack bytes, writing back begins without waiting for
  // it. Only a hint (the flush is what makes the file safe): whether it
  // works changes nothing else, so it is no step of the file calls.
  void wrote(std::size_t count) {
    written_ += count;
    if (written_ - writingBack_ < kWriteBack) return;
    [[maybe_unused]] const int ignored = ::sync_file_range(fd_, static_cast<off_t>(writingBack_),
                                                           static_cast<off_t>(written_ - writingBack_),
                                                           SYNC_FILE_RANGE_WRITE);
    writingBack_ = written_;
  }
  static constexpr std::size_t kWriteBack = 512 * 1024;
  void fail() {
    failed_ = true;
    code_ = errno;
    setp(nullptr, nullptr);  // every later write reaches overflow or xsputn, and fails
  }

  int fd_;
  FileCalls& calls_;
  std::unique_ptr<char[]> buffer_;
  bool failed_ = false;
  int code_ = 0;
  std::size_t written_ = 0;      // bytes written to the file
  std::size_t writingBack_ = 0;  // of which the disk was told to write back
};

// Runs `write` on a stream into the temporary file. A writer that throws
// or leaves the stream failed fails the save.
Fill streamFill(const std::string& target, const std::function<void(std::ostream&)>& write, FileCalls& calls) {
  return [&target, &write, &calls](int fd, const std::string& temporary, SaveError& error) {
    DescriptorBuffer buffer(fd, calls);
    std::ostream out(&buffer);
    std::string thrown;
    try {
      write(out);
      if (out) out.flush();
    } catch (const std::exception& e) {
      thrown = e.what();
    }
    if (buffer.failed()) {
      errno = buffer.failure();
      return error.fail("cannot write " + temporary);
    }
    if (!thrown.empty()) return error.failPlain("cannot write " + target + ": " + thrown);
    if (!out) return error.failPlain("cannot write " + target);
    return true;
  };
}

// Makes `temporary`, beside `backupPath`, a second name of the file `path`
// as `old` describes it, its data flushed to disk: a backup without copying
// a byte, which survives as it is once the file is replaced by a rename.
// False, with nothing left behind, where the file system has no such links
// (or refuses one: another device, no rights) or the file has other names
// through which it might later be changed in place.
bool linkBackup(const std::string& path, const struct stat& old, const std::string& backupPath,
                Temporary& temporary, FileCalls& calls) {
  if (old.st_nlink != 1) return false;
  const int saved = errno;
  int fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    errno = saved;
    return false;
  }
  struct stat info;
  bool linked = calls.fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == old.st_dev &&
                info.st_ino == old.st_ino && info.st_nlink == 1 && calls.fsync(fd) == 0;
  const std::string name = backupPath + ownSuffix("tmp");
  if (linked) linked = calls.link(path.c_str(), name.c_str()) == 0;
  if (linked) temporary.name(name);
  if (calls.close(fd) != 0 && linked) {
    temporary.discard();
    linked = false;
  }
  errno = saved;
  return linked;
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

bool save(const std::string& target, const Fill& fill, const std::string& backup, SaveError& error) {
  FileCalls& calls = FileCalls::current();
  std::string path;
  if (!resolveLinks(target, path, error)) return false;
  removeStaleFiles(path, calls);
  struct stat old;
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return error.failPlain(target + " is not a regular file");

  std::string backupPath;
  bool backingUp = exists && !backup.empty();
  if (backingUp) {
    if (!resolveLinks(backup, backupPath, error)) return false;
    backingUp = !sameFile(backupPath, path);
  }
  Temporary backupTemporary(calls);
  if (backingUp) {
    removeStaleFiles(backupPath, calls);
    struct stat info;
    if (::stat(backupPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      return error.failPlain("the backup " + backupPath + " is not a regular file");
    if (!makeDirectoryOf(backupPath, error)) return false;
    if (!linkBackup(path, old, backupPath, backupTemporary, calls)) {
      std::string copy;
      struct stat source;
      if (!readWhole(path, copy, source, error, calls) ||
          !writeTemporary(backupPath, bytesFill(copy, calls), &source, backupTemporary, error, calls))
        return false;
    }
  }
  Temporary temporary(calls);
  if (!writeTemporary(path, fill, exists ? &old : nullptr, temporary, error, calls)) return false;

  // Both are complete on disk; the renames commit them. The old backup is
  // set aside rather than overwritten, so that it can be put back when the
  // file itself cannot be replaced.
  std::string oldBackup;
  if (backingUp) {
    struct stat had;
    if (::lstat(backupPath.c_str(), &had) == 0) {
      oldBackup = backupPath + ownSuffix("old");
      if (calls.rename(backupPath.c_str(), oldBackup.c_str()) != 0)
        return error.fail("cannot set aside " + backupPath);
    }
    if (calls.rename(backupTemporary.path().c_str(), backupPath.c_str()) != 0) {
      error.fail("cannot replace " + backupPath);
      const int code = errno;
      if (!oldBackup.empty()) calls.rename(oldBackup.c_str(), backupPath.c_str());
      errno = code;
      return false;
    }
    backupTemporary.keep();
  }
  if (calls.rename(temporary.path().c_str(), path.c_str()) != 0) {
    error.fail("cannot replace " + target);
    const int code = errno;
    temporary.discard();
    if (backingUp) {
      if (!oldBackup.empty()) calls.rename(oldBackup.c_str(), backupPath.c_str());
      else calls.unlink(backupPath.c_str());
    }
    errno = code;
    return false;
  }
  temporary.keep();
  if (!oldBackup.empty()) calls.unlink(oldBackup.c_str());  // a leftover goes with the next save
  return true;
}

}  // namespace

bool replaceFileSafely(const std::string& target, const std::function<void(std::ostream&)>& write,
                       std::string* error, const std::string& backup) {
  SaveError failure(error);
  return save(target, streamFill(target, write, FileCalls::current()), backup, failure);
}

bool replaceFileWithBytes(const std::string& target, const std::string& bytes, std::string* error,
                          const std::string& backup) {
  SaveError failure(error);
  return save(target, bytesFill(bytes, FileCalls::current()), backup, failure);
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
  Temporary temporary(calls);
  if (!readWhole(from, bytes, source, failure, calls) ||
      !writeTemporary(path, bytesFill(bytes, calls), &source, temporary, failure, calls))
    return false;
  if (calls.rename(temporary.path().c_str(), path.c_str()) != 0) return failure.fail("cannot replace " + to);
  temporary.keep();
  return true;
}
