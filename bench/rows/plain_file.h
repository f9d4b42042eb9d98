// The peer of the file rows: the same number of bytes read or written with
// plain POSIX calls, no encoding, one buffer. A write is flushed to disk, as
// every save of ours is, so that the two sides make the same promise.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "row.h"

namespace vela_bench {

inline std::string readPlain(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  check(fd >= 0, "cannot open " + path);
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    check(got >= 0, "cannot read " + path);
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

inline void writePlain(const std::string& path, const void* bytes, std::size_t count) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  check(fd >= 0, "cannot create " + path);
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t put = ::write(fd, at, count);
    check(put > 0, "cannot write " + path);
    at += put;
    count -= static_cast<std::size_t>(put);
  }
  check(::fsync(fd) == 0 && ::close(fd) == 0, "cannot flush " + path);
}

}  // namespace vela_bench
