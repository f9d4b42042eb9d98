// Running an external program (the wave converter) and waiting for it. The
// program is started directly with its argument vector: no shell sees the
// arguments, so file names with blanks, quotes or shell characters arrive as
// they are and cannot run anything else.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs the native path `executable` with `arguments` (not including the
// program name, which is passed as the first element of the vector the
// program sees) in `workingDirectory` (the current directory when empty),
// and waits for it without a time limit. Returns its exit code (0 to 255),
// or -1 when it could not be started or did not end normally (a signal).
int startProcess(const std::string& executable, const std::vector<std::string>& arguments,
                 const std::string& workingDirectory = std::string());

struct TWProcessOutcome {
  enum class Status { notStarted, exited, signalled, timedOut };
  Status status = Status::notStarted;
  int exitCode = -1;  // 0..255 when it exited, else -1
  int pid = 0;        // the child's process id once it was started
  bool succeeded() const { return status == Status::exited && exitCode == 0; }
};

// As startProcess, for a program that must neither hang the caller nor see
// the caller's resources: its standard input is /dev/null, no descriptor
// beyond the standard three is inherited, and it runs in a process group of
// its own. When it has not ended after `limit`, that whole group is killed
// (SIGKILL) and reaped, and the outcome is timedOut.
TWProcessOutcome runProcess(const std::string& executable, const std::vector<std::string>& arguments,
                            const std::string& workingDirectory, std::chrono::milliseconds limit);
