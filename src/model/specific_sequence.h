// The per-cell record: what one cell adds to or changes in the item it plays
// (its own texts, its own copy of the strokes, the glide of a melodic cell).
// A cell has one only while it holds something of its own.
//
// The three texts are shared strings of the library's symbol manager
// (category 5); the record refers to them and never destroys them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"

class TWInstrument;
class TWMultiStroke;
class TWRhythmicItem;
class TWStroke;

class TWSpecificSequence : public RWCollectable {
  VELA_COLLECTABLE(TWSpecificSequence, 157)

 public:
  // The symbol manager category of the cell texts.
  static constexpr int kTextCategory = 5;
  // The glide interval is kept within this many semitones either way.
  static constexpr std::int32_t kMaxMeendInterval = 8;

  // All defaults and no strokes (the form a reader fills).
  TWSpecificSequence();
  // All defaults; the strokes are a copy of what `item` strikes at `index`
  // (an empty set when it strikes nothing).
  TWSpecificSequence(TWRhythmicItem* item, std::size_t index);
  // Shares the texts, copies the strokes.
  TWSpecificSequence(const TWSpecificSequence& other);
  TWSpecificSequence& operator=(const TWSpecificSequence&) = delete;
  ~TWSpecificSequence() override;

  // Texts, reserved values, strokes, then the glide. Readers of "VN300" and
  // later read the glide function and extra value only from "VN308" on;
  // older files hold the legacy layout (legacy strokes, no glide). Texts
  // read are handed to the symbol manager of the library being loaded.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  // ---- Glide.
  // 0 clears the glide; otherwise the interval clamped to ±8 with the
  // default shape (span 60, next cell not struck, straight line).
  void setMeendInterval(std::int32_t interval);
  // Stores the values as given; an interval of 0 clears the glide.
  void setMeend(std::int32_t interval, std::int32_t span, bool playNext, std::int32_t function,
                std::int32_t extra);
  void clearMeend();
  bool hasMeend() const { return meendInterval_ != 0; }
  std::int32_t meendInterval() const { return meendInterval_; }
  std::int32_t meendSpan() const { return meendSpan_; }
  bool meendPlayNext() const { return meendPlayNext_; }
  std::int32_t meendFunction() const { return meendFunction_; }
  std::int32_t meendExtra() const { return meendExtra_; }

  // Whether the record holds anything the played item (`item` at `index`)
  // does not: a text, a glide, or strokes other than the item's.
  bool isCustomised(TWRhythmicItem* item, std::size_t index) const;

  // ---- Texts: shared strings, null when unset; the accessors answer "".
  RWCString alias() const;
  RWCString vernacularAlias() const;
  RWCString comments() const;
  RWCollectableString* aliasString() const { return alias_; }
  RWCollectableString* vernacularString() const { return vernacular_; }
  RWCollectableString* commentsString() const { return comments_; }
  // `shared` is a string of the symbol manager, or null to unset.
  void setAlias(RWCollectableString* shared) { alias_ = shared; }
  void setVernacularAlias(RWCollectableString* shared) { vernacular_ = shared; }
  void setComments(RWCollectableString* shared) { comments_ = shared; }

  std::int32_t reservedA() const { return reservedA_; }
  std::int32_t reservedB() const { return reservedB_; }
  void setReservedA(std::int32_t value) { reservedA_ = value; }
  void setReservedB(std::int32_t value) { reservedB_ = value; }

  // ---- Strokes (owned).
  TWMultiStroke* strokes() const { return strokes_.get(); }
  // Nothing when `strokes` is the record's own set; otherwise the record's
  // set becomes a copy of it.
  void setStrokes(const TWMultiStroke& strokes);
  // Files older than "VN300": the two legacy strokes become the record's
  // strokes (second one first). Returns true when it converted anything.
  bool convertLegacyStrokes(TWInstrument* instrument);
  TWStroke* legacyStrokeA() const { return legacyStrokeA_; }
  TWStroke* legacyStrokeB() const { return legacyStrokeB_; }

 private:
  RWCollectableString* alias_ = nullptr;
  RWCollectableString* vernacular_ = nullptr;
  RWCollectableString* comments_ = nullptr;
  std::int32_t reservedA_ = -1;
  std::int32_t reservedB_ = -1;
  std::int32_t meendInterval_ = 0;
  std::int32_t meendSpan_ = 0;
  bool meendPlayNext_ = true;
  std::int32_t meendFunction_ = 0;
  std::int32_t meendExtra_ = 0;
  TWStroke* legacyStrokeA_ = nullptr;
  TWStroke* legacyStrokeB_ = nullptr;
  std::unique_ptr<TWMultiStroke> strokes_;
};
