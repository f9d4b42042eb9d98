// Tracks and their arrangements as the host edits them: adding, changing
// and removing tracks, laying items over beats, moving them, linked copies
// and their detaching, pasting an item from the clipboard onto a track, the
// loop points and the volume curves of track items.
//
// Each operation checks everything it needs (track, item, occurrence,
// position, room) before it changes anything; the arrangement algorithms are
// the track's (instrument_track.h).
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/names_list.h"
#include "model/rhythmic_cycle.h"
#include "model/sequenced_item.h"
#include "model/sequenced_point.h"
#include "settings/preferences.h"
#include "instruments/instrument.h"
#include "instruments/midi_patch.h"

namespace {

// The texts between separators (the last one may lack its separator).
std::vector<std::string> splitAtSeparator(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(kNamesSeparator, at);
    if (end == std::string::npos) {
      if (at < text.size()) tokens.push_back(text.substr(at));
      break;
    }
    tokens.push_back(text.substr(at, end - at));
    at = end + kNamesSeparator.size();
  }
  return tokens;
}

// A decimal token; 0 for one that is not a number, clamped to the int32 range.
std::int32_t numberOf(const std::string& token) {
  std::int64_t value = 0;
  const char* begin = token.data();
  const char* end = begin + token.size();
  if (begin != end && *begin == '+') ++begin;
  auto [stop, error] = std::from_chars(begin, end, value);
  if (error == std::errc::result_out_of_range) return token.find('-') == 0 ? INT32_MIN : INT32_MAX;
  if (error != std::errc() || stop == begin) return 0;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Integer part and hundredths of a non-negative fraction, each followed by
// the separator.
std::string fractionText(const LMFraction& value) {
  std::int32_t whole = value.integerPart();
  std::int32_t hundredths = ((value - LMFraction(whole)) * LMFraction(100)).integerPart();
  return std::to_string(whole) + std::string(kNamesSeparator) + std::to_string(hundredths) +
         std::string(kNamesSeparator);
}

// Whether `beats` is a duration a track item may have on `track`.
bool fitsTrack(const TWInstrumentTrack& track, std::int64_t beats) {
  return beats >= 1 && static_cast<std::uint64_t>(beats) <= TWRhythmicSequence::kMaxCells &&
         track.arrangement() != nullptr;
}

}  // namespace

// ---------------------------------------------------------------- tracks

TWInstrumentTrack* TWCompositionsMgr::arrangedTrack(std::int64_t index) const {
  TWInstrumentTrack* found = track(0, index);
  return found != nullptr && found->arrangement() != nullptr ? found : nullptr;
}

void TWCompositionsMgr::arrangementChanged() {
  clearUndo();
  if (TWComposition* main = composition(0)) main->setDirty(true);
}

std::size_t TWCompositionsMgr::addTrack(std::int64_t slot, const RWCString& base, std::int32_t channel,
                                        const RWCString& patch, std::int32_t sa, std::int32_t signature,
                                        std::int32_t volume, std::int32_t pan) {
  clearUndo();
  TWComposition* held = composition(slot);
  if (held == nullptr || channel < 1 || channel > TWComposition::kChannels || signature < 1) return 0;
  const std::size_t before = held->trackCount();
  const std::size_t after =
      held->addTrack(base, static_cast<std::uint16_t>(channel - 1), patch, sa, signature, volume, pan);
  if (after == before) return 0;
  held->assignAlternateChannels();
  held->setDirty(true);
  return after;
}

bool TWCompositionsMgr::updateTrack(std::int64_t slot, std::int64_t index, std::int32_t channel,
                                    const RWCString& patch, std::int32_t sa, std::int32_t volume,
                                    std::int32_t pan) {
  clearUndo();
  TWInstrumentTrack* found = track(slot, index);
  if (found == nullptr || channel < 1 || channel > TWComposition::kChannels) return false;
  found->setChannel(static_cast<std::uint16_t>(channel - 1));
  found->setPatch(patch);
  found->setSa(sa);
  found->setVolume(std::clamp(volume, 0, 100));
  found->setPan(std::clamp(pan, -64, 63));
  // Alternate channels are taken around the tracks' channels.
  composition(slot)->assignAlternateChannels();
  composition(slot)->setDirty(true);
  return true;
}

bool TWCompositionsMgr::removeTrack(std::int64_t slot, std::int64_t index) {
  clearUndo();
  TWComposition* held = composition(slot);
  if (held == nullptr || held->track(index) == nullptr) return false;
  held->setDirty(true);
  // The selection and the clipboard may name the track's items; what the
  // clipboard names reads as absent once the track's library is gone.
  setCurrentItem(nullptr);
  currentFolder_ = nullptr;
  if (slot == 0 && currentTrack_ == index) currentTrack_ = -1;
  return held->removeTrack(index);
}

// ---------------------------------------------------------------- track items

TWRhythmicItem* TWCompositionsMgr::addTrackItem(std::int64_t index, std::int64_t beats) {
  clearUndo();
  TWInstrumentTrack* found = arrangedTrack(index);
  if (found == nullptr || !fitsTrack(*found, beats) || found->instrument() == nullptr) return nullptr;
  TWFactory* library = found->instrument()->library();
  if (library == nullptr) return nullptr;
  arrangementChanged();
  TWFolder* folder = TWInstrumentTrack::newCompFolder(*library);
  if (folder == nullptr) return nullptr;
  TWRhythmicCycle* item = library->newRhythmicCycle("New Component", "", folder, LMFraction(1), LMFraction(1),
                                                    LMFraction(1), LMFraction(1));
  if (item == nullptr) {
    library->removeFolder(folder);
    return nullptr;
  }
  for (TWSequenceAttribute which : {TWSequenceAttribute::gharana, TWSequenceAttribute::composer,
                                    TWSequenceAttribute::reporter, TWSequenceAttribute::style,
                                    TWSequenceAttribute::cycle})
    item->setAttribute(which, "");
  if (!found->place(item, found->findFreeStart(LMFraction(), beats), beats)) {
    // No room for the cells: nothing is left behind.
    library->removeItem(item);
    library->removeFolder(folder);
    return nullptr;
  }
  return item;
}

std::int32_t TWCompositionsMgr::trackItemDuration(std::int64_t index, const TWRhythmicItem* item,
                                                  std::int64_t n) const {
  TWInstrumentTrack* found = arrangedTrack(index);
  return found != nullptr ? found->duration(item, n) : 0;
}

bool TWCompositionsMgr::setTrackItemDuration(std::int64_t index, TWRhythmicItem* item, std::int64_t n,
                                             std::int64_t beats) {
  clearUndo();
  TWInstrumentTrack* found = arrangedTrack(index);
  if (found == nullptr || !fitsTrack(*found, beats)) return false;
  std::optional<TWCellRange> occurrence = found->findOccurrence(item, n);
  if (!occurrence) return false;
  const LMFraction start = found->arrangement()->startOf(occurrence->first);
  // The item grows only over empty time (its own beats count as empty); it
  // never cuts another occurrence apart.
  if (found->findFreeStart(start, beats, occurrence) != start) return false;
  if (!found->fits(start, beats)) return false;
  const std::int64_t before = found->duration(item, n);
  arrangementChanged();
  found->removeOccurrence(item, n);
  if (found->place(item, start, beats)) return true;
  // Never lose the occurrence: it goes back as it was.
  found->place(item, start, before);
  return false;
}

bool TWCompositionsMgr::removeTrackItem(std::int64_t index, const TWRhythmicItem* item, std::int64_t n) {
  clearUndo();
  TWInstrumentTrack* found = arrangedTrack(index);
  if (found == nullptr || !found->findOccurrence(item, n)) return false;
  arrangementChanged();
  setCurrentItem(nullptr);
  currentFolder_ = nullptr;
  return found->removeOccurrence(item, n);
}

bool TWCompositionsMgr::createLinkedCopies(std::int64_t index, TWRhythmicItem* item, std::int64_t n,
                                           std::int64_t count) {
  clearUndo();
  TWInstrumentTrack* found = arrangedTrack(index);
  // More copies than a view could show in one request are refused: each
  // one is a walk over the whole arrangement.
  if (found == nullptr || count < 1 || count > kMaxLinkedCopies) return false;
  std::optional<TWCellRange> occurrence = found->findOccurrence(item, n);
  if (!occurrence) return false;
  const std::int64_t beats = found->duration(item, n);
  if (beats < 1) return false;
  arrangementChanged();
  TWRhythmicSequence& arrangement = *found->arrangement();
  LMFraction from = arrangement.startOf(occurrence->first);
  for (std::int64_t i = 0; i < count; ++i) {
    LMFraction at = found->findFreeStart(from, beats);
    const LMFraction oldLength = arrangement.length();
    // No more room for cells: the copies made so far stay.
    if (!found->place(item, at, beats)) return i > 0;
    from = at * oldLength / arrangement.length() +
           LMFraction(static_cast<std::int32_t>(beats)) / (LMFraction(found->beatsPerUnit()) * arrangement.length());
  }
  return true;
}

TWRhythmicItem* TWCompositionsMgr::detachLinkedCopy(std::int64_t index, TWRhythmicItem* item, std::int64_t n) {
  clearUndo();
  TWInstrumentTrack* found = arrangedTrack(index);
  if (found == nullptr) return nullptr;
  std::optional<TWCellRange> occurrence = found->findOccurrence(item, n);
  TWFactory* library = item != nullptr ? item->library() : nullptr;
  if (!occurrence || library == nullptr || item->folder() == nullptr) return nullptr;
  const std::int64_t beats = found->duration(item, n);
  if (beats < 1) return nullptr;
  const LMFraction start = found->arrangement()->startOf(occurrence->first);
  arrangementChanged();
  // The copy is named as a copy beside the item would be, and lives in a
  // folder of its own like every track item.
  const RWCString name = library->uniqueCopyName(item->itemName(), item->folder());
  TWFolder* folder = TWInstrumentTrack::newCompFolder(*library);
  TWRhythmicItem* copy = folder != nullptr ? library->pasteItem(item, folder, name) : nullptr;
  if (copy == nullptr || !found->arrangement()->canPlay(copy)) {
    if (copy != nullptr) library->removeItem(copy);
    if (folder != nullptr) library->removeFolder(folder);
    return nullptr;
  }
  found->removeOccurrence(item, n);
  found->place(copy, start, beats);
  return copy;
}

bool TWCompositionsMgr::moveTrackItem(std::int64_t index, TWRhythmicItem* item, std::int64_t n, std::int64_t x) {
  clearUndo();
  if (!canMoveToTrack(index, x, index, item, n)) return false;
  TWInstrumentTrack* found = arrangedTrack(index);
  const LMFraction scale = services_.preferences != nullptr ? services_.preferences->trackViewScale : LMFraction(1);
  const LMFraction to = *found->relativePosition(x, scale);
  const std::int64_t beats = found->duration(item, n);
  const LMFraction from = found->arrangement()->startOf(found->findOccurrence(item, n)->first);
  arrangementChanged();
  found->removeOccurrence(item, n);
  if (found->place(item, to, beats)) return true;
  // Never lose the occurrence: it goes back where it was.
  found->place(item, from, beats);
  return false;
}

bool TWCompositionsMgr::canMoveToTrack(std::int64_t fromTrack, std::int64_t x, std::int64_t toTrack,
                                       const TWRhythmicItem* item, std::int64_t n) const {
  if (fromTrack != toTrack) return false;
  TWInstrumentTrack* found = arrangedTrack(fromTrack);
  if (found == nullptr) return false;
  std::optional<TWCellRange> occurrence = found->findOccurrence(item, n);
  if (!occurrence) return false;
  const LMFraction scale = services_.preferences != nullptr ? services_.preferences->trackViewScale : LMFraction(1);
  std::optional<LMFraction> to = found->relativePosition(x, scale);
  const std::int64_t beats = found->duration(item, n);
  if (!to || beats < 1 || !found->fits(*to, beats)) return false;
  return found->findFreeStart(*to, beats, occurrence) == *to;
}

bool TWCompositionsMgr::canPasteToTrack(std::int64_t index, std::int64_t x) const {
  auto* item = dynamic_cast<TWRhythmicSequence*>(clipboard_.liveItem());
  if (!clipboard_.wholeItem || item == nullptr) return false;
  TWInstrumentTrack* found = arrangedTrack(index);
  if (found == nullptr || found->instrument() == nullptr || item->folder() == nullptr) return false;
  const TWFactory* source = item->library();
  const TWFactory* target = found->instrument()->library();
  // A track's own items are repeated with linked copies instead.
  if (source == nullptr || target == nullptr || source == target) return false;
  // Drum material goes on drum tracks only. A library of an instrument
  // tells by the instrument; the legacy layout was that of drum libraries.
  const bool sourceRhythmic = source->owner() != nullptr ? source->owner()->isRhythmic() : source->legacyLayout();
  if (sourceRhythmic != found->instrument()->isRhythmic()) return false;
  if (source->owner() != nullptr && source->owner()->isFolk() != found->instrument()->isFolk()) return false;
  const TWRootFolder* targetRoot = target->firstRootFolder();
  const TWRootFolder* sourceRoot = source->firstRootFolder();
  if (!source->legacyLayout() && targetRoot != nullptr && targetRoot->storedName() == "All" &&
      (sourceRoot == nullptr || sourceRoot->storedName() != targetRoot->storedName()))
    return false;
  const LMFraction scale = services_.preferences != nullptr ? services_.preferences->trackViewScale : LMFraction(1);
  std::optional<LMFraction> at = found->relativePosition(x, scale);
  return at && found->fits(*at, found->beatsPerUnit()) && found->findFreeStart(*at, found->beatsPerUnit()) == *at;
}

bool TWCompositionsMgr::pasteToTrack(std::int64_t index, std::int64_t x) {
  if (!canPasteToTrack(index, x)) return false;
  auto* item = static_cast<TWRhythmicSequence*>(clipboard_.liveItem());
  TWInstrumentTrack* found = arrangedTrack(index);
  TWFactory& target = *found->instrument()->library();
  const LMFraction scale = services_.preferences != nullptr ? services_.preferences->trackViewScale : LMFraction(1);
  const LMFraction at = *found->relativePosition(x, scale);
  const std::int64_t s = found->beatsPerUnit();
  // As many whole rows of 4 grid units as the item lasts at the
  // composition's tempo.
  std::int64_t units =
      (composition(0)->tempo() / item->tempo() * item->NrOfBeats() * LMFraction(static_cast<std::int32_t>(s)))
          .integerPart() /
      s;
  units -= units % 4;
  if (units < 1) units = 1;
  const std::int64_t beats = found->fitDuration(at, s * units);
  if (beats <= 0 || static_cast<std::uint64_t>(beats) > TWRhythmicSequence::kMaxCells) return false;
  TWFolder* folder = TWInstrumentTrack::newCompFolder(target);
  TWRhythmicItem* pasted = folder != nullptr ? target.pasteItem(item, folder, item->itemName()) : nullptr;
  if (pasted == nullptr || !found->place(pasted, at, beats)) {
    if (pasted != nullptr) target.removeItem(pasted);
    if (folder != nullptr && folder->items().isEmpty()) target.removeFolder(folder);
    return false;
  }
  arrangementChanged();
  cancelCopy();
  return true;
}

// ---------------------------------------------------------------- loops and volume curves

std::string TWCompositionsMgr::loopPoints(std::int64_t slot) const {
  const TWComposition* held = composition(slot);
  if (held == nullptr) return "";
  return fractionText(held->loopStart()) + fractionText(held->loopEnd());
}

bool TWCompositionsMgr::setLoopPoints(std::int64_t slot, const std::string& text) {
  TWComposition* held = composition(slot);
  if (held == nullptr) return false;
  std::vector<std::string> tokens = splitAtSeparator(text);
  tokens.resize(4);
  // Hundredths are 0 to 99 and positions never negative.
  auto value = [&](std::size_t i) {
    return LMFraction(std::max(numberOf(tokens[i]), 0)) + LMFraction(std::clamp(numberOf(tokens[i + 1]), 0, 99), 100);
  };
  if (!held->setLoop(held->loopRepeats(), value(0), value(2))) return false;
  held->setDirty(true);
  return true;
}

bool TWCompositionsMgr::setLoopRepeats(std::int64_t slot, std::int64_t repeats) {
  TWComposition* held = composition(slot);
  if (held == nullptr || repeats < 0 || repeats > UINT32_MAX) return false;
  held->setLoop(static_cast<std::uint32_t>(repeats), held->loopStart(), held->loopEnd());
  held->setDirty(true);
  return true;
}

std::string TWCompositionsMgr::volumePoints(const TWRhythmicSequence& sequence) {
  std::string text;
  const std::string separator(kNamesSeparator);
  for (std::size_t i = 0; i < sequence.volumePoints().entries(); ++i) {
    const TWSequencedPoint* point = sequence.volumePoints().member(i);
    for (std::int32_t value : {point->beat(), point->hundredths(), point->value()})
      text += std::to_string(static_cast<std::uint32_t>(value)) + separator;
  }
  return text;
}

void TWCompositionsMgr::setVolumePoints(TWRhythmicSequence& sequence, const std::string& text) {
  if (&sequence == undoCopy_.get()) return;
  setUndo(&sequence, true, true);
  TWOwnedOrdered<TWSequencedPoint>& points = sequence.volumePoints();
  points.clearAndDestroy();
  std::vector<std::string> tokens = splitAtSeparator(text);
  for (std::size_t i = 0; i + 2 < tokens.size() && !tokens[i].empty(); i += 3) {
    if (tokens[i + 1].empty() || tokens[i + 2].empty()) break;
    // Beats count from 1, hundredths 0 to 99 and levels are MIDI data bytes.
    auto point = std::make_unique<TWSequencedPoint>(std::max(numberOf(tokens[i]), 1),
                                                    std::clamp(numberOf(tokens[i + 1]), 0, 99),
                                                    std::clamp(numberOf(tokens[i + 2]), 0, 127));
    const std::int64_t key = std::int64_t{point->beat()} * 1000 + point->hundredths();
    std::size_t at = 0;
    while (at < points.entries() &&
           std::int64_t{points.member(at)->beat()} * 1000 + points.member(at)->hundredths() <= key)
      ++at;
    points.insertAt(at, point.release());
  }
  markChanged(&sequence);
}
