// A melodic stroke: the item of a library of a melodic, stringed, wind or
// drone instrument that plays a set of strokes, normally one sound at one
// note (several make a chord). It names itself after its note when it has no
// alias of its own, and gives its cells the notation signs of that note.
#pragma once

#include "model/multi_stroke.h"
#include "model/rhythmic_item.h"

class TWAnyStroke;

class TWMelodicStroke : public TWRhythmicItem {
  VELA_COLLECTABLE(TWMelodicStroke, 158)

 public:
  TWMelodicStroke() = default;
  TWMelodicStroke(const RWCString& name, const RWCString& comments, TWFolder* folder);
  // As above, then `stroke` is added to the set.
  TWMelodicStroke(const RWCString& name, const RWCString& comments, TWFolder* folder,
                  std::unique_ptr<TWAnyStroke> stroke);
  // The item part; alias and vernacular alias as the source answers them
  // (derived texts become the copy's own); extras; a copy of the strokes.
  TWMelodicStroke(const TWMelodicStroke& other);
  ~TWMelodicStroke() override = default;

  // ---- The item slots.
  void unusedSlot16(RWCollectable*) override {}
  TWRhythmicItem* resolve(std::size_t) override { return this; }
  // The alias; when empty, the name of the first stroke's note (Hindustani
  // unless the instrument's tradition is above 1); "-" without strokes.
  RWCollectableString alias(std::size_t index) const override;
  int kind() const override { return 8; }
  TWRhythmicItem* clone() const override { return new TWMelodicStroke(*this); }
  bool hasSameShape(const TWRhythmicItem* other) const override;
  void rebind() override;
  int legacyValueA(std::size_t) const override { return kNoLegacyValueA; }
  int legacyValueB(std::size_t) const override { return kNoLegacyValueB; }
  TWMultiStroke* strokes(std::size_t) override { return &strokes_; }
  // The note's codes, each followed by the names separator: "1" and the
  // octave above the middle one, or "2" and the octave below; "00" for a
  // komal and "01" for a tivra note. "" for a chord or a stroke without note.
  RWCString strokeSign(std::size_t index) override;
  // Converts the legacy strokes for the instrument of the item's library.
  bool convertLegacy() override;
  // As alias, with the vernacular texts.
  RWCollectableString vernacularAlias(std::size_t index) const override;
  void rebindSounds(TWInstrument* instrument) override;
  TWSpecificSequence* specific(std::size_t) override { return nullptr; }

  const RWCollectableString& ownAlias() const { return alias_; }
  const RWCollectableString& ownVernacularAlias() const { return vernacularAlias_; }
  void setAlias(const RWCString& text) { alias_ = RWCollectableString(text); }
  void setVernacularAlias(const RWCString& text) { vernacularAlias_ = RWCollectableString(text); }
  const RWCollectableString& extraA() const { return extraA_; }
  const RWCollectableString& extraB() const { return extraB_; }
  void setExtras(const RWCString& a, const RWCString& b) {
    extraA_ = RWCollectableString(a);
    extraB_ = RWCollectableString(b);
  }
  TWMultiStroke& strokeSet() { return strokes_; }
  const TWMultiStroke& strokeSet() const { return strokes_; }

  // The item part; strokes, alias, vernacularAlias, extraA, extraB.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  bool hindustani() const;

  RWCollectableString alias_;
  RWCollectableString vernacularAlias_;
  RWCollectableString extraA_;
  RWCollectableString extraB_;
  TWMultiStroke strokes_;
};
