// What keeps sequences that use another one up to date: restoring and
// propagating a cell, rebuilding the groups that play a changed sequence,
// forgetting a destroyed item; and the rebinding of a pasted copy and the
// conversion of old libraries.
//
// The walks over users run on explicit work lists, not by recursion, so a
// long chain of nested sequences cannot exhaust the stack.
#include <deque>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/tempo_presets.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/swar.h"
#include "library/symbol_manager.h"
#include "model/multi_stroke.h"
#include "model/rhythmic_sequence.h"
#include "model/specific_sequence.h"
#include "instruments/instrument.h"

namespace {

// The distinct users of `item`, in the order they first appear.
std::vector<TWRhythmicSequence*> distinctUsers(const TWRhythmicItem& item) {
  std::vector<TWRhythmicSequence*> users;
  std::unordered_set<const RWCollectable*> seen;
  for (RWCollectable* user : item.users())
    if (seen.insert(user).second) users.push_back(static_cast<TWRhythmicSequence*>(user));
  return users;
}

}  // namespace

void TWRhythmicSequence::forgetItem(const TWRhythmicItem* item) {
  for (std::size_t i = 0; i < cellCount(); ++i)
    if (cell(i)->item() == item) cell(i)->forgetItem();
}

void TWRhythmicSequence::restoreCell(std::size_t index) {
  if (index >= cellCount()) return;
  if (TWLoopSequence* legacy = legacyRangeFor(index)) delete legacyRanges_.removeReference(legacy);
  TWSequencedItem* here = cell(index);
  TWSpecificSequence* record = here->record();
  if (record == nullptr) return;
  record->setAlias(nullptr);
  record->setVernacularAlias(nullptr);
  record->setComments(nullptr);
  record->setReservedA(-1);
  record->setReservedB(-1);
  // The strokes of what the cell plays: the played cell's own when it plays
  // a sequence, else the item's.
  TWRhythmicItem* item = here->item();
  TWMultiStroke* played = item != nullptr ? item->strokes(item->isSequence() ? here->subIndex() : 0) : nullptr;
  if (played != nullptr)
    record->setStrokes(*played);
  else
    record->setStrokes(TWMultiStroke());
  if (!record->isCustomised(item, here->subIndex())) here->dropRecord();
}

void TWRhythmicSequence::propagateCell(std::size_t index) {
  std::deque<std::pair<TWRhythmicSequence*, std::size_t>> pending{{this, index}};
  while (!pending.empty()) {
    auto [changed, changedIndex] = pending.front();
    pending.pop_front();
    for (TWRhythmicSequence* user : distinctUsers(*changed)) {
      for (std::size_t c = 0; c < user->cellCount(); ++c) {
        const TWSequencedItem* cell = user->cell(c);
        if (cell->item() != changed || cell->subIndex() != changedIndex) continue;
        user->restoreCell(c);
        pending.emplace_back(user, c);
      }
    }
  }
}

void TWRhythmicSequence::refreshUsers() {
  // A sequence whose groups were rebuilt has changed in turn, so its own
  // users are refreshed after it; the graph has no cycles, so this ends.
  std::deque<TWRhythmicSequence*> pending{this};
  while (!pending.empty()) {
    TWRhythmicSequence* changed = pending.front();
    pending.pop_front();
    LMFraction end = changed->duration() + LMFraction(1);
    for (TWRhythmicSequence* user : distinctUsers(*changed)) {
      std::size_t i = 0;
      while (i < user->cellCount()) {
        TWCellRange group = user->boundCells(i);
        const TWSequencedItem* head = user->cell(group.first);
        if (head->item() != changed) {
          i = group.last + 1;
          continue;
        }
        const TWSequencedItem* tail = user->cell(group.last);
        LMFraction start = head->sourceStart();
        LMFraction stop = tail->sourceStart() + tail->sourceLength();
        // The same beats of the changed sequence as before (a range that
        // now runs past its end stops there).
        LMFraction span = stop < end ? stop - start : end - start;
        std::size_t made = 0;
        if (span > LMFraction()) made = user->replaceCells(changed, group.first, group.last, start, span);
        if (made == 0) made = user->replaceCells(changed, group.first, group.last, LMFraction(), LMFraction());
        i = group.first + (made != 0 ? made : group.last - group.first + 1);
      }
      pending.push_back(user);
    }
  }
}

// ---------------------------------------------------------------- rebind

namespace {

RWCString rootNameOf(const RWCString& path) {
  std::size_t colon = path.last(':');
  return colon == RW_NPOS ? RWCString() : path(0, colon);
}

RWCString afterRoot(const RWCString& path) {
  std::size_t colon = path.last(':');
  return colon == RW_NPOS ? path : path.from(colon + 1);
}

// The item of `library` standing for `played`: found by path, or a copy
// entered into the matching folder (made when missing).
TWRhythmicItem* counterpart(TWFactory& library, const RWCString& ownRootName, const TWRhythmicItem& played) {
  RWCString path = played.folder() != nullptr ? played.folder()->path() : RWCString();
  TWFolder* target = library.findFolder(path);
  if (target == nullptr && !library.legacyLayout() && rootNameOf(path) != ownRootName)
    target = library.findFolder(ownRootName + ":" + afterRoot(path).view());
  if (target == nullptr) target = library.addFolderPath(path);
  if (target == nullptr) return nullptr;
  return library.pasteItem(&played, target, played.itemName());
}

}  // namespace

void TWRhythmicSequence::rebind() {
  TWFactory* factory = library();
  if (factory == nullptr) return;
  RWCString ownRoot = rootNameOf(fullPath());
  TWRhythmicItem* filler = defaultItem();
  for (std::size_t i = 0; i < cellCount(); ++i) {
    TWSequencedItem* here = cell(i);
    TWRhythmicItem* played = here->item();
    if (played == nullptr) continue;
    TWRhythmicItem* replacement = counterpart(*factory, ownRoot, *played);
    if (replacement == nullptr) {
      if (TWRhythmicItem* resolved = played->resolve(here->subIndex()))
        replacement = counterpart(*factory, ownRoot, *resolved);
    }
    if (replacement == nullptr) continue;
    // The library may already hold an item of that path that plays this
    // very sequence; playing it would make the sequence play itself.
    if (!canPlay(replacement)) replacement = canPlay(filler) ? filler : nullptr;
    std::uint16_t sub = replacement != nullptr && replacement->isSequence() ? here->subIndex() : 0;
    here->play(replacement, sub);
    if (TWSpecificSequence* record = here->record()) {
      TWSymbolManager& symbols = factory->symbols();
      auto reenter = [&](RWCollectableString* text) {
        return text != nullptr ? symbols.intern(TWSpecificSequence::kTextCategory, text->view()) : nullptr;
      };
      record->setAlias(reenter(record->aliasString()));
      record->setVernacularAlias(reenter(record->vernacularString()));
      record->setComments(reenter(record->commentsString()));
      if (record->strokes() != nullptr) record->strokes()->rebind(*factory);
    }
  }
  for (int category = 0; category <= static_cast<int>(TWSequenceAttribute::cycle); ++category) {
    RWCollectableString*& slot = attributeSlot(static_cast<TWSequenceAttribute>(category));
    if (slot != nullptr) slot = factory->symbols().intern(category, slot->view());
  }
}

// ---------------------------------------------------------------- legacy conversion

bool TWRhythmicSequence::convertLegacy() { return convertLegacy(defaultTempoPresets()); }

bool TWRhythmicSequence::convertLegacy(const TWTempoPresets& tempoPresets) {
  fromTempo_ = toTempo_ = tempoLevel(tempoPresets, tempo_);
  const RWCString& text = comments();
  if (text.length() >= 6 && text.startsWith("#T:")) {
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 0; };
    fromTempo_ = digit(text[3]);
    toTempo_ = digit(text[5]);
    setComments(text.from(6));
  }
  TWFactory* factory = library();
  TWInstrument* instrument = factory != nullptr ? factory->owner() : nullptr;
  for (std::size_t i = 0; i < cellCount(); ++i)
    if (TWSpecificSequence* record = cell(i)->record()) record->convertLegacyStrokes(instrument);
  legacyRanges_.clearAndDestroy();
  return true;
}

void TWRhythmicSequence::convertLegacyGlides() {
  for (std::size_t i = 0; i < cellCount(); ++i) {
    TWSequencedItem* arriving = cell(i);
    if (!arriving->hasLegacyStroke()) continue;
    TWSequencedItem* before = cell(i == 0 ? cellCount() - 1 : i - 1);
    TWMultiStroke* beforeStrokes = before->strokes();
    TWMultiStroke* arrivingStrokes = arriving->strokes();
    const TWSwar* np = beforeStrokes != nullptr ? beforeStrokes->firstNote() : nullptr;
    const TWSwar* ni = arrivingStrokes != nullptr ? arrivingStrokes->firstNote() : nullptr;
    std::int32_t interval = 0;
    if (np != nullptr && ni != nullptr)
      interval = static_cast<std::int32_t>(ni->key()) - static_cast<std::int32_t>(np->key());
    else if (np != nullptr)
      interval = 2;
    before->setMeendInterval(interval);
    arriving->dropLegacyStroke();
  }
}
