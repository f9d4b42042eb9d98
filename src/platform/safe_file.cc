#include "platform/safe_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

void setError(std::string* error, const std::string& what) {
  if (error) *error = what;
}

// Flushes a written file to the disk so that the rename cannot expose an
// empty file after a crash.
bool syncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

bool replaceFileSafely(const std::string& target, const std::function<void(std::ostream&)>& write,
                       std::string* error) {
  std::string temporary = target + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      setError(error, "cannot create " + temporary + ": " + std::strerror(errno));
      return false;
    }
    try {
      write(out);
    } catch (const std::exception& e) {
      out.close();
      std::remove(temporary.c_str());
      setError(error, std::string("cannot write ") + target + ": " + e.what());
      return false;
    }
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      setError(error, "cannot write " + target);
      return false;
    }
  }
  if (!syncFile(temporary) || std::rename(temporary.c_str(), target.c_str()) != 0) {
    setError(error, "cannot replace " + target + ": " + std::strerror(errno));
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool copyFileSafely(const std::string& from, const std::string& to, std::string* error) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    setError(error, "cannot read " + from);
    return false;
  }
  std::ostringstream contents;
  contents << in.rdbuf();
  if (in.bad()) {
    setError(error, "cannot read " + from);
    return false;
  }
  std::string bytes = contents.str();
  return replaceFileSafely(to, [&bytes](std::ostream& out) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); }, error);
}
