/*
 * Starts programs with posix_spawn and collects their exit status with waitpid. Both entry points
 * build an argument vector and a list of file actions that the child carries out before the
 * program is loaded. The simple form then blocks until the child ends. The limited form also sets
 * spawn attributes, polls until a deadline and kills the child's process group when time runs out.
 * Once a child exists it has to be waited for, or it stays behind as a zombie.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

namespace {

// Releases the spawn file actions on every path out.
class FileActions {
 public:
  // Remembers whether init succeeded, because destroy may only be called on an initialised object.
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

// Releases the spawn attributes on every path out.
class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = posix_spawnattr_init(&attributes_) == 0; }
  ~SpawnAttributes() {
    if (ok_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  bool ok() const { return ok_; }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  bool ok_ = false;
};

// The result borrows the strings' buffers, so both parameters must outlive the spawn call and stay
// unchanged until then. The casts only satisfy the char* signature.
std::vector<char*> argumentVector(const std::string& executable, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // Two more than the arguments: the program name in front and the null that ends the vector.
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Blocks until `child` has ended; false when it cannot be waited for.
bool reap(pid_t child, int& status) {
  // A signal handled by this thread can interrupt the wait with EINTR while the child still runs,
  // so the wait is repeated.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

int startProcess(const std::string& executable, const std::vector<std::string>& arguments,
                 const std::string& workingDirectory) {
  if (executable.empty()) return -1;
  std::vector<char*> argv = argumentVector(executable, arguments);
  FileActions actions;
  if (!actions.ok()) return -1;
  // The child changes directory before the program is loaded, so a relative executable path is
  // looked up from workingDirectory, not from the caller's directory.
  if (!workingDirectory.empty() &&
      posix_spawn_file_actions_addchdir_np(actions.get(), workingDirectory.c_str()) != 0)
    return -1;

  pid_t child;
  if (posix_spawn(&child, executable.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (!reap(child, status)) return -1;
  // posix_spawn may report a failed exec only through the child's exit: 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TWProcessOutcome runProcess(const std::string& executable, const std::vector<std::string>& arguments,
                            const std::string& workingDirectory, std::chrono::milliseconds limit) {
  TWProcessOutcome outcome;
  if (executable.empty()) return outcome;
  std::vector<char*> argv = argumentVector(executable, arguments);
  FileActions actions;
  SpawnAttributes attributes;
  if (!actions.ok() || !attributes.ok()) return outcome;
  if (!workingDirectory.empty() &&
      posix_spawn_file_actions_addchdir_np(actions.get(), workingDirectory.c_str()) != 0)
    return outcome;
  // Closing starts at descriptor 3, so output and error output are still shared with the caller.
  if (posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1) != 0)
    return outcome;
  // Its own group, so that a kill reaches whatever it started; default signal
  // handling and no blocked signals, whatever the host (a JVM) set up.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // The setters only store values; the flags make posix_spawn apply them. Group 0 means a new
  // group whose id equals the child's process id, which the kill on timeout relies on.
  if (posix_spawnattr_setpgroup(attributes.get(), 0) != 0 || posix_spawnattr_setsigmask(attributes.get(), &none) != 0 ||
      posix_spawnattr_setsigdefault(attributes.get(), &all) != 0 ||
      posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                     POSIX_SPAWN_SETSIGDEF) != 0)
    return outcome;

  pid_t child;
  if (posix_spawn(&child, executable.c_str(), actions.get(), attributes.get(), argv.data(), environ) != 0)
    return outcome;
  outcome.pid = child;

  using Clock = std::chrono::steady_clock;
  // The steady clock keeps the limit unaffected by changes to the system time.
  const auto deadline = Clock::now() + limit;
  auto pause = std::chrono::milliseconds(1);
  int status = 0;
  for (;;) {
    // With WNOHANG the result is 0 while the child still runs. This check comes before the
    // deadline test, so a child that has already ended is reported as such even when the limit has
    // just passed.
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return outcome;  // not ours to wait for: not started as far as we know
    // The child has not been reaped yet, so its process id cannot have been reused and the signals
    // reach the right process. The negative id addresses the whole group.
    if (Clock::now() >= deadline) {
      ::kill(-child, SIGKILL);
      ::kill(child, SIGKILL);
      reap(child, status);
      outcome.status = TWProcessOutcome::Status::timedOut;
      return outcome;
    }
    // Short waits first: a converter that fails does so at once.
    std::this_thread::sleep_for(pause);
    // The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms, so a timeout is noticed roughly 50 ms late
    // at worst.
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  if (WIFEXITED(status)) {
    outcome.status = TWProcessOutcome::Status::exited;
    outcome.exitCode = WEXITSTATUS(status);
  } else {
    outcome.status = TWProcessOutcome::Status::signalled;
  }
  return outcome;
}
