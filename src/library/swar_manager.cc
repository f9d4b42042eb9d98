#include "library/swar_manager.h"

#include "platform/rw_ordered.h"
#include "platform/rw_stream.h"

namespace {

constexpr int kLowestOctave = -5;
constexpr int kHighestAddressableOctave = 4;

// Positions 2, 4, 9 and 11 are the komal forms of Re, Ga, Dha and Ni;
// position 7 is tivra Ma.
TWSwarFields fieldsOfKey(int key) {
  TWSwarFields fields;
  // Key 61 gives position 61 % 12 + 1 = 2 and octave 61 / 12 - 5 = 0, so it is komal Re.
  int position = key % 12 + 1;
  fields.key = static_cast<std::uint32_t>(key);
  fields.octave = static_cast<std::int16_t>(key / 12 + kLowestOctave);
  fields.position = static_cast<std::uint16_t>(position);
  fields.komal = position == 2 || position == 4 || position == 9 || position == 11;
  fields.tivra = position == 7;
  return fields;
}

bool addressableOctave(int octave) { return octave >= kLowestOctave && octave <= kHighestAddressableOctave; }

}  // namespace

TWSwarManager::TWSwarManager() {
  for (int key = 0; key < kNoteCount; ++key) notes_[static_cast<std::size_t>(key)] = std::make_unique<TWSwar>(fieldsOfKey(key));
}

TWSwarManager::~TWSwarManager() = default;

TWSwar* TWSwarManager::noteAtKey(std::int64_t key) const {
  if (key < 0 || key >= kNoteCount) return nullptr;
  return notes_[static_cast<std::size_t>(key)].get();
}

TWSwar* TWSwarManager::note(int position, int octave) const {
  if (!addressableOctave(octave)) return nullptr;
  // The position is not checked by itself: 13 in octave 0 gives key 72, the Sa of the next octave.
  return noteAtKey(std::int64_t{position} + 12 * std::int64_t{octave} + 59);
}

TWSwar* TWSwarManager::sameNoteInOctave(const TWSwar* source, int octave) const {
  return source ? note(source->position(), octave) : nullptr;
}

TWSwar* TWSwarManager::nextNote(const TWSwar* source) const {
  return source ? noteAtKey(std::int64_t{source->key()} + 1) : nullptr;
}

TWSwar* TWSwarManager::canonicalNote(TWSwar* read, bool olderKeyOrigin) {
  if (read == nullptr) return nullptr;
  // A table note must not be adopted, or two owners would delete it.
  if (noteAtKey(read->key()) == read) return read;  // already the shared note
  // A back reference can bring the same object again, and a second owner would free it twice.
  // Adoption comes before the range check, so a note with an unusable key is owned too.
  if (!adopted_.contains(read)) adopted_.emplace(read, std::unique_ptr<TWSwar>(read));
  // An old key of 24 becomes 24 + 36 = 60.
  std::int64_t index = std::int64_t{read->key()} + (olderKeyOrigin ? kOldKeyOffset : 0);
  TWSwar* shared = noteAtKey(index);
  if (shared == nullptr) return nullptr;
  TWSwar*& stray = strays_[static_cast<std::size_t>(index)];
  if (stray == nullptr) stray = read;
  return shared;
}

TWSwar* TWSwarManager::canonicalNote(TWSwar* read, const RWvistream& in) {
  return canonicalNote(read, !in.readsAtLeast("VN300"));
}

TWSwar* TWSwarManager::restoreNote(RWvistream& in) {
  auto* manager = in.services().get<TWSwarManager>();
  if (manager == nullptr) throw RWStreamError("a note was read without a note table");
  // Most strokes play no note: a null one needs no look at the file's age.
  TWSwar* read = in.restoreTyped<TWSwar>();
  return read != nullptr ? manager->canonicalNote(read, in) : nullptr;
}

void TWSwarManager::resetStrays() {
  // Cleared together with the map, because the strays point at notes the map owns.
  strays_.fill(nullptr);
  adopted_.clear();
}

const TWSwar* TWSwarManager::strayAt(int index) const {
  if (index < 0 || index >= kNoteCount) return nullptr;
  return strays_[static_cast<std::size_t>(index)];
}

RWCString TWSwarManager::label(int position, int octave) const {
  // Checked first: the host may pass any number.
  if (position < 1 || position > 12) return RWCString();
  // Gives null for an octave outside -5 to 4, so the octave needs no check of its own.
  const TWSwar* shown = note(position, octave);
  const TWSwarAlias* forms = semitoneForms(position);
  if (shown == nullptr || forms == nullptr) return RWCString();
  RWCString text = forms->letter;
  if (shown->komal()) text += komalMark().letter.view();
  else if (shown->tivra()) text += tivraMark().letter.view();
  if (octave > 0) text.append(std::string(static_cast<std::size_t>(octave), '.'));
  if (octave < 0) text.prepend(std::string(static_cast<std::size_t>(-octave), '.'));
  return text;
}

TWSwar* TWSwarManager::findByName(std::string_view text, int octave, bool hindustani) const {
  for (int key = 0; key < 12; ++key) {
    const TWSwar* candidate = noteAtKey(key);
    // Hindustani names need the mark to be told apart: "Re (komal)" matches key 1, "Re" key 2.
    if (candidate->fullName(hindustani).view() == text) return sameNoteInOctave(candidate, octave);
  }
  return nullptr;
}

bool TWSwarManager::sharesPosition(const TWSwar& target, const RWOrdered& first, const RWOrdered& second) {
  for (const RWOrdered* list : {&first, &second})
    for (RWCollectable* member : *list) {
      // The cast also yields null for a null member, which is then skipped.
      auto* other = dynamic_cast<const TWSwar*>(member);
      if (other != nullptr && other->position() == target.position()) return true;
    }
  return false;
}
