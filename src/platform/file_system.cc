/*
 * Wraps POSIX calls for copying, creating, finding and removing files, turning each failure into a
 * false or empty result. The copy is the involved part: it opens the source, may reserve the
 * target name, fills a temporary file and renames that over the target. Descriptors close
 * themselves on every early return, while the files created on disk are removed by an explicit
 * cleanup step.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting whether the close succeeded (a late write error).
  bool close() {
    // The member is cleared before the close, so the destructor cannot close the same number again
    // after another thread has been given it.
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool writeAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = ::write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take fewer bytes than asked, so the loop goes on from the first unwritten one.
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool copyBytes(int from, int to) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    if (!writeAll(to, buffer.data(), static_cast<std::size_t>(got))) return false;
  }
}

}  // namespace

bool copyFile(const std::string& from, const std::string& to, bool failIfExists) {
  Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) return false;
  struct stat info;
  // The mode read here is needed again later, for the permission bits of the copy.
  if (::fstat(source.get(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  // Claim the name first, so that a file appearing between the test and the
  // rename cannot be overwritten.
  bool claimed = false;
  if (failIfExists) {
    Descriptor placeholder(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (placeholder.get() < 0) return false;
    claimed = true;
  }
  // Removes what this call created: the temporary file if there is one, and the target only if it
  // was claimed here, so an older target survives a failed copy.
  auto giveUp = [&](const std::string& temporary) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    if (claimed) ::unlink(to.c_str());
    return false;
  };
  std::string temporary = to + ".copy-XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  // The template extends the target's own path, so both lie in one directory and the rename does
  // not have to cross file systems.
  Descriptor target(::mkostemp(name.data(), O_CLOEXEC));
  if (target.get() < 0) return giveUp("");
  temporary = name.data();
  // mkostemp creates the file with mode 0600, hence the fchmod. Syncing and closing come before
  // the rename, so a late write error is still caught while the old target is in place.
  if (!copyBytes(source.get(), target.get()) || ::fchmod(target.get(), info.st_mode & 07777) != 0 ||
      ::fsync(target.get()) != 0 || !target.close())
    return giveUp(temporary);
  if (std::rename(temporary.c_str(), to.c_str()) != 0) return giveUp(temporary);
  return true;
}

bool createDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

std::string currentDirectory() {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only ERANGE, a buffer too small, is worth another try. The size doubles from 256 bytes; at 1
    // MiB it may double once more, so 2 MiB is the last attempt.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

bool setCurrentDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

bool fileExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool removeFile(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a symbolic link to a directory counts as a file and the link
  // itself is removed.
  if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}
