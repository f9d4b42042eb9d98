// Replacing a file without risk of losing it: the new contents are written to
// a temporary file beside the target, flushed to disk, and renamed over the
// target only when every byte was written. A failure at any step leaves the
// old file as it was.
#pragma once

#include <functional>
#include <ostream>
#include <string>

// Writes `target` (a native path) through `write`. Returns false, with a
// reason in `error` when given, if the temporary file cannot be made, if
// `write` throws or leaves the stream failed, or if the rename fails.
bool replaceFileSafely(const std::string& target, const std::function<void(std::ostream&)>& write,
                       std::string* error = nullptr);

// Copies `from` to `to` through replaceFileSafely; false when `from` cannot
// be read or `to` cannot be written. Used for backup copies.
bool copyFileSafely(const std::string& from, const std::string& to, std::string* error = nullptr);
