/*
 * Scans on from a saved position, the delimiter that ended the last token: "a,,b" split at ","
 * gives "a", "b", then empty.
 */
#include "platform/rw_ctokenizer.h"

RWCString RWCTokenizer::operator()(std::string_view delimiters) {
  std::string_view all = text_.view();
  std::size_t begin = all.find_first_not_of(delimiters, position_);
  if (begin == std::string_view::npos) {
    position_ = all.size();
    return RWCString();
  }
  std::size_t end = all.find_first_of(delimiters, begin);
  if (end == std::string_view::npos) end = all.size();
  position_ = end;
  return RWCString(all.substr(begin, end - begin));
}
