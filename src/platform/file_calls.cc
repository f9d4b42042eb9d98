#include "platform/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace {

FileCalls& systemCalls() {
  // Built on first use, so it is ready even for calls made during static initialisation.
  static FileCalls calls;
  return calls;
}

std::atomic<FileCalls*> installed{nullptr};

}  // namespace

FileCalls::~FileCalls() = default;

int FileCalls::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileCalls::read(int fd, void* bytes, size_t count) { return ::read(fd, bytes, count); }
ssize_t FileCalls::write(int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); }
int FileCalls::fstat(int fd, struct stat* info) { return ::fstat(fd, info); }
int FileCalls::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileCalls::fsync(int fd) { return ::fsync(fd); }
int FileCalls::close(int fd) { return ::close(fd); }
int FileCalls::rename(const char* from, const char* to) { return std::rename(from, to); }
int FileCalls::link(const char* from, const char* to) { return ::link(from, to); }
int FileCalls::unlink(const char* path) { return ::unlink(path); }

FileCalls& FileCalls::current() {
  FileCalls* calls = installed.load();
  // With nothing installed, calls go to the system.
  return calls != nullptr ? *calls : systemCalls();
}

// Returns the previous object so the caller can put it back. Ownership is not taken: the object
// must outlive its use.
FileCalls* FileCalls::install(FileCalls* calls) { return installed.exchange(calls); }
