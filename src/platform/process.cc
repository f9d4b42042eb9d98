#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace {

// Releases the spawn attributes on every path out.
class FileActions {
 public:
  FileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

}  // namespace

int startProcess(const std::string& executable, const std::vector<std::string>& arguments,
                 const std::string& workingDirectory) {
  if (executable.empty()) return -1;
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  FileActions actions;
  if (!actions.ok()) return -1;
  if (!workingDirectory.empty() &&
      posix_spawn_file_actions_addchdir_np(actions.get(), workingDirectory.c_str()) != 0)
    return -1;

  pid_t child;
  if (posix_spawn(&child, executable.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // posix_spawn may report a failed exec only through the child's exit: 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
