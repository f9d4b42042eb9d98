// The tooltip of a bol-view cell: "<path>strokes comments", where path is the
// full path of the item the cell plays without its root, strokes what the
// cell strikes (TWMultiStroke::describe, each stroke led by a blank) and
// comments the cell's own. Trailing blanks go; a text of 160 bytes or more is
// cut to 159 ending in "...".
#pragma once

#include <cstddef>
#include <string>

class TWRhythmicSequence;

struct TWCellDescription {
  static constexpr std::size_t kMaxLength = 159;
  // The description of cell `index` of `sequence`; "" past its cells.
  static std::string of(const TWRhythmicSequence& sequence, std::size_t index);
  // The text made of the three parts, trimmed and cut as above. A cut never
  // splits a UTF-8 character: the text is then shorter than 159 bytes.
  static std::string compose(const std::string& path, const std::string& strokes, const std::string& comments);
};
