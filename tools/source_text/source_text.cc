/*
 * Splits line-based source text into keywords, fields, words and numbers. The file reader hands
 * each meaningful line to a callback, which can take the rest apart with the other helpers;
 * whatever standard exception it throws comes back with the path and line number added.
 */
#include "source_text.h"

#include <cstddef>
#include <exception>
#include <fstream>
#include <sstream>

std::string trim(const std::string& text) {
  const char* blanks = " \t\r";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    // Empty fields are kept: "a||b" gives three and "a|" gives two, so positions stay stable.
    fields.push_back(trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

int number(const std::string& text) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // Catches trailing text: "12x" uses 2 of 3 characters. Values outside int land here too, through
  // the catch above.
  if (used == 0 || used != text.size()) throw SourceError("not a number: \"" + text + "\"");
  return value;
}

void forEachSourceLine(const std::string& path,
                       const std::function<void(const std::string& keyword, const std::string& rest)>& line) {
  std::ifstream source(path);
  if (!source) throw std::runtime_error("cannot read " + path);
  std::string text;
  // Skipped lines are counted too, so the number matches the file.
  for (int at = 1; std::getline(source, text); ++at) {
    text = trim(text);
    if (text.empty() || text[0] == '#') continue;
    std::size_t blank = text.find_first_of(" \t");
    std::string keyword = text.substr(0, blank);
    // With no blank the keyword is the whole line, and substr would throw at npos.
    std::string rest = blank == std::string::npos ? std::string() : trim(text.substr(blank));
    try {
      line(keyword, rest);
    } catch (const std::exception& error) {
      throw std::runtime_error(path + ":" + std::to_string(at) + ": " + error.what());
    }
  }
}
