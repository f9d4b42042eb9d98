// The geometry of the views: the formats and elements of the bol view, the
// piano roll and the track view, computed in exact fractions and turned into
// pixels only at the end (truncation toward zero, then the absolute value).
//
// Inputs of a sequence: B its beats per row (NrOfBeats), W its wrap count
// (WrapAt), T its length in beats, S its viewScale; a cell's start s is the
// sum of the widths before it (relative to the whole sequence). A sequence
// that cannot be laid out (B, W or T not above 0, or a computation that no
// longer fits a fraction) gives elements without rectangles: the host shows
// nothing for them, and nothing divides by zero or loops without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/fraction.h"
#include "views/view_layout.h"

class TWRhythmicItem;
class TWRhythmicSequence;

struct TWViewGeometry {
  static constexpr std::int32_t kMargin = 10;
  static constexpr std::int32_t kBeatWidth = 60;
  static constexpr std::int32_t kGap = 20;
  static constexpr std::int32_t kPianoRollBeatWidth = 60;
  static constexpr std::int32_t kPianoRollLineHeight = 10;
  // The most rectangles one bol-view cell is cut into; beyond it (a hostile
  // wrap count of a tiny fraction of a beat) the rest of the cell is not drawn.
  static constexpr std::size_t kMaxPieces = 4096;

  // A fraction of pixels as the host's integer: |trunc(value)|, clamped to
  // the 32-bit range.
  static std::int32_t pixels(const LMFraction& value);

  // The bol-view rectangles of cell `index` starting at `start`: one per line
  // the cell crosses, in order, each the lower 20 pixels of its 40-pixel line
  // after the 10-pixel margin.
  static std::unique_ptr<TWViewElementFormat> bolViewFormat(const TWRhythmicSequence& sequence, std::size_t index,
                                                            const LMFraction& start);
  // One rectangle per stroke of the cell that sounds (a "Mute" stroke does
  // not), 10 pixels high at row 127 − key; the viewScale does not apply.
  // Empty when the previous cell (the last one for cell 0) glides over this
  // one (a glide whose next cell does not play).
  static std::unique_ptr<TWViewElementFormat> pianoRollFormat(const TWRhythmicSequence& sequence, std::size_t index,
                                                              const LMFraction& start, std::int32_t keyOffset);
  // One rectangle on line `track` of the track view (20 pixels a line, no
  // margin).
  static std::unique_ptr<TWViewElementFormat> trackViewFormat(const LMFraction& start, const LMFraction& width,
                                                              const LMFraction& length, const LMFraction& scale,
                                                              std::int32_t track);

  // A cell of the bol view: the captions and stroke sign as the sequence
  // resolves them, the bol-view and piano-roll formats; no tooltip.
  static std::unique_ptr<TWViewElement> bolViewElement(TWRhythmicSequence& sequence, std::size_t index,
                                                       const LMFraction& start, std::int32_t keyOffset);
  // An item placed on a track: its name and its handle text as captions,
  // the track-view format.
  static std::unique_ptr<TWViewElement> trackViewElement(const TWRhythmicItem& item, const LMFraction& start,
                                                         const LMFraction& width, const LMFraction& length,
                                                         const LMFraction& scale, std::int32_t track);
};
