#include "model/specific_sequence.h"

#include <algorithm>

#include "library/factory.h"
#include "library/symbol_manager.h"
#include "model/any_stroke.h"
#include "model/legacy_strokes.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_item.h"
#include "instruments/instrument.h"
#include "platform/rw_stream.h"

TWSpecificSequence::TWSpecificSequence() = default;

TWSpecificSequence::TWSpecificSequence(TWRhythmicItem* item, std::size_t index) {
  TWMultiStroke* played = item != nullptr ? item->strokes(index) : nullptr;
  strokes_ = played != nullptr ? std::make_unique<TWMultiStroke>(*played) : std::make_unique<TWMultiStroke>();
}

TWSpecificSequence::TWSpecificSequence(const TWSpecificSequence& other)
    : RWCollectable(other),
      alias_(other.alias_),
      vernacular_(other.vernacular_),
      comments_(other.comments_),
      reservedA_(other.reservedA_),
      reservedB_(other.reservedB_),
      meendInterval_(other.meendInterval_),
      meendSpan_(other.meendSpan_),
      meendPlayNext_(other.meendPlayNext_),
      meendFunction_(other.meendFunction_),
      meendExtra_(other.meendExtra_),
      legacyStrokeA_(other.legacyStrokeA_),
      legacyStrokeB_(other.legacyStrokeB_),
      strokes_(other.strokes_ ? std::make_unique<TWMultiStroke>(*other.strokes_) : nullptr) {}

TWSpecificSequence::~TWSpecificSequence() = default;

void TWSpecificSequence::setMeendInterval(std::int32_t interval) {
  if (interval == 0) {
    meendInterval_ = 0;
    meendSpan_ = 0;
    meendPlayNext_ = false;
    meendFunction_ = 0;
    meendExtra_ = 0;
    return;
  }
  meendInterval_ = std::clamp(interval, -kMaxMeendInterval, kMaxMeendInterval);
  meendSpan_ = 60;
  meendPlayNext_ = false;
  meendFunction_ = 0;
  meendExtra_ = 0;
}

void TWSpecificSequence::setMeend(std::int32_t interval, std::int32_t span, bool playNext, std::int32_t function,
                                  std::int32_t extra) {
  if (interval == 0) {
    clearMeend();
    return;
  }
  meendInterval_ = interval;
  meendSpan_ = span;
  meendPlayNext_ = playNext;
  meendFunction_ = function;
  meendExtra_ = extra;
}

void TWSpecificSequence::clearMeend() {
  meendPlayNext_ = true;
  meendInterval_ = 0;
  meendSpan_ = 0;
  meendFunction_ = 0;
  meendExtra_ = 0;
}

bool TWSpecificSequence::isCustomised(TWRhythmicItem* item, std::size_t index) const {
  if (alias_ != nullptr || comments_ != nullptr || vernacular_ != nullptr || hasMeend()) return true;
  if (!strokes_) return false;
  // The strokes count as the cell's own when they differ from what it plays.
  // Compared by value for every kind of item: a copy equal to the played
  // cell's strokes holds nothing of its own.
  TWMultiStroke* played = item != nullptr ? item->strokes(index) : nullptr;
  if (played == nullptr) return !strokes_->isEmpty();
  return *strokes_ != *played;
}

RWCString TWSpecificSequence::alias() const { return alias_ != nullptr ? RWCString(*alias_) : RWCString(); }
RWCString TWSpecificSequence::vernacularAlias() const {
  return vernacular_ != nullptr ? RWCString(*vernacular_) : RWCString();
}
RWCString TWSpecificSequence::comments() const {
  return comments_ != nullptr ? RWCString(*comments_) : RWCString();
}

void TWSpecificSequence::setStrokes(const TWMultiStroke& strokes) {
  if (&strokes == strokes_.get()) return;
  strokes_ = std::make_unique<TWMultiStroke>(strokes);
}

bool TWSpecificSequence::convertLegacyStrokes(TWInstrument* instrument) {
  if (legacyStrokeB_ == nullptr) return false;
  auto converted = std::make_unique<TWMultiStroke>();
  if (instrument != nullptr) {
    converted->add(legacyStrokeB_->toAnyStroke(*instrument));
    if (legacyStrokeA_ != nullptr) converted->add(legacyStrokeA_->toAnyStroke(*instrument));
  }
  strokes_ = std::move(converted);
  legacyStrokeA_ = nullptr;
  legacyStrokeB_ = nullptr;
  return true;
}

// ---------------------------------------------------------------- persistence

void TWSpecificSequence::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << static_cast<const RWCollectable*>(alias_);
  out << static_cast<const RWCollectable*>(vernacular_);
  out << static_cast<const RWCollectable*>(comments_);
  out << reservedA_ << reservedB_;
  out << static_cast<const RWCollectable*>(strokes_.get());
  out << static_cast<std::int32_t>(meendPlayNext_ ? 1 : 0);
  out << meendInterval_ << meendSpan_ << meendFunction_ << meendExtra_;
}

namespace {

// A cell text read from the stream, handed to the symbol manager of the
// library being loaded, which owns it from then on.
RWCollectableString* readText(RWvistream& in) {
  return restoreLibrarySymbol(in, TWSpecificSequence::kTextCategory, "cell texts");
}

// The strokes set of the record: owned, so it must be new in the stream.
std::unique_ptr<TWMultiStroke> readStrokes(RWvistream& in) {
  bool created = false;
  TWMultiStroke* strokes = in.restoreTyped<TWMultiStroke>(created);
  if (strokes != nullptr && !created) throw RWCorruptStreamError("a stroke set is referred to twice");
  return std::unique_ptr<TWMultiStroke>(strokes);
}

}  // namespace

void TWSpecificSequence::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  if (in.readsAtLeast("VN300")) {
    alias_ = readText(in);
    vernacular_ = readText(in);
    comments_ = readText(in);
    in >> reservedA_ >> reservedB_;
    strokes_ = readStrokes(in);
    std::int32_t playNext;
    in >> playNext;
    meendPlayNext_ = playNext != 0;
    in >> meendInterval_ >> meendSpan_;
    if (in.readsAtLeast("VN308")) in >> meendFunction_ >> meendExtra_;
    return;
  }
  // The oldest layout: the alias, the two legacy strokes (owned by the
  // strokes manager, which takes them over as they are read), the other
  // texts, each reserved value behind a dropped integer, the strokes.
  alias_ = readText(in);
  legacyStrokeB_ = in.restoreTyped<TWStroke>();
  legacyStrokeA_ = in.restoreTyped<TWStroke>();
  vernacular_ = readText(in);
  comments_ = readText(in);
  std::int32_t dropped;
  std::uint32_t value;
  in >> dropped >> value;
  reservedA_ = static_cast<std::int32_t>(value);
  in >> dropped >> value;
  reservedB_ = static_cast<std::int32_t>(value);
  strokes_ = readStrokes(in);
}
