// The strokes struck together in one cell: a bol such as "Dha" is a right-hand
// and a left-hand stroke at once. An empty set is a silence.
//
// The set owns its strokes and never holds two that are `equals`. It is a
// hashed set by identity: two different stroke objects are two members even
// when they are equal, which is why `add` checks `equals` itself and `remove`
// takes out exactly the object it is given.
//
// A set read from a file older than "VN300" holds legacy strokes instead,
// which the strokes manager owns (model/legacy_strokes.h); such a set only
// refers to them until convertLegacyStrokes replaces them by strokes of its
// own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/handle_registry.h"
#include "platform/rw_collectable.h"
#include "platform/rw_hashed.h"

class TWAnyStroke;
class TWFactory;
class TWInstrument;
class TWSwar;
class TWSwarManager;
class TWMultiStroke;
class TWRenderTarget;
class LMFraction;
struct TWPassPlace;

// The member set as it is stored: when read, it accepts only strokes of the
// layout the file's version holds, and current strokes only as new objects
// (a back reference would give one stroke two owners).
class TWStrokeSet : public RWSet {
 public:
  explicit TWStrokeSet(TWMultiStroke* owner) : owner_(owner) {}
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;

 private:
  TWMultiStroke* owner_;
};

class TWMultiStroke : public RWCollectable, public TWHostNamed {
  VELA_COLLECTABLE(TWMultiStroke, 159)

 public:
  TWMultiStroke() = default;
  // A copy of each stroke of `other`.
  TWMultiStroke(const TWMultiStroke& other);
  // Nothing when `other` is this set; otherwise destroys the strokes and
  // copies those of `other`.
  TWMultiStroke& operator=(const TWMultiStroke& other);
  // Destroys the strokes it owns.
  ~TWMultiStroke() override;

  // This very set, or the same number of strokes with every stroke of this
  // set `equals` to one of `other`.
  bool operator==(const TWMultiStroke& other) const;
  bool operator!=(const TWMultiStroke& other) const { return !(*this == other); }

  // ---- Slots 12 and 13.
  // A slot with one argument that always answers false.
  virtual bool unusedSlot12(const RWCollectable* argument) const;
  // Replaces the legacy strokes by their conversion for `instrument`
  // (silences and strokes that cannot be converted are left out); true. A set
  // of current strokes is left as it is.
  virtual bool convertLegacyStrokes(TWInstrument& instrument);

  // Takes `stroke` over. When an `equals` stroke is already held the given
  // one is destroyed; returns the number of strokes. Null adds nothing.
  std::size_t add(std::unique_ptr<TWAnyStroke> stroke);
  // As add, returning the stroke the set now holds for it: the given one, or
  // the equal one already held.
  TWAnyStroke* insert(std::unique_ptr<TWAnyStroke> stroke);
  // Removes and destroys `stroke` when this set holds that very object;
  // false (nothing destroyed) otherwise.
  bool remove(TWAnyStroke* stroke);
  // Whether this set holds that very object.
  bool holds(const TWAnyStroke* stroke) const;
  // Destroys every stroke.
  void clear();

  std::size_t entries() const { return strokes_.entries(); }
  bool isEmpty() const { return strokes_.isEmpty(); }
  bool isMultiple() const { return strokes_.entries() > 1; }
  // The stroke at `index` in iteration order (the order of insertion), or
  // null past the end or while the set holds legacy strokes.
  TWAnyStroke* at(std::size_t index) const;
  TWAnyStroke* first() const { return at(0); }
  // The note of `first`, or null.
  TWSwar* firstNote() const;
  // The members as stored (current or legacy strokes).
  const RWSet& members() const { return strokes_; }
  // Whether the members are legacy strokes the strokes manager owns.
  bool holdsLegacyStrokes() const { return legacy_; }

  void setEmphasisAll(std::int32_t value);
  void setPitchAll(std::int32_t value);
  // Exist as host operations and change nothing: a stroke's octave is its
  // note's, and a style is set stroke by stroke.
  void setOctaveAll(std::int32_t) {}
  void setStyleAll(const RWCString&) {}

  // Re-attaches every stroke to `library`'s instrument (TWAnyStroke::rebind).
  void rebind(TWFactory& library);
  // TWAnyStroke::rebindSound on every stroke.
  void rebindSounds(TWInstrument& instrument);

  // Adds the stroke the host describes by a sound's display text (see
  // TWInstrument::availableSounds): "part : sound" for a rhythmic instrument,
  // "sound : note name" otherwise, the note taken in `octave`. Returns the
  // stroke the set holds for it (an equal stroke already there is returned
  // and the set is unchanged), or null when the text names no part, sound or
  // note.
  TWAnyStroke* addFromText(TWInstrument& instrument, const TWSwarManager& notes, const RWCString& text,
                           std::int32_t emphasis, std::int32_t pitch, std::int32_t octave,
                           const RWCString& style);

  // The host's list of the strokes: each stroke's handle followed by
  // `separator`, grouped by part name.
  std::string list(const std::string& separator) const;
  // Strikes every stroke of the set, in iteration order, at `rel` of the
  // pass at `place` (cell `cell` of the sequence passed over). A set of
  // legacy strokes strikes nothing.
  void render(TWRenderTarget& target, const TWPassPlace& place, const LMFraction& rel, std::size_t cell) const;
  // The description of cell tooltips: " name [E:emphasis, P:pitch]" per
  // stroke; "" for an empty set.
  std::string describe() const;

  // strokes (in place). A file older than "VN300" holds legacy strokes, which
  // are exchanged for the strokes manager's shared instances.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  friend class TWStrokeSet;
  void destroyOwned();
  void copyFrom(const TWMultiStroke& other);
  void exchangeLegacyMembers(RWvistream& in);

  TWStrokeSet strokes_{this};
  bool legacy_ = false;
};
