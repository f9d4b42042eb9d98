// The views manager: the five layout slots of the running program (view 0
// the track view of the main composition, view 1 the bol view of the current
// item, views 2 to 4 the practice views of practice parts 1 to 3), and the
// computations that fill them from the compositions manager's state.
//
// Lifetime. A slot's set lives until the next refresh of that slot or the
// end of the manager. Nobody else ever holds a part of it: the host gets
// host objects copied from it (host/jni/host_layouts.cc) and a performance a
// highlight copy (highlightMap), so replacing a set never leaves a reader
// with a destroyed one. Everything runs on the host's calling thread.
//
// Refreshing writes the viewScale of the sequence laid out (1/1 for the
// track view, the scale fitting one line into the pane for the others).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "perform/highlight_map.h"
#include "views/view_layout.h"

class LMFraction;
class TWComposition;
class TWCompositionsMgr;
class TWPatchTable;
class TWPreferences;
class TWRhythmicSequence;

class TWViewsMgr {
 public:
  static constexpr std::size_t kViewSlots = 5;
  static constexpr std::int32_t kTrackView = 0;
  static constexpr std::int32_t kBolView = 1;
  static constexpr std::size_t kPracticeTracks = 3;
  // The instrument names the host is given by layout index; a sixth or later
  // layout gets "".
  static constexpr const char* kLayoutInstruments[] = {"Tabla", "Harmonium", "Tanpura", "Bansuri", "Sarod"};
  static const char* layoutInstrument(std::size_t index);

  // `patches` may be null (no bol-view layout then shows a patch).
  TWViewsMgr(TWCompositionsMgr& compositions, const TWPreferences& preferences, const TWPatchTable* patches);
  TWViewsMgr(const TWViewsMgr&) = delete;
  TWViewsMgr& operator=(const TWViewsMgr&) = delete;

  // Views 0 and 1 are emptied and recomputed (`width`: the bol view's pane
  // in pixels); other views are left alone. A view without its composition
  // or current sequence stays empty.
  void refreshLayouts(std::int32_t view, std::int32_t width);
  // Practice part `number` (1 to 3; others do nothing): its slot gets the
  // layouts of its three tracks (an empty entry for a track without an
  // arrangement). Nothing without the part's composition.
  void refreshPracticeLayouts(std::int64_t number);
  // Only the layout of `track` of that part is recomputed (an empty slot
  // first gets three empty entries); nothing for a track outside 0 to 2.
  void refreshPracticeLayout(std::int64_t number, std::int32_t track);
  // The set of `view`; null for an empty slot or a view outside 0 to 4.
  const TWViewLayouts* layoutsOf(std::int32_t view) const;
  // The slot of practice part `number`, -1 outside 1 to 3.
  static std::int32_t practiceView(std::int64_t number);

  // What a performance of `view` needs to highlight its notes, copied from
  // the slot (an empty entry becomes a layout of no channel); null for an
  // empty slot.
  TWHighlightMapPtr highlightMap(std::int32_t view) const;

  // The layout of track `track` of `composition` as the practice view shows
  // it (bol view with the track's channel, patch flag and Sa); null without
  // that track or its arrangement.
  std::unique_ptr<TWViewLayout> practiceLayout(const TWComposition& composition, std::int32_t track) const;
  // The bol-view layout of `sequence` fitted to `width` pixels (its
  // viewScale is set), each element with its tooltip when `toolTips`.
  static std::unique_ptr<TWViewLayout> bolViewLayout(TWRhythmicSequence& sequence, std::int32_t width,
                                                     std::int32_t keyOffset, bool toolTips);
  // The track-view layout of `sequence` on line `line` (its viewScale
  // becomes 1/1): one box per item placed, one per run of cells showing one
  // sequence; silences take their time and draw nothing.
  static std::unique_ptr<TWViewLayout> trackViewLayout(TWRhythmicSequence& sequence, std::int32_t line);
  // The track-view layouts of `composition`, one per track (an empty entry
  // for a track without an arrangement).
  static std::unique_ptr<TWViewLayouts> trackViewLayouts(const TWComposition& composition);
  // The scale fitting one line of `wrapAt` beats (60 pixels a beat) into
  // `width` less both margins; 1/1 when nothing can be fitted (a wrap below
  // one sixtieth of a beat, a width beyond the fractions).
  static LMFraction fittingScale(const LMFraction& wrapAt, std::int32_t width);
  // The folder of the practice view's photographs of instrument `name`.
  static std::string photosPath(const std::string& name);

 private:
  TWCompositionsMgr& compositions_;
  const TWPreferences& preferences_;
  const TWPatchTable* patches_;
  std::array<std::unique_ptr<TWViewLayouts>, kViewSlots> slots_;
};
