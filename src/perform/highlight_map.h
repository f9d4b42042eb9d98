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

  // The element of the n-th note played (n from 1, wrapping over the
  // sequence); 0 when the layout has no note rectangles.
  std::uint32_t elementForRect(std::uint32_t n) const {
    if (rectMap.empty()) return 0;
    return rectMap[(n + samOffset - 1u) % rectMap.size()];
  }
};

using TWHighlightMap = std::vector<TWHighlightLayout>;
using TWHighlightMapPtr = std::shared_ptr<const TWHighlightMap>;
