// The names-list protocol: how lists of names are handed to the host. A list
// is one text in which every entry is followed by the separator, the
// character U+00A7 ("§"; code 0xA7 in the host's Latin-1 code page). Folder
// and item lists make each entry from the name, "[", a kind digit, ":", the
// object's handle and "]", so the host can name the object back.
#pragma once

#include <string>
#include <string_view>

class TWHostNamed;

// The separator in the core's code page (UTF-8), as GetNamesSeparator answers:
// U+00A7 ("§"), so the host receives one character.
inline constexpr std::string_view kNamesSeparator = "\xC2\xA7";

// The kinds of a folder or item entry.
enum class TWListKind : char {
  kFolder = '0',
  kLegacyItem = '1',  // not a sequence, library of the legacy layout
  kItem = '2',        // not a sequence, any other library
  kSequence = '3',    // cycle, pattern, sequence
};

// Appends "name[kind:handle]" and the separator to `list`.
void appendListEntry(std::string& list, std::string_view name, TWListKind kind, const TWHostNamed* object);
