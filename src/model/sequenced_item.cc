#include "model/sequenced_item.h"

#include "library/factory.h"
#include "library/symbol_manager.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_sequence.h"
#include "model/specific_sequence.h"
#include "platform/rw_stream.h"

namespace {
// Added to a start to make it the 1-based beat.
const LMFraction kOneBeat(1);
}  // namespace

TWSequencedItem::TWSequencedItem() = default;

TWSequencedItem::TWSequencedItem(const LMFraction& width, TWRhythmicItem* item, std::uint16_t subIndex,
                                 TWRhythmicSequence* owner)
    : width_(width), owner_(owner), subIndex_(subIndex) {
  setItem(item);
  refreshSource();
  takeEntry();
}

TWSequencedItem::TWSequencedItem(const TWSequencedItem& other)
    : RWCollectable(other),
      width_(other.width_),
      sourceLength_(other.sourceLength_),
      sourceStart_(other.sourceStart_),
      item_(other.item_),
      record_(other.record_ ? std::make_unique<TWSpecificSequence>(*other.record_) : nullptr),
      subIndex_(other.subIndex_),
      playsSequence_(other.playsSequence_) {}

TWSequencedItem::~TWSequencedItem() { giveBackEntry(); }

void TWSequencedItem::setItem(TWRhythmicItem* item) {
  item_ = item;
  playsSequence_ = item != nullptr && item->isSequence();
}

// Does nothing while an entry is held, so a cell never holds two.
void TWSequencedItem::takeEntry() {
  if (holdsEntry_ || item_ == nullptr || owner_ == nullptr) return;
  if (static_cast<const TWRhythmicItem*>(owner_) == item_) return;
  item_->addUser(owner_);
  holdsEntry_ = true;
}

// Needs item_ and owner_ as they were when the entry was taken, so callers run it before changing
// either.
void TWSequencedItem::giveBackEntry() {
  if (!holdsEntry_) return;
  holdsEntry_ = false;
  item_->removeUser(owner_);
}

void TWSequencedItem::attach(TWRhythmicSequence* owner) {
  // The same owner without an entry still goes on, to try again to take one.
  if (owner == owner_ && (holdsEntry_ || owner == nullptr)) return;
  giveBackEntry();
  owner_ = owner;
  takeEntry();
}

void TWSequencedItem::play(TWRhythmicItem* item, std::uint16_t subIndex) {
  giveBackEntry();
  setItem(item);
  subIndex_ = subIndex;
  refreshSource();
  takeEntry();
}

void TWSequencedItem::forgetItem() {
  holdsEntry_ = false;
  setItem(nullptr);
  subIndex_ = 0;
  refreshSource();
}

const TWRhythmicSequence* TWSequencedItem::playedSequence() const {
  // Only sequences answer isSequence(), so the cast is exact and no search
  // of the class tree is needed.
  if (!playsSequence_) return nullptr;
  const auto* played = static_cast<const TWRhythmicSequence*>(item_);
  return subIndex_ < played->cellCount() ? played : nullptr;
}

void TWSequencedItem::refreshSource() {
  const TWRhythmicSequence* played = playedSequence();
  refreshSourceLength(played);
  if (played != nullptr) refreshSourceStart(*played, played->startOf(subIndex_));
}

void TWSequencedItem::refreshSourceLength(const TWRhythmicSequence* played) {
  // This runs for every cell read: no temporaries for the usual 1, and the
  // products formed in place. A failure leaves 1 in what was not reached.
  sourceStart_ = 1;
  sourceLength_ = 1;
  if (played == nullptr) return;
  LMFraction length = played->cell(subIndex_)->width();
  length *= played->length();
  sourceLength_ = length;
}

void TWSequencedItem::refreshSourceStart(const TWRhythmicSequence& played, const LMFraction& before) {
  LMFraction start = before;
  start *= played.length();
  start += kOneBeat;
  sourceStart_ = start;
}

void TWSequencedItem::setSource(const LMFraction& start, const LMFraction& length) {
  sourceStart_ = start;
  sourceLength_ = length;
}

// ---------------------------------------------------------------- record

void TWSequencedItem::setRecord(const TWSpecificSequence* record) {
  // The copy is made before the old record is freed, so passing the cell's own record works.
  record_ = record != nullptr ? std::make_unique<TWSpecificSequence>(*record) : nullptr;
}

void TWSequencedItem::dropRecord() { record_.reset(); }

TWSpecificSequence& TWSequencedItem::writableRecord() {
  // Starts with a copy of the played strokes, so a new record does not count as customised until
  // something is written.
  if (!record_) record_ = std::make_unique<TWSpecificSequence>(item_, subIndex_);
  return *record_;
}

// May free the record, so a pointer taken from record() or strokes() must not be kept across a
// setter.
void TWSequencedItem::dropRecordIfPlain() {
  if (record_ && !record_->isCustomised(item_, subIndex_)) record_.reset();
}

TWMultiStroke* TWSequencedItem::strokes() const {
  // A set in the record wins even when it is empty.
  if (record_ && record_->strokes() != nullptr) return record_->strokes();
  return item_ != nullptr ? item_->strokes(subIndex_) : nullptr;
}

TWSymbolManager* TWSequencedItem::symbols() const {
  TWFactory* library = owner_ != nullptr ? owner_->library() : nullptr;
  return library != nullptr ? &library->symbols() : nullptr;
}

void TWSequencedItem::setMeendInterval(std::int32_t interval) {
  writableRecord().setMeendInterval(interval);
  dropRecordIfPlain();
}

void TWSequencedItem::setMeend(std::int32_t interval, std::int32_t span, bool playNext, std::int32_t function,
                               std::int32_t extra) {
  writableRecord().setMeend(interval, span, playNext, function, extra);
  dropRecordIfPlain();
}

void TWSequencedItem::clearMeend() {
  if (!record_) return;
  record_->clearMeend();
  dropRecordIfPlain();
}

namespace {
// The shared string for `text`: null for "" (unset), else the symbol
// manager's; false when a string is needed and there is no manager.
bool sharedText(TWSymbolManager* symbols, const RWCString& text, RWCollectableString*& shared) {
  // Set first, so the caller reads a defined value on every return.
  shared = nullptr;
  if (text.isNull()) return true;
  if (symbols == nullptr) return false;
  shared = symbols->intern(TWSpecificSequence::kTextCategory, text.view());
  return shared != nullptr;
}
}  // namespace

// The text is resolved before the record is touched, so a failure leaves the cell unchanged; the
// other two text setters work the same way.
bool TWSequencedItem::setAlias(const RWCString& text) {
  RWCollectableString* shared;
  if (!sharedText(symbols(), text, shared)) return false;
  // Clearing a text that no record holds needs no record.
  if (shared == nullptr && !record_) return true;
  writableRecord().setAlias(shared);
  dropRecordIfPlain();
  return true;
}

bool TWSequencedItem::setVernacularAlias(const RWCString& text) {
  RWCollectableString* shared;
  if (!sharedText(symbols(), text, shared)) return false;
  if (shared == nullptr && !record_) return true;
  writableRecord().setVernacularAlias(shared);
  dropRecordIfPlain();
  return true;
}

bool TWSequencedItem::setComments(const RWCString& text) {
  RWCollectableString* shared;
  if (!sharedText(symbols(), text, shared)) return false;
  if (shared == nullptr && !record_) return true;
  writableRecord().setComments(shared);
  dropRecordIfPlain();
  return true;
}

void TWSequencedItem::setReservedA(std::int32_t value) {
  writableRecord().setReservedA(value);
  dropRecordIfPlain();
}

void TWSequencedItem::setReservedB(std::int32_t value) {
  writableRecord().setReservedB(value);
  dropRecordIfPlain();
}

// Strokes equal to those the item plays leave no record behind, unless it holds a text or a glide.
void TWSequencedItem::setStrokes(const TWMultiStroke& strokes) {
  writableRecord().setStrokes(strokes);
  dropRecordIfPlain();
}

RWCString TWSequencedItem::alias() const { return record_ ? record_->alias() : RWCString(); }
RWCString TWSequencedItem::vernacularAlias() const { return record_ ? record_->vernacularAlias() : RWCString(); }
RWCString TWSequencedItem::comments() const { return record_ ? record_->comments() : RWCString(); }

// ---------------------------------------------------------------- persistence

void TWSequencedItem::saveGuts(RWvostream& out) const {
  // The order written here must match the reads in restoreGuts().
  RWCollectable::saveGuts(out);
  out << static_cast<const RWCollectable*>(item_);
  out << subIndex_;
  width_.recursiveSaveOn(out);
  out << static_cast<const RWCollectable*>(record_.get());
}

void TWSequencedItem::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  // The library is looked up only where it is asked for: for an item first
  // met here, and for the layout of files older than "VN300".
  bool created = false;
  TWRhythmicItem* item = in.restoreTyped<TWRhythmicItem>(created);
  // An item first met here must have entered the library being loaded (it
  // does so as it reads its folder); anything else would belong to nobody.
  if (created) {
    const TWFactory* library = in.services().get<TWFactory>();
    if (library == nullptr || !library->ownsItem(item)) {
      delete item;
      throw RWCorruptStreamError("a cell plays an item that belongs to no library");
    }
  }
  // The stream has just asked the item its class, so its first bytes are at
  // hand: asking it whether it is a sequence now costs no fetch of its own.
  setItem(item);
  in >> subIndex_;
  in.restoreMember(width_);
  // width ≤ 0 as operator< decides it against 0/1 (0·d < n·1), without a
  // zero made and destroyed for each cell.
  if (width_.numerator() <= 0) throw RWCorruptStreamError("a cell of width 0 or less");
  TWSpecificSequence* record = in.restoreTyped<TWSpecificSequence>(created);
  if (record != nullptr && !created) throw RWCorruptStreamError("a cell record is referred to twice");
  record_.reset(record);
  // A legacy stroke belongs to the strokes manager, which takes every legacy
  // stroke over as it is read; an object of any other class stays with the
  // stream, so that nothing read is left without an owner.
  if (!in.readsAtLeast("VN300")) {
    const TWFactory* library = in.services().get<TWFactory>();
    if (library == nullptr || !library->legacyLayout()) legacyStroke_ = in.restoreHeld() != nullptr;
  }
}
