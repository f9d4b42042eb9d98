// Running an external program (the wave converter) and waiting for it. The
// program is started directly with its argument vector: no shell sees the
// arguments, so file names with blanks, quotes or shell characters arrive as
// they are and cannot run anything else.
#pragma once

#include <string>
#include <vector>

// Runs the native path `executable` with `arguments` (not including the
// program name, which is passed as the first element of the vector the
// program sees) in `workingDirectory` (the current directory when empty),
// and waits for it without a time limit. Returns its exit code (0 to 255),
// or -1 when it could not be started or did not end normally (a signal).
int startProcess(const std::string& executable, const std::vector<std::string>& arguments,
                 const std::string& workingDirectory = std::string());
