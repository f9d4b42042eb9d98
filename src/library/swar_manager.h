// The note-name manager: the 132 shared notes, one per MIDI key, and how each
// is labelled and named. Every object that refers to a note (a melodic stroke,
// a sound's range, a raga, a glide) refers to one of these, so notes compare by
// identity; readers of stored notes replace what they read by the table's note
// through canonicalNote.
//
// The running core keeps one instance (host/jni/singletons.h); tests build
// their own. Readers find it on the stream: the file reader sets
//   in.services().set<TWSwarManager>(&manager);
// and note references are then read with TWSwarManager::restoreNote(in).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "library/swar.h"
#include "library/swar_alias.h"
#include "platform/rw_cstring.h"

class RWOrdered;
class RWvistream;

class TWSwarManager {
 public:
  static constexpr int kNoteCount = 132;
  // Older files counted keys from a point this much lower.
  static constexpr int kOldKeyOffset = 36;

  // Builds the note table (keys 0 to 131 in order) and empty strays.
  TWSwarManager();
  TWSwarManager(const TWSwarManager&) = delete;
  TWSwarManager& operator=(const TWSwarManager&) = delete;
  ~TWSwarManager();

  // The note of MIDI key `key`; null outside 0 to 131.
  TWSwar* noteAtKey(std::int64_t key) const;
  // The note of `position` (1 = Sa) in `octave`: noteAtKey(position + 12 *
  // octave + 59) for octaves -5 to 4, null otherwise (so keys 120 to 131 are
  // not reachable here) and null when the key falls outside the table.
  TWSwar* note(int position, int octave) const;
  // The note of the same position in `octave`; null for a null note.
  TWSwar* sameNoteInOctave(const TWSwar* note, int octave) const;
  // The note one key higher; null after key 131 and for a null note.
  TWSwar* nextNote(const TWSwar* note) const;
  // Semitones above Sa of the middle octave (key - 60).
  static int semitone(const TWSwar& note) { return static_cast<int>(note.key()) - 60; }

  // Replaces a note just read from a file by the table's note and returns it.
  // `olderKeyOrigin` is set for files older than "VN300", whose keys are 36
  // lower. The manager takes ownership of `read` (unless it is a table note
  // already) and keeps it alive until resetStrays or destruction, because the
  // stream may hand the same object out again as a back reference; the first
  // such object per key is the key's stray. A key outside the table gives
  // null (no note).
  TWSwar* canonicalNote(TWSwar* read, bool olderKeyOrigin);
  // The same, with the file's age taken from the stream's version tag.
  TWSwar* canonicalNote(TWSwar* read, const RWvistream& in);
  // Reads one note reference and returns the table's note for it (null for a
  // null reference or a key outside the table). The stream must carry this
  // manager as a service; otherwise throws RWStreamError before reading.
  static TWSwar* restoreNote(RWvistream& in);

  // Destroys every note adopted by canonicalNote and empties the strays.
  // Done before a library of the previous product generation is read; must
  // not run while a stream that handed out those notes is still being read.
  void resetStrays();
  // The stray of table index `index`, or null.
  const TWSwar* strayAt(int index) const;
  // How many read notes the manager holds (strays and their duplicates).
  std::size_t adoptedCount() const { return adopted_.size(); }

  // The short label: the semitone's letter, then "-" for a komal or "+" for a
  // tivra note, then for a positive octave that many "." after it, for a
  // negative one that many "." in front. Empty unless position is 1 to 12 and
  // octave -5 to 4.
  RWCString label(int position, int octave) const;
  // Of the notes of the lowest octave (positions 1 to 12 in order), the first
  // whose fullName(hindustani) is exactly `text`, moved to `octave`; null when
  // none matches or the octave is outside -5 to 4.
  TWSwar* findByName(std::string_view text, int octave, bool hindustani) const;
  // True when a note of `first` or of `second` has the position of `note`.
  // Null members are skipped.
  static bool sharesPosition(const TWSwar& note, const RWOrdered& first, const RWOrdered& second);

  // The written forms (fixed data, see library/swar_alias.h).
  const TWSwarAlias* semitoneForms(int position) const { return TWSwarAlias::semitone(position - 1); }
  const TWSwarAlias& komalMark() const { return TWSwarAlias::komalMark(); }
  const TWSwarAlias& tivraMark() const { return TWSwarAlias::tivraMark(); }

 private:
  std::array<std::unique_ptr<TWSwar>, kNoteCount> notes_;
  // Per index, the first note read that the table's note replaced; owned
  // through adopted_.
  std::array<TWSwar*, kNoteCount> strays_{};
  std::unordered_map<const TWSwar*, std::unique_ptr<TWSwar>> adopted_;
};
