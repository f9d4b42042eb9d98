// The system calls through which files are saved (platform/safe_file.h), as
// one object that tests can replace to make any single step fail: a read
// error, a full disk, a failing close, rename or link. The default object calls the
// operating system. The calls keep the POSIX contracts: -1 with errno set on
// failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

class FileCalls {
 public:
  FileCalls() = default;
  FileCalls(const FileCalls&) = delete;
  FileCalls& operator=(const FileCalls&) = delete;
  virtual ~FileCalls();

  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t read(int fd, void* bytes, size_t count);
  virtual ssize_t write(int fd, const void* bytes, size_t count);
  virtual int fstat(int fd, struct stat* info);
  virtual int fchmod(int fd, mode_t mode);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
  // A second name `to` for the file `from` (a link to a link is not followed).
  virtual int link(const char* from, const char* to);
  virtual int unlink(const char* path);

  // The object saves go through; the operating system's unless replaced.
  static FileCalls& current();
  // Makes `calls` (nullptr: the operating system's) the current object and
  // returns the one it replaces. Not for use while a save is running.
  static FileCalls* install(FileCalls* calls);
};
