// The readable source texts of the bundled data (data/bases/*.txt,
// data/practice/*.txt) share one line format: blank lines and lines starting
// with '#' are skipped, every other line is a keyword, blanks, then the rest,
// whose fields are separated by '|'. These are the pieces the generators
// read it with.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// A fault in what a source line says; the reader adds where it stands.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `text` without leading and trailing blanks, tabs and carriage returns.
std::string trim(const std::string& text);

// Splits at `separator`, trimming each field; an empty text is one empty
// field.
std::vector<std::string> split(const std::string& text, char separator);

// The blank-separated words of `text`.
std::vector<std::string> words(const std::string& text);

// `text` as a whole decimal int; throws SourceError unless all of it is one.
int number(const std::string& text);

// Calls `line(keyword, rest)` for each line of the file at `path` that is
// neither blank nor a comment, `rest` trimmed. Throws std::runtime_error if
// the file cannot be read, and rethrows what `line` throws as
// std::runtime_error prefixed with "path:line: ".
void forEachSourceLine(const std::string& path,
                       const std::function<void(const std::string& keyword, const std::string& rest)>& line);
