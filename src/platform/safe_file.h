// Replacing a file without risk of losing it or its backup. The new contents
// are written straight into a temporary file beside the target (a buffer at
// a time, never the whole in memory), flushed to disk, and renamed over the
// target only when every step succeeded. A save may keep a backup: the file
// as it was, committed together with the new file, so that a failure at any
// step leaves both the old file and the old backup byte for byte. Where the
// file system allows, the backup is a second name (a hard link) of the old
// file, flushed to disk, which the rename of the new file leaves untouched;
// otherwise (another device, no links, or a file that has other names) it is
// a complete copy written the same way as the file.
//
// The replaced file keeps its permission bits (and its owner, where the
// process may set it); so does the backup. A symbolic link is followed: the
// file it names is replaced and the link stays. Temporary files are named
// after the file they stand beside, "<name>.tmp-<pid>", and an old backup set
// aside while a save commits "<name>.old-<pid>"; those a killed or failed
// save left behind are removed by the next save of that file (an old backup
// whose file is missing is put back instead). Every step goes through
// platform/file_calls.h.
#pragma once

#include <functional>
#include <ostream>
#include <string>

// Writes `target` (a native path) through `write`, whose stream goes to the
// temporary file and fails (badbit) when a write to it fails. When `backup`
// (a native path) is given and `target` is a regular file, the file as it
// was replaces `backup` in the same save; a missing directory of the backup
// is made. Returns false, with a reason in `error` when given, if `write`
// throws or leaves the stream failed, if the target or the backup's place is
// not a regular file, or if any step fails; the file and the backup are then
// as they were, and no temporary file is left.
bool replaceFileSafely(const std::string& target, const std::function<void(std::ostream&)>& write,
                       std::string* error = nullptr, const std::string& backup = std::string());

// The same with the new contents given as bytes.
bool replaceFileWithBytes(const std::string& target, const std::string& bytes, std::string* error = nullptr,
                          const std::string& backup = std::string());

// Copies the regular file `from` to `to` (with the permission bits of
// `from`), safely as above; false when `from` cannot be read to its end or
// `to` cannot be written, `to` being then as it was.
bool copyFileSafely(const std::string& from, const std::string& to, std::string* error = nullptr);
