// The folders the program writes into (the bases, the compositions and the
// exported files). They are made when missing at start-up and again before a
// write into one, since a learner may start in an empty directory or remove a
// folder while the program runs. A folder that cannot be made is reported to
// the user through the host's message callback; the write that needed it then
// goes ahead as it can (a save without its backup, or a failed save).
#pragma once

#include <string>

// Makes the folder at `path` (native) and any missing parent. True when it is
// a directory afterwards. Otherwise false, and BroadcastCoreMessage tells the
// user which folder could not be made and why. An empty path (no folder set)
// is false without a message.
bool ensureWorkingFolder(const std::string& path);
