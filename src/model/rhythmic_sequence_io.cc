// Persistence of sequences, cycles and patterns.
#include <iostream>
#include <vector>

#include "library/factory.h"
#include "library/symbol_manager.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_sequence.h"
#include "platform/rw_stream.h"

namespace {

// A fraction read without the fraction reader's checks, so that a stored
// zero denominator can be repaired instead of failing the whole file.
class TWLenientFraction : public LMFraction {
 public:
  bool hadZeroDenominator() const { return zero_; }
  void restoreGuts(RWvistream& in) override {
    RWCollectable::restoreGuts(in);
    std::int32_t numerator;
    std::uint32_t denominator;
    in >> numerator >> denominator;
    zero_ = denominator == 0;
    if (!zero_) static_cast<LMFraction&>(*this) = LMFraction(numerator, denominator);
  }
  using RWCollectable::restoreGuts;

 private:
  bool zero_ = false;
};

// An attribute string read from the stream, handed to the symbol manager of
// the library being loaded, which owns it from then on.
RWCollectableString* readAttribute(RWvistream& in, TWSequenceAttribute which) {
  return restoreLibrarySymbol(in, static_cast<int>(which), "sequence attributes");
}

}  // namespace

void TWRhythmicSequence::saveGuts(RWvostream& out) const {
  TWRhythmicItem::saveGuts(out);
  beats_.recursiveSaveOn(out);
  cells_.recursiveSaveOn(out);
  length_.recursiveSaveOn(out);
  wrapAt_.recursiveSaveOn(out);
  viewScale_.recursiveSaveOn(out);
  out << static_cast<const RWCollectable*>(composer_);
  out << static_cast<const RWCollectable*>(cycle_);
  out << static_cast<const RWCollectable*>(gharana_);
  out << static_cast<const RWCollectable*>(reporter_);
  out << static_cast<const RWCollectable*>(style_);
  tempo_.recursiveSaveOn(out);
  legacyRanges_.recursiveSaveOn(out);
  out << fromTempo_ << toTempo_;
  volumePoints_.recursiveSaveOn(out);
}

void TWRhythmicSequence::restoreGuts(RWvistream& in) {
  // The fields held by value are read as members of their own class (the
  // lists' class is that of the plain list they are stored as): neither the
  // class nor the reader is asked of them.
  TWRhythmicItem::restoreGuts(in);
  in.restoreMember(beats_);
  if (beats_ <= LMFraction()) throw RWCorruptStreamError("a sequence of 0 or fewer beats");
  in.restoreMember(cells_);
  in.restoreMember(length_);
  if (length_ <= LMFraction()) throw RWCorruptStreamError("a sequence of length 0 or less");
  // Held by the stream, not this frame: a later back reference may name it.
  TWLenientFraction& wrapAt = in.restoreDiscarded<TWLenientFraction>();
  if (wrapAt.hadZeroDenominator()) std::cout << "WrapAt at ZERO!!!" << std::endl;
  wrapAt_ = wrapAt.hadZeroDenominator() || wrapAt <= LMFraction() ? beats_ : static_cast<LMFraction&>(wrapAt);
  in.restoreMember(viewScale_);
  composer_ = readAttribute(in, TWSequenceAttribute::composer);
  cycle_ = readAttribute(in, TWSequenceAttribute::cycle);
  gharana_ = readAttribute(in, TWSequenceAttribute::gharana);
  reporter_ = readAttribute(in, TWSequenceAttribute::reporter);
  style_ = readAttribute(in, TWSequenceAttribute::style);
  in.restoreMember(tempo_);
  in.restoreMember(legacyRanges_);
  if (in.readsAtLeast("VN300")) {
    in >> fromTempo_ >> toTempo_;
    in.restoreMember(volumePoints_);
  }
  adoptReadCells();
}

void TWRhythmicSequence::adoptReadCells() {
  if (cellCount() > kMaxCells) throw RWCorruptStreamError("a sequence of too many cells");
  // Every item the cells play has been read completely by now, except the
  // sequences whose reading led here; a cell that plays one of those would
  // make the sequence play itself, so the check sees all there is.
  //
  // During a library read, a sequence whose cells play only sequences that
  // were closed in the same read is closed in turn: by induction it reaches
  // closed sequences only, none of which can be this one (a sequence is
  // closed only after its own check) nor lead to one still being read. The
  // cells of a read sequence do not change during the read, so the mark
  // holds until the read ends. Only when some cell plays an open sequence
  // is the whole nesting walked.
  const TWFactory* factory = library();
  const std::uint64_t read = factory != nullptr ? factory->readSerial() : 0;
  bool closed = read != 0;
  for (auto it = cells_.begin(); closed && it != cells_.end(); ++it) {
    // Only sequences answer isSequence, so the cast is exact; an item that
    // is not a sequence is not touched (most are strokes all over the library).
    const auto* cell = static_cast<const TWSequencedItem*>(*it);
    if (cell->playsSequence() && static_cast<const TWRhythmicSequence*>(cell->item())->closedInRead_ != read)
      closed = false;
  }
  if (!closed) {
    std::vector<const TWRhythmicItem*> played;
    played.reserve(cellCount());
    for (RWCollectable* member : cells_) played.push_back(static_cast<const TWSequencedItem*>(member)->item());
    if (containsAny(played, this)) throw RWCorruptStreamError("a sequence that plays itself: " + fullPath().str());
  }
  closedInRead_ = closed ? read : 0;
  // The cells of a group play consecutive cells of one sequence: the sum of
  // the widths before the cell played goes on from the cell before, added
  // in the order startOf adds them and after the length as refreshSource
  // forms it, so that the spans, and any overflow, are those refreshSource
  // finds.
  const TWRhythmicSequence* summedIn = nullptr;
  std::size_t summed = 0;  // the cells of summedIn whose widths `before` holds
  LMFraction before;
  for (RWCollectable* member : cells_) {
    auto* here = static_cast<TWSequencedItem*>(member);
    here->attach(this);
    const std::size_t sub = here->subIndex();
    const TWRhythmicSequence* played = here->playedSequence();
    here->refreshSourceLength(played);
    if (played == nullptr) continue;
    if (played != summedIn || sub < summed) {
      summedIn = played;
      summed = 0;
      before = LMFraction();
    }
    for (; summed < sub; ++summed) before += played->cell(summed)->width();
    here->refreshSourceStart(*played, before);
  }
}

// ---------------------------------------------------------------- cycle

TWRhythmicCycle::TWRhythmicCycle(const RWCString& name, const RWCString& comments, TWFolder* folder,
                                 const LMFraction& sam, const LMFraction& length, const LMFraction& beats,
                                 const LMFraction& wrapAt)
    : TWRhythmicSequence(name, comments, folder, length, beats, wrapAt), sam_(sam) {}

TWRhythmicCycle::TWRhythmicCycle(const TWRhythmicCycle& other) : TWRhythmicSequence(other), sam_(other.sam_) {
  for (RWCollectable* member : other.bars_) bars_.insert(static_cast<TWBar*>(member)->clone());
}

void TWRhythmicCycle::saveGuts(RWvostream& out) const {
  TWRhythmicSequence::saveGuts(out);
  bars_.recursiveSaveOn(out);
  sam_.recursiveSaveOn(out);
}

void TWRhythmicCycle::restoreGuts(RWvistream& in) {
  TWRhythmicSequence::restoreGuts(in);
  in.restoreMember(bars_);
  in.restoreMember(sam_);
}

std::size_t TWRhythmicCycle::samCell() const {
  std::int32_t n = sam_.integerPart();
  if (n == 1 || cellCount() == 0) return 0;
  LMFraction position = LMFraction(n - 1) / NrOfBeats();
  if (position < LMFraction()) return 0;
  return cellAt(position).index;
}

std::size_t TWRhythmicCycle::passStartCell() const {
  if (startCell() >= 0 && static_cast<std::size_t>(startCell()) < cellCount())
    return static_cast<std::size_t>(startCell());
  return samCell();
}
