// File calls that fail on demand: installed for the life of the object, they
// log every call a save makes and make the one numbered `failAt` fail (an
// error, or for a read a premature end of file), passing the rest to the
// operating system.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/file_calls.h"

class FailingFileCalls : public FileCalls {
 public:
  struct Call {
    std::string kind;
    std::string path;
  };

  FailingFileCalls() : previous_(FileCalls::install(this)) {}
  ~FailingFileCalls() override { FileCalls::install(previous_); }

  // Index in calls() of the call to fail; -1: none.
  int failAt = -1;
  // A failing read reports the end of the file instead of an error.
  bool shortRead = false;
  // When not 0, every link fails with this errno, as on a file system
  // without links or across devices (EXDEV).
  int linkError = 0;

  const std::vector<Call>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

  int open(const char* path, int flags, mode_t mode) override {
    if (fails("open", path, EACCES)) return -1;
    int fd = FileCalls::open(path, flags, mode);
    if (fd >= 0) paths_[fd] = path;
    return fd;
  }
  ssize_t read(int fd, void* bytes, size_t count) override {
    if (fails("read", fd, EIO)) return shortRead ? 0 : -1;
    return FileCalls::read(fd, bytes, count);
  }
  ssize_t write(int fd, const void* bytes, size_t count) override {
    if (fails("write", fd, ENOSPC)) return -1;
    return FileCalls::write(fd, bytes, count);
  }
  int fstat(int fd, struct stat* info) override {
    if (fails("fstat", fd, EIO)) return -1;
    return FileCalls::fstat(fd, info);
  }
  int fchmod(int fd, mode_t mode) override {
    if (fails("fchmod", fd, EPERM)) return -1;
    return FileCalls::fchmod(fd, mode);
  }
  int fsync(int fd) override {
    if (fails("fsync", fd, EIO)) return -1;
    return FileCalls::fsync(fd);
  }
  int close(int fd) override {
    // The descriptor is released even when close reports an error.
    const bool failing = fails("close", fd, 0);
    int closed = FileCalls::close(fd);
    if (!failing) return closed;
    errno = EIO;
    return -1;
  }
  int rename(const char* from, const char* to) override {
    if (fails("rename", std::string(from) + " -> " + to, EIO)) return -1;
    return FileCalls::rename(from, to);
  }
  int link(const char* from, const char* to) override {
    if (fails("link", std::string(from) + " -> " + to, EIO)) return -1;
    if (linkError != 0) {
      errno = linkError;
      return -1;
    }
    return FileCalls::link(from, to);
  }
  int unlink(const char* path) override {
    if (fails("unlink", path, EBUSY)) return -1;
    return FileCalls::unlink(path);
  }

 private:
  bool fails(const char* kind, int fd, int code) {
    auto known = paths_.find(fd);
    return fails(kind, known == paths_.end() ? std::to_string(fd) : known->second, code);
  }
  bool fails(const char* kind, const std::string& path, int code) {
    calls_.push_back({kind, path});
    if (static_cast<int>(calls_.size()) - 1 != failAt) return false;
    errno = code;
    return true;
  }

  FileCalls* previous_;
  std::vector<Call> calls_;
  std::map<int, std::string> paths_;
};
