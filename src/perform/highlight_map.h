// What a performance needs of the view being played to highlight the element
// of each sounding note: per layout, its channel, whether it shows a patch
// (such layouts are never highlighted), and which element each note
// rectangle belongs to.
//
// It is a copy, taken when the performance is prepared and shared with the
// reporter thread, so that the host refreshing its layouts, or the item
// composition of the bol view being destroyed, never leaves a running
// performance reading a destroyed layout.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct TWHighlightLayout {
  int channel = -1;
  bool patchFlag = false;
  // Note rectangles before the cell the performance starts from.
  std::uint32_t samOffset = 0;
  // Element index of each note rectangle, in order.
  std::vector<std::uint32_t> rectMap;
  // Cell index of each element; without it element e is taken to be cell e.
  std::vector<std::uint32_t> elementCells;

  // The element of the n-th note played (n from 1, wrapping over the
  // sequence); 0 when the layout has no note rectangles.
  std::uint32_t elementForRect(std::uint32_t n) const {
    if (rectMap.empty()) return 0;
    return rectMap[(n + samOffset - 1u) % rectMap.size()];
  }
};

using TWHighlightMap = std::vector<TWHighlightLayout>;
using TWHighlightMapPtr = std::shared_ptr<const TWHighlightMap>;

// A copy of `map` whose first layout counts its notes from cell `startCell`:
// its samOffset is the number of note rectangles of the cells before it.
// Null for a null or empty map.
inline TWHighlightMapPtr startingAtCell(const TWHighlightMapPtr& map, std::uint32_t startCell) {
  if (!map || map->empty()) return map;
  auto copy = std::make_shared<TWHighlightMap>(*map);
  TWHighlightLayout& first = copy->front();
  std::uint32_t before = 0;
  for (std::uint32_t element : first.rectMap) {
    const std::uint32_t cell = element < first.elementCells.size() ? first.elementCells[element] : element;
    if (cell < startCell) ++before;
  }
  first.samOffset = before;
  return copy;
}
