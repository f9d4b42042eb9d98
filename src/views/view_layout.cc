/*
 * Keeps, beside a layout's elements, a table from played notes back to the elements that sound
 * them: addElement extends it and elementForRect reads it.
 */
#include "views/view_layout.h"

void TWViewLayout::addElement(std::unique_ptr<TWViewElement> element, std::size_t samCell) {
  const std::size_t index = elements_.size();
  // Counted before the move below, which leaves element null.
  const std::size_t notes = element->noteRectCount();
  elements_.push_back(std::move(element));
  if (samCell > index) samOffset_ += static_cast<std::int32_t>(notes);
  rectMap_.insert(rectMap_.end(), notes, static_cast<std::uint32_t>(index));
}

// On unsigned values: a note count that wraps still lands on an element.
std::uint32_t TWViewLayout::elementForRect(std::uint32_t n) const {
  if (rectMap_.empty()) return 0;
  // With 8 entries and samOffset 3, note 1 reads entry 3 and note 6 wraps to entry 0.
  const std::uint32_t at = n + static_cast<std::uint32_t>(samOffset_) - 1u;
  return rectMap_[at % rectMap_.size()];
}

TWViewLayout* TWViewLayouts::append(std::unique_ptr<TWViewLayout> layout) {
  layouts_.push_back(std::move(layout));
  return layouts_.back().get();
}
