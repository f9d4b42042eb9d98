/*
 * Stores a joined stroke and brings items of old files to the current form. Reading a file older
 * than "VN300" fills only the two legacy references; convertLegacy later turns them into strokes
 * of the library's instrument and drops them. Saving writes the strokes but not the legacy
 * references, so the conversion has to come before a save.
 */
#include "model/joined_stroke.h"

#include "library/factory.h"
#include "model/any_stroke.h"
#include "model/legacy_strokes.h"
#include "instruments/instrument.h"
#include "platform/rw_stream.h"

TWJoinedStroke::TWJoinedStroke(const RWCString& name, const RWCString& comments, TWFolder* folder,
                               TWStroke* legacyStrokeA, TWStroke* legacyStrokeB)
    : TWRhythmicItem(name, comments, folder), legacyStrokeA_(legacyStrokeA), legacyStrokeB_(legacyStrokeB) {}

TWJoinedStroke::TWJoinedStroke(const TWJoinedStroke& other)
    : TWRhythmicItem(other),
      vernacularAlias_(other.vernacularAlias_),
      alias_(other.alias_),
      legacyStrokeA_(other.legacyStrokeA_),
      legacyStrokeB_(other.legacyStrokeB_),
      strokes_(other.strokes_) {}

bool TWJoinedStroke::hasSameShape(const TWRhythmicItem* other) const {
  // Checks null before the call, so a missing item counts as a different shape.
  return other != nullptr && !other->isSequence();
}

void TWJoinedStroke::rebind() {
  if (TWFactory* own = library()) strokes_.rebind(*own);
}

bool TWJoinedStroke::convertLegacy() {
  TWFactory* own = library();
  TWInstrument* instrument = own ? own->owner() : nullptr;
  // Without an instrument the method leaves before anything is cleared, so both legacy references
  // stay available for a later call.
  if (instrument == nullptr) return true;
  strokes_.clear();
  for (TWStroke* legacy : {legacyStrokeA_, legacyStrokeB_})
    if (legacy != nullptr) strokes_.add(legacy->toAnyStroke(*instrument));
  legacyStrokeA_ = nullptr;
  legacyStrokeB_ = nullptr;
  return true;
}

void TWJoinedStroke::rebindSounds(TWInstrument* instrument) {
  if (instrument != nullptr) strokes_.rebindSounds(*instrument);
}

void TWJoinedStroke::saveGuts(RWvostream& out) const {
  TWRhythmicItem::saveGuts(out);
  vernacularAlias_.recursiveSaveOn(out);
  alias_.recursiveSaveOn(out);
  strokes_.recursiveSaveOn(out);
}

void TWJoinedStroke::restoreGuts(RWvistream& in) {
  TWRhythmicItem::restoreGuts(in);
  const bool legacy = !in.readsAtLeast("VN300");
  // The two references stand before the texts, while the old integer stands after them, hence the
  // two separate branches on the same flag.
  if (legacy) {
    // Owned by the strokes manager, which they registered with while read.
    legacyStrokeA_ = in.restoreTyped<TWStroke>();
    legacyStrokeB_ = in.restoreTyped<TWStroke>();
  }
  vernacularAlias_.recursiveRestoreFrom(in);
  alias_.recursiveRestoreFrom(in);
  if (legacy) {
    legacyValue_ = std::make_unique<RWCollectableInt>();
    legacyValue_->recursiveRestoreFrom(in);
  } else {
    strokes_.recursiveRestoreFrom(in);
  }
}
