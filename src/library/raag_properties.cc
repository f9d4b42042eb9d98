/*
 * Holds a raga's description and moves it to and from a stream. The notes are pointers to shared
 * objects, so copying a record copies pointers, and reading swaps what the stream delivers for the
 * note manager's objects. Lists pass through vectors: notesIn takes a snapshot and fill writes one
 * back. Saving and restoring must visit the fields in the same order.
 */
#include "library/raag_properties.h"

#include "library/swar.h"
#include "library/swar_manager.h"
#include "platform/rw_stream.h"

namespace {
// Throws when the service is missing, so both restoreGuts methods can use the reference unchecked.
TWSwarManager& notesOf(RWvistream& in) {
  auto* notes = in.services().get<TWSwarManager>();
  if (notes == nullptr) throw RWStreamError("a raga was read without a note table");
  return *notes;
}

// Replaces the whole list and skips nulls, so the result can be shorter than the vector.
void fill(RWOrdered& list, const std::vector<TWSwar*>& notes) {
  list.clear();
  for (TWSwar* note : notes)
    if (note != nullptr) list.append(note);
}

// The cast is unchecked: it relies on fill and TWNoteList::restoreGuts putting nothing but notes
// in these lists.
std::vector<TWSwar*> notesIn(const RWOrdered& list) {
  std::vector<TWSwar*> notes;
  for (RWCollectable* member : list) notes.push_back(static_cast<TWSwar*>(member));
  return notes;
}
}  // namespace

// Appends without clearing, so a caller reusing a list must empty it first.
void TWNoteList::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  TWSwarManager& notes = notesOf(in);
  std::uint32_t count;
  in >> count;
  for (std::uint32_t i = 0; i < count; ++i) {
    TWSwar* read = in.restoreTyped<TWSwar>();
    if (read == nullptr) throw RWCorruptStreamError("null note in a note list");
    // The manager takes the object read over; a key outside the table is no
    // note and is left out.
    if (TWSwar* shared = notes.canonicalNote(read, in)) append(shared);
  }
}

TWRaagProperties::TWRaagProperties(const RWCString& name, std::int32_t thaat, std::int32_t jati, TWSwar* vadi,
                                   TWSwar* samvadi, std::int32_t time, const std::vector<TWSwar*>& aroha,
                                   const std::vector<TWSwar*>& avaroha, const Moods& moods)
    : name_(name), thaat_(thaat), jati_(jati), vadi_(vadi), samvadi_(samvadi), time_(time), moods_(moods) {
  fill(aroha_, aroha);
  fill(avaroha_, avaroha);
}

// The copy gets no legacyLists_, which matter only to the stream that read the original.
TWRaagProperties::TWRaagProperties(const TWRaagProperties& other)
    : RWCollectable(other),
      name_(other.name_),
      thaat_(other.thaat_),
      jati_(other.jati_),
      vadi_(other.vadi_),
      samvadi_(other.samvadi_),
      time_(other.time_),
      moods_(other.moods_) {
  fill(aroha_, other.arohaNotes());
  fill(avaroha_, other.avarohaNotes());
}

void TWRaagProperties::setValues(std::int32_t thaat, std::int32_t jati, TWSwar* vadi, TWSwar* samvadi,
                                 std::int32_t time, const Moods& moods) {
  thaat_ = thaat;
  jati_ = jati;
  vadi_ = vadi;
  samvadi_ = samvadi;
  time_ = time;
  moods_ = moods;
}

std::vector<TWSwar*> TWRaagProperties::arohaNotes() const { return notesIn(aroha_); }
std::vector<TWSwar*> TWRaagProperties::avarohaNotes() const { return notesIn(avaroha_); }

void TWRaagProperties::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << jati_;
  name_.recursiveSaveOn(out);
  out << samvadi_;
  out << thaat_ << time_;
  out << vadi_;
  aroha_.recursiveSaveOn(out);
  avaroha_.recursiveSaveOn(out);
  // Each mood takes a full 32-bit integer, 0 or 1; reading accepts any nonzero value as set.
  for (bool mood : moods_) out << static_cast<std::int32_t>(mood ? 1 : 0);
}

void TWRaagProperties::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  TWSwarManager& notes = notesOf(in);
  in >> jati_;
  name_.recursiveRestoreFrom(in);
  samvadi_ = TWSwarManager::restoreNote(in);
  in >> thaat_ >> time_;
  vadi_ = TWSwarManager::restoreNote(in);
  aroha_.clear();
  avaroha_.clear();
  aroha_.recursiveRestoreFrom(in);
  avaroha_.recursiveRestoreFrom(in);
  // The two extra lists sit between avaroha and the moods, so they must be consumed here or the
  // moods would be read from their data.
  if (!in.readsAtLeast("VN300")) {
    legacyLists_ = std::make_unique<std::array<TWNoteList, 2>>();
    for (TWNoteList& list : *legacyLists_) list.recursiveRestoreFrom(in);
    // The scale notes of those files lie two octaves lower still than the
    // general key shift of their notes; vadi and samvadi do not.
    for (TWNoteList* list : {&aroha_, &avaroha_}) {
      std::vector<TWSwar*> moved;
      // Looks up another shared note instead of changing this one, which other lists may hold: key
      // 36 becomes the note at key 60. Widening first keeps the sum from overflowing.
      for (TWSwar* note : notesIn(*list)) moved.push_back(notes.noteAtKey(static_cast<std::int64_t>(note->key()) + 24));
      fill(*list, moved);
    }
  }
  for (bool& mood : moods_) {
    std::int32_t value;
    in >> value;
    mood = value != 0;
  }
}
