/*
 * Makes the tooltip of a bol-view cell in two steps: of() collects the three parts from the cell,
 * and compose(), which works on strings alone, joins, trims and shortens them.
 */
#include "views/cell_description.h"

#include "model/multi_stroke.h"
#include "model/rhythmic_item.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"

std::string TWCellDescription::of(const TWRhythmicSequence& sequence, std::size_t index) {
  if (index >= sequence.cellCount()) return "";
  const TWSequencedItem* cell = sequence.cell(index);
  std::string path;
  if (const TWRhythmicItem* item = cell->item()) {
    path = item->fullPath().str();
    // Keeps only what follows the last colon: "a:b:c" becomes "c", and a path without a colon
    // stays whole.
    const std::size_t colon = path.rfind(':');
    if (colon != std::string::npos) path.erase(0, colon + 1);
  }
  const TWMultiStroke* strokes = cell->strokes();
  return compose(path, strokes != nullptr ? strokes->describe() : std::string(), cell->comments().str());
}

std::string TWCellDescription::compose(const std::string& path, const std::string& strokes,
                                       const std::string& comments) {
  std::string text = "<" + path + ">" + strokes + " " + comments;
  if (strokes.empty()) text = "<" + path + "> " + comments;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() > kMaxLength) {
    // 156 bytes plus three dots make 159. text[keep] is the first byte dropped, so keep moves back
    // until that byte starts a character.
    std::size_t keep = kMaxLength - 3;
    // Back to the first byte of a character (UTF-8 continuation bytes are
    // 10xxxxxx), so the host receives whole characters.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    text.resize(keep);
    text += "...";
  }
  return text;
}
