// The tracks as the selection sees them: finding a track by slot and index,
// telling whether an item is one of a track's items, and forgetting what the
// selection names inside a composition that is about to be destroyed.
#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_item.h"

namespace {

// Whether `library` belongs to the own instrument of one of the tracks.
bool heldByTracks(const TWComposition& composition, const TWFactory* library) {
  if (library == nullptr || library->owner() == nullptr) return false;
  for (std::size_t i = 0; i < composition.trackCount(); ++i) {
    const TWInstrumentTrack* track = composition.track(static_cast<std::int64_t>(i));
    if (track->ownsInstrument() && track->instrument() == library->owner()) return true;
  }
  return false;
}

}  // namespace

TWInstrumentTrack* TWCompositionsMgr::track(std::int64_t slot, std::int64_t index) const {
  TWComposition* held = composition(slot);
  return held != nullptr ? held->track(index) : nullptr;
}

TWInstrumentTrack* TWCompositionsMgr::trackOfItem(const TWRhythmicItem* item) const {
  const TWComposition* main = composition(0);
  if (item == nullptr || main == nullptr) return nullptr;
  const TWFactory* library = item->library();
  if (library == nullptr || library->owner() == nullptr) return nullptr;
  for (std::size_t i = 0; i < main->trackCount(); ++i) {
    TWInstrumentTrack* candidate = main->track(static_cast<std::int64_t>(i));
    // An item composition's track refers to a base's instrument; only a
    // track's own copy makes the item a track item.
    if (candidate->ownsInstrument() && candidate->instrument() == library->owner()) return candidate;
  }
  return nullptr;
}

bool TWCompositionsMgr::isCompositionItem(const TWRhythmicItem* item) const {
  const TWFactory* library = item != nullptr ? item->library() : nullptr;
  if (library == nullptr || library->owner() == nullptr) return false;
  for (std::size_t slot = 0; slot < kCompositionSlots; ++slot) {
    const TWComposition* held = composition(static_cast<std::int64_t>(slot));
    if (held == nullptr) continue;
    for (std::size_t i = 0; i < held->trackCount(); ++i) {
      const TWInstrumentTrack* track = held->track(static_cast<std::int64_t>(i));
      if (track->ownsInstrument() && track->instrument() == library->owner()) return true;
    }
  }
  return false;
}

void TWCompositionsMgr::forgetCompositionSelection(const TWComposition& composition) {
  // The undo copy may be a copy of one of its items.
  clearUndo();
  if (currentItem_ != nullptr && heldByTracks(composition, currentItem_->library())) currentItem_ = nullptr;
  if (currentFolder_ != nullptr && heldByTracks(composition, currentFolder_->factory())) currentFolder_ = nullptr;
  if (&composition == compositions_[0].get()) currentTrack_ = -1;
  if (TWFolder* folder = clipboard_.liveFolder(); folder != nullptr && heldByTracks(composition, folder->factory()))
    cancelCopy();
  if (TWRhythmicItem* item = clipboard_.liveItem(); item != nullptr && heldByTracks(composition, item->library()))
    cancelCopy();
}
