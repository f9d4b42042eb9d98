// A bol: the rhythmic item of a library that names a set of strokes struck
// together, with its alias and its vernacular alias for display. Cells play
// joined strokes; rendering strikes their strokes.
//
// Items of files older than "VN300" name their strokes by two legacy strokes
// instead (owned by the strokes manager); convertLegacy turns them into
// strokes of the item's instrument.
#pragma once

#include <memory>

#include "model/multi_stroke.h"
#include "model/rhythmic_item.h"

class TWStroke;

class TWJoinedStroke : public TWRhythmicItem {
  VELA_COLLECTABLE(TWJoinedStroke, 102)

 public:
  TWJoinedStroke() = default;
  // A new item of a library; the library passes its silence for both legacy
  // strokes.
  TWJoinedStroke(const RWCString& name, const RWCString& comments, TWFolder* folder,
                 TWStroke* legacyStrokeA, TWStroke* legacyStrokeB);
  // The item part, both texts, both legacy references and a copy of the
  // strokes.
  TWJoinedStroke(const TWJoinedStroke& other);
  ~TWJoinedStroke() override = default;

  // ---- The item slots.
  bool uses(const TWRhythmicItem*) const override { return false; }
  bool isSequence() const override { return false; }
  TWRhythmicItem* resolve(std::size_t) override { return this; }
  RWCollectableString alias(std::size_t) const override { return alias_; }
  int kind() const override { return 2; }
  TWRhythmicItem* clone() const override { return new TWJoinedStroke(*this); }
  // True exactly when the other item is not a sequence.
  bool hasSameShape(const TWRhythmicItem* other) const override;
  // Re-attaches the strokes to the instrument of the item's own library.
  void rebind() override;
  int legacyValueA(std::size_t) const override { return kNoLegacyValueA; }
  int legacyValueB(std::size_t) const override { return kNoLegacyValueB; }
  TWMultiStroke* strokes(std::size_t) override { return &strokes_; }
  RWCString strokeSign(std::size_t) override { return ""; }
  // Replaces the strokes by the conversion of both legacy strokes for the
  // instrument of the item's library; both legacy references become null.
  // True (also when the item has no library: nothing is converted then).
  bool convertLegacy() override;
  RWCollectableString vernacularAlias(std::size_t) const override { return vernacularAlias_; }
  void rebindSounds(TWInstrument* instrument) override;
  TWSpecificSequence* specific(std::size_t) override { return nullptr; }

  void setAlias(const RWCString& text) { alias_ = RWCollectableString(text); }
  void setVernacularAlias(const RWCString& text) { vernacularAlias_ = RWCollectableString(text); }
  TWMultiStroke& strokeSet() { return strokes_; }
  const TWMultiStroke& strokeSet() const { return strokes_; }
  TWStroke* legacyStrokeA() const { return legacyStrokeA_; }
  TWStroke* legacyStrokeB() const { return legacyStrokeB_; }

  // The item part; vernacularAlias; alias; strokes. A file older than
  // "VN300" holds the two legacy strokes after the item part and an integer
  // in place of the strokes.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  RWCollectableString vernacularAlias_;
  RWCollectableString alias_;
  TWStroke* legacyStrokeA_ = nullptr;
  TWStroke* legacyStrokeB_ = nullptr;
  TWMultiStroke strokes_;
  // The integer old files hold in place of the strokes. Kept, not dropped:
  // the stream may refer back to it until it is done.
  std::unique_ptr<RWCollectableInt> legacyValue_;
};
