// The model's side of rendering: passes over the cells, the cell's strokes
// and glide, and the volume curves of sequences played inside another. The
// positions stay exact; the render target makes ticks and events of them.

#include "model/multi_stroke.h"
#include "model/render_target.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"
#include "model/specific_sequence.h"

void TWMultiStroke::render(TWRenderTarget& target, const TWPassPlace& place, const LMFraction& rel,
                           std::size_t cell) const {
  for (std::size_t i = 0; i < entries(); ++i)
    if (const TWAnyStroke* stroke = at(i)) target.strike(*stroke, place, rel, cell);
}

const TWSpecificSequence* TWSequencedItem::playedRecord() const {
  if (record_ != nullptr) return record_.get();
  return item_ != nullptr && item_->isSequence() ? item_->specific(subIndex_) : nullptr;
}

void TWSequencedItem::render(TWRenderTarget& target, const TWPassPlace& place, const LMFraction& rel,
                             std::size_t index, bool strike, bool glide) const {
  if (strike)
    if (const TWMultiStroke* played = strokes()) played->render(target, place, rel, index);
  if (!glide) return;
  const TWSpecificSequence* record = playedRecord();
  if (record != nullptr && record->hasMeend()) target.glide(place, rel, rel + width_, *record);
}

LMFraction TWRhythmicSequence::renderPass(TWRenderTarget& target, const LMFraction& pass,
                                          const LMFraction& multiplier) {
  LMFraction rel;
  const std::size_t count = cellCount();
  if (count == 0) return rel;
  const TWPassPlace place{length_, pass, multiplier};
  const std::size_t start = passStartCell();
  bool silent = false;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = (start + k) % count;
    const TWSequencedItem* played = cell(i);
    played->render(target, place, rel, i, !silent, true);
    const TWSpecificSequence* record = played->playedRecord();
    // A glide that carries on into the next cell keeps that cell's strokes
    // from being struck.
    silent = record != nullptr && record->hasMeend() && !record->meendPlayNext();
    rel += played->width();
  }
  if (target.placesInnerVolumePoints()) placeInnerVolumePoints(target, place);
  return rel;
}

void TWRhythmicSequence::placeInnerVolumePoints(TWRenderTarget& target, const TWPassPlace& place) const {
  const std::size_t count = cellCount();
  for (std::size_t first = 0; first < count;) {
    const TWCellRange group = boundCells(first);
    const auto* inner = dynamic_cast<const TWRhythmicSequence*>(cell(group.first)->item());
    first = group.last + 1;
    if (inner == nullptr || inner == this || inner->volumePoints().isEmpty()) continue;
    const LMFraction groupStart = startOf(group.first);
    const LMFraction groupBeats = (startOf(group.last) + cell(group.last)->width() - groupStart) * length_;
    std::vector<TWSequencedPoint> points;
    for (std::size_t p = 0; p < inner->volumePoints().entries(); ++p) {
      const TWSequencedPoint* point = inner->volumePoints().member(p);
      // The point's place in the group, in beats of this sequence.
      const LMFraction beats =
          (groupStart + point->position() / inner->length() * groupBeats / length_) * length_;
      const std::int32_t whole = beats.integerPart();
      const std::int32_t hundredths = ((beats - LMFraction(whole)) * LMFraction(100)).integerPart();
      points.emplace_back(whole + 1, hundredths, point->value());
    }
    target.placeVolumePoints(points, place);
  }
}
