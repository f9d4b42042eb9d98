/*
 * Implements sub-strings, stripping, replacement and case conversion over the wrapped std::string.
 * Starts beyond the end are caught here, because substr and replace would throw std::out_of_range
 * for them.
 */
#include "platform/rw_cstring.h"

#include <algorithm>
#include <cctype>

RWCString RWCString::operator()(std::size_t start, std::size_t length) const {
  if (start >= text_.size()) return RWCString();
  return RWCString(text_.substr(start, length));
}

RWCString RWCString::from(std::size_t start) const {
  if (start >= text_.size()) return RWCString();
  return RWCString(text_.substr(start));
}

RWCString RWCString::strip(stripType where, char c) const {
  std::size_t begin = 0;
  std::size_t end = text_.size();
  if (where & leading)
    while (begin < end && text_[begin] == c) ++begin;
  // This loop stops at begin, so a string of nothing but c strips to empty: three blanks with both
  // give begin = 3 and end = 3.
  if (where & trailing)
    while (end > begin && text_[end - 1] == c) --end;
  return RWCString(text_.substr(begin, end - begin));
}

RWCString& RWCString::replace(std::size_t start, std::size_t length, std::string_view with) {
  start = std::min(start, text_.size());
  text_.replace(start, length, with);
  return *this;
}

void RWCString::toUpper() {
  // Bytes from 0x80 up pass through unchanged, which keeps multi-byte UTF-8 sequences whole in any
  // locale.
  std::transform(text_.begin(), text_.end(), text_.begin(),
                 [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c); });
}

void RWCString::toLower() {
  std::transform(text_.begin(), text_.end(), text_.begin(),
                 [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
}

RWCString toUpper(const RWCString& s) {
  RWCString copy = s;
  copy.toUpper();
  return copy;
}

RWCString toLower(const RWCString& s) {
  RWCString copy = s;
  copy.toLower();
  return copy;
}
