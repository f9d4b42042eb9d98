/*
 * Backs a single playable item with a stroke set and answers its names, signs and streaming from
 * that set. A stored alias wins; otherwise the text is worked out from the first note at each
 * call, so it follows later changes to the strokes. Rebinding and legacy conversion reach the
 * strokes through the item's library, and do nothing to them when it has none.
 */
#include "model/melodic_stroke.h"

#include <string>

#include "library/factory.h"
#include "library/names_list.h"
#include "library/swar.h"
#include "model/any_stroke.h"
#include "instruments/instrument.h"
#include "platform/rw_stream.h"

TWMelodicStroke::TWMelodicStroke(const RWCString& name, const RWCString& comments, TWFolder* folder)
    : TWRhythmicItem(name, comments, folder) {}

TWMelodicStroke::TWMelodicStroke(const RWCString& name, const RWCString& comments, TWFolder* folder,
                                 std::unique_ptr<TWAnyStroke> stroke)
    : TWRhythmicItem(name, comments, folder) {
  // The set takes ownership here; a null stroke leaves it empty.
  strokes_.add(std::move(stroke));
}

TWMelodicStroke::TWMelodicStroke(const TWMelodicStroke& other)
    : TWRhythmicItem(other),
      // A copy fixes the derived texts: it may live where the note's names
      // are asked for in another tradition.
      alias_(other.alias(0)),
      vernacularAlias_(other.vernacularAlias(0)),
      extraA_(other.extraA_),
      extraB_(other.extraB_),
      strokes_(other.strokes_) {}

bool TWMelodicStroke::hindustani() const {
  const TWFactory* own = library();
  const TWInstrument* instrument = own ? own->owner() : nullptr;
  // An item without a library, or whose library has no owner, uses the Hindustani names.
  return instrument == nullptr || instrument->hindustaniNames();
}

RWCollectableString TWMelodicStroke::alias(std::size_t) const {
  if (!alias_.isNull()) return alias_;
  // This is also null while the set holds legacy strokes, so the derived text is "-" until they
  // are converted.
  const TWSwar* note = strokes_.firstNote();
  return note ? RWCollectableString(note->name(hindustani())) : RWCollectableString("-");
}

RWCollectableString TWMelodicStroke::vernacularAlias(std::size_t) const {
  if (!vernacularAlias_.isNull()) return vernacularAlias_;
  const TWSwar* note = strokes_.firstNote();
  return note ? RWCollectableString(note->vernacularName(hindustani())) : RWCollectableString("-");
}

bool TWMelodicStroke::hasSameShape(const TWRhythmicItem* other) const {
  return other != nullptr && !other->isSequence();
}

void TWMelodicStroke::rebind() {
  if (TWFactory* own = library()) strokes_.rebind(*own);
}

RWCString TWMelodicStroke::strokeSign(std::size_t) {
  if (strokes_.isMultiple()) return "";
  const TWSwar* note = strokes_.firstNote();
  if (note == nullptr) return "";
  std::string text;
  // The sign picks the leading digit and the size follows it: octave -1 on a komal note gives
  // "21", separator, "00", separator. Octave 0 adds nothing.
  const int octave = note->octave();
  if (octave > 0) text.append("1").append(std::to_string(octave)).append(kNamesSeparator);
  if (octave < 0) text.append("2").append(std::to_string(-octave)).append(kNamesSeparator);
  if (note->komal()) text.append("00").append(kNamesSeparator);
  if (note->tivra()) text.append("01").append(kNamesSeparator);
  return text;
}

bool TWMelodicStroke::convertLegacy() {
  TWFactory* own = library();
  // Without an instrument the strokes stay as they are; the result is true either way, so it does
  // not tell whether anything was converted.
  if (TWInstrument* instrument = own ? own->owner() : nullptr) strokes_.convertLegacyStrokes(*instrument);
  return true;
}

void TWMelodicStroke::rebindSounds(TWInstrument* instrument) {
  if (instrument != nullptr) strokes_.rebindSounds(*instrument);
}

void TWMelodicStroke::saveGuts(RWvostream& out) const {
  TWRhythmicItem::saveGuts(out);
  strokes_.recursiveSaveOn(out);
  alias_.recursiveSaveOn(out);
  vernacularAlias_.recursiveSaveOn(out);
  extraA_.recursiveSaveOn(out);
  extraB_.recursiveSaveOn(out);
}

void TWMelodicStroke::restoreGuts(RWvistream& in) {
  // The fields carry no labels, so this order must stay the same as in saveGuts.
  TWRhythmicItem::restoreGuts(in);
  strokes_.recursiveRestoreFrom(in);
  alias_.recursiveRestoreFrom(in);
  vernacularAlias_.recursiveRestoreFrom(in);
  extraA_.recursiveRestoreFrom(in);
  extraB_.recursiveRestoreFrom(in);
}
