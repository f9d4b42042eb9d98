/*
 * Builds the layout trees and holds one per slot: the track view in slot 0, the bol view in slot 1
 * and practice views 1 to 3 in slots 2 to 4. A refresh finds the composition or sequence, walks
 * its cells while summing their widths into a running start, and puts the finished tree into its
 * slot. Readers look at a slot through layoutsOf or take a detached copy with highlightMap.
 * Building a layout is not free of side effects: it stores a view scale in the sequence, which the
 * geometry code then reads back.
 */
#include "views/views_mgr.h"

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "compose/instrument_track.h"
#include "instruments/midi_patch.h"
#include "model/fraction.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_sequence.h"
#include "model/sequenced_item.h"
#include "settings/preferences.h"
#include "views/cell_description.h"
#include "views/view_geometry.h"

namespace {

// The cell holding the sam of a cycle whose sam is not beat 1; 0 otherwise
// (and for a cycle whose beats cannot be divided by).
std::size_t samCellOf(const TWRhythmicSequence& sequence) {
  const auto* cycle = dynamic_cast<const TWRhythmicCycle*>(&sequence);
  // With 0, addElement finds no element before the sam, so samOffset stays 0 and note 1 is the
  // first note of the layout.
  if (cycle == nullptr) return 0;
  try {
    return cycle->samCell();
  } catch (const LMFractionError&) {
    return 0;
  }
}

float beatWidthFor(const LMFraction& scale) {
  try {
    // The host is told whole pixels: a scale of 5/4 gives 75, one of 1/7 gives 8. The rectangles
    // themselves use the exact scale.
    return static_cast<float>((LMFraction(TWViewGeometry::kBeatWidth) * scale).integerPart());
  } catch (const LMFractionError&) {
    return float(TWViewGeometry::kBeatWidth);
  }
}

}  // namespace

const char* TWViewsMgr::layoutInstrument(std::size_t index) {
  constexpr std::size_t known = sizeof(kLayoutInstruments) / sizeof(kLayoutInstruments[0]);
  return index < known ? kLayoutInstruments[index] : "";
}

TWViewsMgr::TWViewsMgr(TWCompositionsMgr& compositions, const TWPreferences& preferences,
                       const TWPatchTable* patches)
    : compositions_(compositions), preferences_(preferences), patches_(patches) {}

std::int32_t TWViewsMgr::practiceView(std::int64_t number) {
  // Number 0 is the composition the track view draws, so it gives -1 like every other number
  // outside 1 to 3; the refresh methods then do nothing.
  return number >= 1 && number <= 3 ? static_cast<std::int32_t>(number) + 1 : -1;
}

const TWViewLayouts* TWViewsMgr::layoutsOf(std::int32_t view) const {
  // The result is null both for a view outside the slots, such as the -1 of practiceView, and for
  // a slot that holds no tree.
  if (view < 0 || static_cast<std::size_t>(view) >= kViewSlots) return nullptr;
  return slots_[static_cast<std::size_t>(view)].get();
}

LMFraction TWViewsMgr::fittingScale(const LMFraction& wrapAt, std::int32_t width) {
  try {
    // The scale makes one line fill the width between two margins of 10: a wrap of 8 beats needs
    // 480 pixels, so a width of 260 gives 240/480 = 1/2. A wrap below 1/60 of a beat truncates to
    // 0 here and would be a division by zero.
    const std::int32_t w60 = (wrapAt * LMFraction(TWViewGeometry::kBeatWidth)).integerPart();
    if (w60 == 0) return LMFraction(1);
    const LMFraction avail = LMFraction(width) - LMFraction(2 * TWViewGeometry::kMargin);
    return avail / LMFraction(w60);
  } catch (const LMFractionError&) {
    return LMFraction(1);
  }
}

std::unique_ptr<TWViewLayout> TWViewsMgr::bolViewLayout(TWRhythmicSequence& sequence, std::int32_t width,
                                                        std::int32_t keyOffset, bool toolTips) {
  const LMFraction scale = fittingScale(sequence.WrapAt(), width);
  // Must come before the loop, since bolViewFormat takes the scale from the sequence and not as an
  // argument.
  sequence.setViewScale(scale);
  auto layout = std::make_unique<TWViewLayout>(beatWidthFor(scale), sequence.NrOfBeats().integerPart(),
                                               sequence.WrapAt().integerPart());
  const std::size_t samCell = samCellOf(sequence);
  LMFraction start;
  for (std::size_t i = 0; i < sequence.cellCount(); ++i) {
    auto element = TWViewGeometry::bolViewElement(sequence, i, start, keyOffset);
    if (toolTips) element->setToolTip(TWCellDescription::of(sequence, i));
    // The element has to be complete here, because addElement counts its piano-roll rectangles
    // once, on entry.
    layout->addElement(std::move(element), samCell);
    try {
      start += sequence.cell(i)->width();
    } catch (const LMFractionError&) {
      // Widths beyond a fraction: the cells after keep the last start.
    }
  }
  return layout;
}

std::unique_ptr<TWViewLayout> TWViewsMgr::trackViewLayout(TWRhythmicSequence& sequence, std::int32_t line) {
  // The track view is not fitted to a width. A practice view of the same arrangement may have left
  // its own scale in the sequence, so it is set back to 1.
  sequence.setViewScale(LMFraction(1));
  auto layout = std::make_unique<TWViewLayout>(float(TWViewGeometry::kBeatWidth), sequence.NrOfBeats().integerPart(),
                                               sequence.WrapAt().integerPart());
  const TWRhythmicItem* silence = sequence.defaultItem();
  LMFraction start;
  try {
    // The loop header does not advance i; both paths through the body have to.
    for (std::size_t i = 0; i < sequence.cellCount();) {
      const TWSequencedItem* cell = sequence.cell(i);
      const TWRhythmicItem* item = cell->item();
      if (item != nullptr && item->isSequence()) {
        // One box for the run of cells showing consecutive cells of it.
        const TWCellRange group = sequence.boundCells(i);
        // The range must begin at i, because start holds the widths before i, and must end at i or
        // later for the loop to advance. For cells 2 to 5 of 1/16 each, one box 1/4 wide is drawn
        // and the loop goes on at cell 6.
        LMFraction width;
        for (std::size_t g = group.first; g <= group.last; ++g) width += sequence.cell(g)->width();
        // The sam cell is 0 because track-view elements have a single format, hence no note
        // rectangles to count.
        layout->addElement(TWViewGeometry::trackViewElement(*item, start, width, sequence.length(),
                                                            sequence.viewScale(), line),
                           0);
        start += width;
        i = group.last + 1;
        continue;
      }
      // A silence (or a cell whose item went) takes its time on the line and
      // draws no box.
      if (item != nullptr && item != silence)
        layout->addElement(TWViewGeometry::trackViewElement(*item, start, cell->width(), sequence.length(),
                                                            sequence.viewScale(), line),
                           0);
      start += cell->width();
      ++i;
    }
  } catch (const LMFractionError&) {
    // The boxes so far stay; the rest of the track cannot be placed.
  }
  return layout;
}

std::unique_ptr<TWViewLayouts> TWViewsMgr::trackViewLayouts(const TWComposition& composition) {
  auto layouts = std::make_unique<TWViewLayouts>();
  for (std::size_t t = 0; t < composition.trackCount(); ++t) {
    const TWInstrumentTrack* track = composition.track(static_cast<std::int64_t>(t));
    TWRhythmicSequence* sequence = track != nullptr ? track->arrangement() : nullptr;
    if (sequence == nullptr) {
      // The empty entry keeps a layout's index equal to its track's index.
      layouts->append(nullptr);
      continue;
    }
    auto layout = trackViewLayout(*sequence, static_cast<std::int32_t>(t));
    layout->setChannel(track->channel());
    layout->setPatchFlag(track->patchFlag());
    layouts->append(std::move(layout));
  }
  return layouts;
}

void TWViewsMgr::refreshLayouts(std::int32_t view, std::int32_t width) {
  if (view == kTrackView) {
    // Emptied before the lookup, so a view whose composition is gone shows nothing instead of its
    // old tree. Pointers obtained from layoutsOf for this slot end here.
    slots_[0].reset();
    if (const TWComposition* composition = compositions_.composition(0)) slots_[0] = trackViewLayouts(*composition);
  } else if (view == kBolView) {
    slots_[1].reset();
    TWRhythmicSequence* sequence = compositions_.currentSequence();
    if (sequence == nullptr) return;
    auto layouts = std::make_unique<TWViewLayouts>();
    auto layout = bolViewLayout(*sequence, width, 0, true);
    layout->setChannel(0);
    const TWMIDIPatch* patch =
        patches_ != nullptr ? patches_->findPatchByName(compositions_.currentBaseName()) : nullptr;
    // Without a patch table, or for a name it does not hold, patch is null and the flag stays
    // false.
    layout->setPatchFlag(patch != nullptr && patch->unavailable);
    layouts->append(std::move(layout));
    slots_[1] = std::move(layouts);
  }
}

std::unique_ptr<TWViewLayout> TWViewsMgr::practiceLayout(const TWComposition& composition,
                                                         std::int32_t track) const {
  const TWInstrumentTrack* held = composition.track(track);
  TWRhythmicSequence* sequence = held != nullptr ? held->arrangement() : nullptr;
  if (sequence == nullptr) return nullptr;
  // The track number doubles as the pane number when the width is looked up, and the track's sa
  // shifts the keys of the piano roll.
  auto layout = bolViewLayout(*sequence, preferences_.practiceViewWidth(track), held->sa(), false);
  layout->setChannel(held->channel());
  layout->setPatchFlag(held->patchFlag());
  return layout;
}

void TWViewsMgr::refreshPracticeLayouts(std::int64_t number) {
  const std::int32_t view = practiceView(number);
  if (view < 0) return;
  const TWComposition* composition = compositions_.composition(number);
  // Unlike refreshLayouts, this leaves the old tree in place when there is no composition.
  if (composition == nullptr) return;
  auto layouts = std::make_unique<TWViewLayouts>();
  for (std::size_t t = 0; t < kPracticeTracks; ++t)
    layouts->append(practiceLayout(*composition, static_cast<std::int32_t>(t)));
  // The slot changes only after every track's layout is built.
  slots_[static_cast<std::size_t>(view)] = std::move(layouts);
}

void TWViewsMgr::refreshPracticeLayout(std::int64_t number, std::int32_t track) {
  const std::int32_t view = practiceView(number);
  if (view < 0 || track < 0 || static_cast<std::size_t>(track) >= kPracticeTracks) return;
  const TWComposition* composition = compositions_.composition(number);
  if (composition == nullptr) return;
  auto& slot = slots_[static_cast<std::size_t>(view)];
  // replace throws past the end, so a fresh slot first gets an empty entry for each practice
  // track; the others stay empty until they are refreshed.
  if (!slot) {
    slot = std::make_unique<TWViewLayouts>();
    for (std::size_t t = 0; t < kPracticeTracks; ++t) slot->append(nullptr);
  }
  slot->replace(static_cast<std::size_t>(track), practiceLayout(*composition, track));
}

TWHighlightMapPtr TWViewsMgr::highlightMap(std::int32_t view) const {
  const TWViewLayouts* layouts = layoutsOf(view);
  if (layouts == nullptr) return nullptr;
  auto map = std::make_shared<TWHighlightMap>(layouts->layoutCount());
  for (std::size_t i = 0; i < layouts->layoutCount(); ++i) {
    const TWViewLayout* layout = layouts->layout(i);
    if (layout == nullptr) continue;  // no channel: never highlighted
    // Entries keep the index of their layout, and a skipped one keeps its default values.
    TWHighlightLayout& copy = (*map)[i];
    copy.channel = layout->channel();
    copy.patchFlag = layout->patchFlag();
    // The offset is a sum of rectangle counts starting at 0, so the cast does not change it.
    copy.samOffset = static_cast<std::uint32_t>(layout->samOffset());
    copy.rectMap = layout->rectMap();
  }
  return map;
}

std::string TWViewsMgr::photosPath(const std::string& name) {
  std::string folder = name;
  const std::size_t open = folder.find('(');
  // Drops the bracket and the one character before it, taken to be a blank: "Tabla (C)" becomes
  // "Tabla". A name that starts with the bracket becomes empty, which also avoids computing 0 - 1.
  if (open != std::string::npos) folder.resize(open == 0 ? 0 : open - 1);
  // Compared after the cut, so "Harmonium 2 (C)" is mapped to "Harmonium" as well.
  if (folder == "Harmonium 2") folder = "Harmonium";
  if (folder == "Tumbak Nari") folder = "Tumbak";
  return ".\\Resources\\Photos\\" + folder + "\\";
}
