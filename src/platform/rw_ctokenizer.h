// Hands out the successive tokens of a string. Each call skips any leading
// delimiters and returns the run up to the next delimiter; once the string is
// used up it returns the empty string, which is where callers stop.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/rw_cstring.h"

class RWCTokenizer {
 public:
  explicit RWCTokenizer(const RWCString& text) : text_(text) {}

  // The next token delimited by any character of `delimiters`.
  RWCString operator()(std::string_view delimiters = " \t\n");

 private:
  RWCString text_;
  std::size_t position_ = 0;
};
