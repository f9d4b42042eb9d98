/*
 * Converts separators before joining, so the check for a trailing one has a single kind to look
 * for: ".\DLS\" and "a.dls" give "./DLS/a.dls".
 */
#include "platform/native_path.h"

std::string nativePath(std::string_view path) {
  std::string native(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string joined = nativePath(directory);
  if (!joined.empty() && joined.back() != '/') joined.push_back('/');
  joined += nativePath(name);
  return joined;
}

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A NUL would cut the name short in a system call.
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}
