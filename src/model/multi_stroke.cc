#include "model/multi_stroke.h"

#include <cstdio>
#include <vector>

#include "library/factory.h"
#include "library/swar.h"
#include "library/swar_manager.h"
#include "model/any_stroke.h"
#include "model/legacy_strokes.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "platform/rw_stream.h"

void TWStrokeSet::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  const bool legacy = !in.readsAtLeast("VN300");
  std::uint32_t count;
  in >> count;
  owner_->legacy_ = legacy;
  for (std::uint32_t i = 0; i < count; ++i) {
    bool created = false;
    if (legacy) {
      // Legacy strokes belong to the strokes manager (they registered while
      // they were read); the set only refers to them.
      TWStroke* stroke = in.restoreTyped<TWStroke>(created);
      if (stroke == nullptr) throw RWCorruptStreamError("null member in a stroke set");
      insert(stroke);
      continue;
    }
    TWAnyStroke* stroke = in.restoreTyped<TWAnyStroke>(created);
    if (!created) throw RWCorruptStreamError("a stroke set member is null or held by another set");
    // Owned by the set from here on. New in the stream, so no member is
    // this object: it goes in without a search.
    add(stroke);
  }
}

// The member set is left to its default initializer, so its owner pointer refers to this object
// and not to the source.
TWMultiStroke::TWMultiStroke(const TWMultiStroke& other) : RWCollectable(other), TWHostNamed(other) {
  copyFrom(other);
}

TWMultiStroke& TWMultiStroke::operator=(const TWMultiStroke& other) {
  // Without this test, self-assignment would destroy the strokes and then copy from the emptied
  // set.
  if (&other == this) return *this;
  destroyOwned();
  copyFrom(other);
  return *this;
}

TWMultiStroke::~TWMultiStroke() { destroyOwned(); }

void TWMultiStroke::copyFrom(const TWMultiStroke& other) {
  // The flag comes first because it decides, member by member, between sharing the pointer and
  // making a deep copy.
  legacy_ = other.legacy_;
  for (RWCollectable* member : other.strokes_) {
    if (legacy_)
      strokes_.insert(member);  // shared legacy strokes stay the manager's
    else
      strokes_.insert(new TWAnyStroke(*static_cast<const TWAnyStroke*>(member)));
  }
}

void TWMultiStroke::destroyOwned() {
  // Legacy members are the strokes manager's, which may already have
  // destroyed them: they are not even looked at.
  if (legacy_)
    strokes_.clear();
  else
    strokes_.clearAndDestroy();
  // An emptied set counts as current again, so it can accept new strokes.
  legacy_ = false;
}

void TWMultiStroke::clear() { destroyOwned(); }

bool TWMultiStroke::operator==(const TWMultiStroke& other) const {
  if (this == &other) return true;
  if (entries() != other.entries()) return false;
  if (legacy_ || other.legacy_) {
    if (legacy_ != other.legacy_) return false;
    for (RWCollectable* member : strokes_)
      if (!other.strokes_.contains(member)) return false;
    return true;
  }
  // Position does not matter here: a set holding x then y equals one holding y then x.
  for (RWCollectable* mine : strokes_) {
    const auto& stroke = *static_cast<const TWAnyStroke*>(mine);
    bool found = false;
    for (RWCollectable* theirs : other.strokes_)
      if (stroke.equals(*static_cast<const TWAnyStroke*>(theirs))) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

bool TWMultiStroke::unusedSlot12(const RWCollectable*) const { return false; }

bool TWMultiStroke::convertLegacyStrokes(TWInstrument& instrument) {
  if (!legacy_) return true;
  // The pointers are moved aside first, because the set must be empty and the flag off before add
  // accepts anything. The old strokes are not deleted, as they belong to the manager. Conversions
  // that turn out equal merge into one.
  std::vector<TWStroke*> former;
  for (RWCollectable* member : strokes_) former.push_back(static_cast<TWStroke*>(member));
  strokes_.clear();
  legacy_ = false;
  for (const TWStroke* stroke : former) add(stroke->toAnyStroke(instrument));
  return true;
}

// Callers must go on with the returned pointer, since the stroke they gave may already be
// destroyed. A null result means nothing was added; a stroke offered to a legacy set is destroyed
// too.
TWAnyStroke* TWMultiStroke::insert(std::unique_ptr<TWAnyStroke> stroke) {
  if (stroke == nullptr) return nullptr;
  if (legacy_) return nullptr;  // a set of legacy strokes takes none until converted
  for (RWCollectable* member : strokes_) {
    auto* held = static_cast<TWAnyStroke*>(member);
    if (held->equals(*stroke)) return held;  // the given one dies here
  }
  TWAnyStroke* adopted = stroke.release();
  strokes_.insert(adopted);
  return adopted;
}

std::size_t TWMultiStroke::add(std::unique_ptr<TWAnyStroke> stroke) {
  insert(std::move(stroke));
  return entries();
}

bool TWMultiStroke::holds(const TWAnyStroke* stroke) const {
  if (stroke == nullptr || legacy_) return false;
  // Only addresses are compared, so the argument is never dereferenced.
  for (RWCollectable* member : strokes_)
    if (member == stroke) return true;
  return false;
}

bool TWMultiStroke::remove(TWAnyStroke* stroke) {
  // Only a stroke this set holds is destroyed: the host may hand over a
  // stroke of another cell's set.
  if (!holds(stroke)) return false;
  // The reference goes before the delete, so the set never holds a dangling pointer.
  strokes_.removeReference(stroke);
  delete stroke;
  return true;
}

TWAnyStroke* TWMultiStroke::at(std::size_t index) const {
  // The null answer is what ends the loops below that count up through at; on a legacy set they
  // stop before the first step.
  if (legacy_ || index >= strokes_.entries()) return nullptr;
  return static_cast<TWAnyStroke*>(*(strokes_.begin() + static_cast<std::ptrdiff_t>(index)));
}

TWSwar* TWMultiStroke::firstNote() const {
  const TWAnyStroke* stroke = first();
  return stroke ? stroke->note() : nullptr;
}

void TWMultiStroke::setEmphasisAll(std::int32_t value) {
  for (std::size_t i = 0; TWAnyStroke* stroke = at(i); ++i) stroke->setEmphasis(value);
}

void TWMultiStroke::setPitchAll(std::int32_t value) {
  for (std::size_t i = 0; TWAnyStroke* stroke = at(i); ++i) stroke->setPitch(value);
}

void TWMultiStroke::rebind(TWFactory& library) {
  if (legacy_) return;
  // Each stroke is replaced by a rebound copy in the same order, so pointers obtained earlier from
  // at or insert are dangling after this call.
  std::vector<TWAnyStroke*> former;
  for (RWCollectable* member : strokes_) former.push_back(static_cast<TWAnyStroke*>(member));
  strokes_.clear();
  for (TWAnyStroke* stroke : former) {
    auto copy = std::make_unique<TWAnyStroke>(*stroke);
    delete stroke;
    copy->rebind(library);
    strokes_.insert(copy.release());
  }
}

void TWMultiStroke::rebindSounds(TWInstrument& instrument) {
  for (std::size_t i = 0; TWAnyStroke* stroke = at(i); ++i) stroke->rebindSound(instrument);
}

TWAnyStroke* TWMultiStroke::addFromText(TWInstrument& instrument, const TWSwarManager& notes, const RWCString& text,
                                        std::int32_t emphasis, std::int32_t pitch, std::int32_t octave,
                                        const RWCString& style) {
  // The text splits at the first colon and both halves are trimmed: "A : B" gives "A" and "B".
  // Without a colon the whole text is the left half and the right one is empty.
  std::size_t colon = text.first(':');
  RWCString left = (colon == RW_NPOS ? text : text(0, colon)).strip(RWCString::both);
  RWCString right = (colon == RW_NPOS ? RWCString() : text.from(colon + 1)).strip(RWCString::both);
  TWInstrumentSound* sound = nullptr;
  TWSwar* note = nullptr;
  // The left half names a part on a rhythmic instrument, where the note stays null, but the sound
  // itself on the others.
  if (instrument.isRhythmic()) {
    TWInstrumentPart* part = instrument.findPart(left);
    if (part == nullptr) return nullptr;
    sound = part->findSound(right);
  } else {
    note = notes.findByName(right.view(), octave, instrument.hindustaniNames());
    if (note == nullptr) return nullptr;
    sound = instrument.findSound(left);
  }
  if (sound == nullptr) return nullptr;
  return insert(std::make_unique<TWAnyStroke>(sound, note, style, emphasis, pitch));
}

std::string TWMultiStroke::list(const std::string& separator) const {
  std::string text;
  RWCString previousPart;
  for (std::size_t i = 0; const TWAnyStroke* stroke = at(i); ++i) {
    std::string piece = handleText(stroke) + separator;
    RWCString partName = stroke->partName();
    // Only the previous stroke's part is compared. A stroke goes to the end when its part sorts
    // before that one, otherwise to the front: parts A then B list B's stroke first.
    if (previousPart > partName)
      text += piece;
    else
      text.insert(0, piece);
    previousPart = partName;
  }
  return text;
}

std::string TWMultiStroke::describe() const {
  std::string text;
  for (std::size_t i = 0; const TWAnyStroke* stroke = at(i); ++i) {
    RWCString strokeName = stroke->name();
    // The first call only measures. The second writes into a string of that length, with one more
    // byte allowed for the terminator the string already reserves; a failed measurement gives an
    // empty piece.
    int size = std::snprintf(nullptr, 0, " %s [E:%i, P:%i]", strokeName.data(), stroke->emphasis(), stroke->pitch());
    std::string piece(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(piece.data(), piece.size() + 1, " %s [E:%i, P:%i]", strokeName.data(), stroke->emphasis(),
                  stroke->pitch());
    // The new piece is compared with the whole text so far, so " A" followed by " B" comes out as
    // " B A".
    if (text > piece)
      text += piece;
    else
      text.insert(0, piece);
  }
  return text;
}

void TWMultiStroke::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  strokes_.recursiveSaveOn(out);
}

void TWMultiStroke::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  // Whatever was held before goes: a read replaces the set (a set just
  // made holds nothing to let go).
  if (legacy_ || !strokes_.isEmpty()) destroyOwned();
  strokes_.recursiveRestoreFrom(in);
  if (legacy_) exchangeLegacyMembers(in);
}

void TWMultiStroke::exchangeLegacyMembers(RWvistream& in) {
  TWStrokesManager& manager = TWStrokesManager::of(in);
  std::vector<TWStroke*> former;
  for (RWCollectable* member : strokes_) former.push_back(static_cast<TWStroke*>(member));
  strokes_.clear();
  for (TWStroke* stroke : former) {
    // Strokes that are not audible stay as read. Audible ones are swapped for the manager's
    // instance with the same name, emphasis, pitch and note, or dropped when it returns null.
    TWStroke* kept = stroke;
    if (stroke->isAudible())
      kept = manager.sharedStroke(stroke->name(), stroke->emphasis().value(), stroke->pitch().value(),
                                  stroke->legacyNote());
    if (kept != nullptr) strokes_.insert(kept);
  }
}
