/*
 * Turns the time a cell or item takes into pixel rectangles. The bol view folds a cell's start
 * into row, line and offset and cuts the cell wherever a line ends, while the piano roll and the
 * track view map time straight to x without wrapping. Starts and widths are fractions of the whole
 * sequence, and a factor of pixels per sequence length is applied just before pixels(). The
 * element builders then join captions and formats into what a layout stores. Fraction errors in
 * the placement arithmetic are caught here, so a cell that cannot be placed still yields a format.
 */
#include "views/view_geometry.h"

#include <cstdlib>
#include <limits>

#include "instruments/instrument_sound.h"
#include "model/any_stroke.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"
#include "model/specific_sequence.h"
#include "platform/handle_registry.h"

namespace {

LMFraction whole(std::int32_t n) { return LMFraction(n); }

// How many times `step` (above 0) fits into `value` before the rest falls
// below it; 0 for a value below one step. The same count as subtracting
// step by step, without a loop over a hostile count of lines.
std::int32_t stepsIn(const LMFraction& value, const LMFraction& step) {
  // This also gives 0 for a negative value, whose quotient could fall below 0. Otherwise the
  // quotient is truncated: 7/8 with step 1/4 is 7/2, so 3.
  if (value < step) return 0;
  return (value / step).integerPart();
}

}  // namespace

std::int32_t TWViewGeometry::pixels(const LMFraction& value) {
  // Widened before the absolute value is taken, because that of the lowest 32-bit integer,
  // 2147483648, does not fit 32 bits; it ends up clamped to 2147483647.
  const std::int64_t truncated = std::llabs(std::int64_t(value.integerPart()));
  return truncated > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                               : static_cast<std::int32_t>(truncated);
}

std::unique_ptr<TWViewElementFormat> TWViewGeometry::bolViewFormat(const TWRhythmicSequence& sequence,
                                                                   std::size_t index, const LMFraction& start) {
  auto format = std::make_unique<TWViewElementFormat>(TWViewFormatKind::bolView);
  const LMFraction& B = sequence.NrOfBeats();
  const LMFraction& W = sequence.WrapAt();
  const LMFraction& T = sequence.length();
  const LMFraction& S = sequence.viewScale();
  const LMFraction zero;
  // B, W and T above 0 also make rowWidth and lineWidth positive, which stepsIn needs of its step.
  if (index >= sequence.cellCount() || B <= zero || W <= zero || T <= zero) return format;
  try {
    const LMFraction rowWidth = B / T;
    const LMFraction lineWidth = W / T;
    const std::int32_t fullLines = (B / W).integerPart();
    const LMFraction leftover = rowWidth - whole(fullLines) * lineWidth;
    const std::int64_t linesPerRow = std::int64_t(fullLines) + (leftover > zero ? 1 : 0);
    const LMFraction pixelsPerWidth = T * whole(kBeatWidth) * S;
    LMFraction s = start;
    LMFraction w = sequence.cell(index)->width();
    for (std::size_t pieces = 0; w > zero && pieces < kMaxPieces; ++pieces) {
      LMFraction off = s;
      const std::int32_t r = stepsIn(off, rowWidth);
      off -= whole(r) * rowWidth;
      const std::int32_t j = stepsIn(off, lineWidth);
      off -= whole(j) * lineWidth;
      const std::int64_t line = std::int64_t(r) * linesPerRow + j;
      const bool shortLine = whole(j) * W + W > B;
      const LMFraction available = shortLine ? leftover : lineWidth;
      const LMFraction piece = off + w > available ? available - off : w;
      if (piece <= zero) break;  // cannot happen with the widths above; never loop on it
      TWViewRect rect;
      rect.left = kMargin + pixels(off * pixelsPerWidth);
      rect.right = kMargin + pixels((off + piece) * pixelsPerWidth);
      rect.top = static_cast<std::int32_t>(2 * kGap * line + kGap);
      rect.bottom = static_cast<std::int32_t>(2 * kGap * (line + 1));
      format->addRect(rect);
      s += piece;
      w -= piece;
    }
  } catch (const LMFractionError&) {
    // Beyond what a fraction holds: the rectangles so far stay, the rest of
    // the cell is not drawn.
  }
  return format;
}

std::unique_ptr<TWViewElementFormat> TWViewGeometry::pianoRollFormat(const TWRhythmicSequence& sequence,
                                                                     std::size_t index, const LMFraction& start,
                                                                     std::int32_t keyOffset) {
  auto format = std::make_unique<TWViewElementFormat>(TWViewFormatKind::pianoRoll);
  const std::size_t count = sequence.cellCount();
  if (index >= count) return format;
  // The sequence is treated as a cycle. In a sequence of one cell, that cell is its own
  // predecessor. The check above keeps count - 1 from wrapping when there are no cells.
  const TWSequencedItem* previous = sequence.cell(index == 0 ? count - 1 : index - 1);
  if (const TWSpecificSequence* record = previous->record()) {
    if (record->meendInterval() != 0 && !record->meendPlayNext()) return format;
  }
  const TWSequencedItem* cell = sequence.cell(index);
  const TWMultiStroke* strokes = cell->strokes();
  if (strokes == nullptr) return format;
  std::int32_t left = 0, right = 0;
  try {
    const LMFraction perWidth = sequence.length() * whole(kPianoRollBeatWidth);
    left = pixels(start * perWidth);
    right = pixels((start + cell->width()) * perWidth);
  } catch (const LMFractionError&) {
    return format;
  }
  for (std::size_t i = 0; i < strokes->entries(); ++i) {
    const TWAnyStroke* stroke = strokes->at(i);
    if (stroke == nullptr || stroke->isMute() || stroke->sound() == nullptr) continue;
    // Key 127 is the top row; key 60 gives row 67, y 670 to 680. The strokes of a cell share left
    // and right, as they sound over the same time.
    const std::int32_t row = 127 - stroke->sound()->keyFor(stroke->note(), keyOffset, nullptr);
    format->addRect({left, kPianoRollLineHeight * row, right, kPianoRollLineHeight * (row + 1)});
  }
  return format;
}

std::unique_ptr<TWViewElementFormat> TWViewGeometry::trackViewFormat(const LMFraction& start, const LMFraction& width,
                                                                     const LMFraction& length,
                                                                     const LMFraction& scale, std::int32_t track) {
  auto format = std::make_unique<TWViewElementFormat>(TWViewFormatKind::trackView);
  try {
    const LMFraction perWidth = length * whole(kBeatWidth) * scale;
    // A quarter into a length of 16 at scale 1, a width of 1/8 gives x 240 to 360. A fraction
    // error is thrown before addRect runs, so the format then stays empty.
    format->addRect({pixels(start * perWidth), kGap * track, pixels((start + width) * perWidth), kGap * (track + 1)});
  } catch (const LMFractionError&) {
  }
  return format;
}

std::unique_ptr<TWViewElement> TWViewGeometry::bolViewElement(TWRhythmicSequence& sequence, std::size_t index,
                                                              const LMFraction& start, std::int32_t keyOffset) {
  auto element = std::make_unique<TWViewElement>(sequence.strokeSign(index).str(), sequence.alias(index).str(),
                                                 sequence.vernacularAlias(index).str());
  // The order matters: noteRectCount reads the piano roll at index 1, and the layout's note map is
  // built from that count.
  element->addFormat(bolViewFormat(sequence, index, start));
  element->addFormat(pianoRollFormat(sequence, index, start, keyOffset));
  return element;
}

std::unique_ptr<TWViewElement> TWViewGeometry::trackViewElement(const TWRhythmicItem& item, const LMFraction& start,
                                                                const LMFraction& width, const LMFraction& length,
                                                                const LMFraction& scale, std::int32_t track) {
  auto element = std::make_unique<TWViewElement>("", item.name().str(), handleText(&item));
  element->addFormat(trackViewFormat(start, width, length, scale, track));
  return element;
}
