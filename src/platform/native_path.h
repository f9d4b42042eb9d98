// File system paths. The model speaks Windows-style paths (".\DLS\",
// "C:\Work\Bases"); every path that reaches the file system goes through
// nativePath, which turns the separators into the native ones.
#pragma once

#include <string>
#include <string_view>

// The native form of a path written with "\" or "/" separators: every "\"
// becomes "/" and a leading ".\" stays relative to the current directory.
std::string nativePath(std::string_view path);

// Joins a directory and a file name with one native separator.
std::string joinPath(std::string_view directory, std::string_view name);

// True when `name` is a plain file name: not empty, no separator of either
// kind, not "." or "..". Names that become file names must pass this check so
// that they cannot reach outside the directory they are joined to.
bool isPlainFileName(std::string_view name);
