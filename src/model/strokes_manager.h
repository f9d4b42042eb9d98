// The tables that make the legacy strokes read from one old file shared and
// unique while that file is converted: the sounds met by hand, the unique
// strokes and the duplicates, and the one silence stroke.
//
// The manager owns every legacy stroke and legacy sound that a stream hands
// to it (see model/legacy_strokes.h), whether or not it is the one kept in a
// table, because other objects of the same stream may still refer to it.
// `clear` destroys them all; the bases manager calls it once a converted base
// has been loaded. Readers reach the manager as a stream service:
//   in.services().set<TWStrokesManager>(&manager);
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "model/legacy_strokes.h"
#include "platform/rw_hashed.h"

class RWvistream;
class TWSound;
class TWSwar;
class TWSwarManager;

class TWStrokesManager {
 public:
  // `notes` (may be null) gives the conversions of tuned strokes the note
  // ranges of the sounds they create.
  explicit TWStrokesManager(TWSwarManager* notes = nullptr);
  TWStrokesManager(const TWStrokesManager&) = delete;
  TWStrokesManager& operator=(const TWStrokesManager&) = delete;
  ~TWStrokesManager();

  // The manager set on `in`; throws RWStreamError when there is none.
  static TWStrokesManager& of(RWvistream& in);

  TWSwarManager* notes() const { return notes_; }
  void setNotes(TWSwarManager* notes) { notes_ = notes; }

  // The one silence stroke (owned).
  TWUnaudibleStroke* silence() const { return silence_.get(); }

  // Take over a sound read from a stream (null is ignored) and enter it under
  // its name into the matching table, unless a sound of that name is already
  // there (the first one stays).
  void registerLeftSound(TWSound* sound);
  void registerRightSound(TWSound* sound);
  void registerTunedSound(TWSound* sound);

  // Take over a stroke read from a stream. registerStroke enters it among the
  // unique strokes (a stroke equal to one already there goes to the
  // duplicates); registerDuplicate among the duplicates.
  void registerStroke(TWStroke* stroke);
  void registerDuplicate(TWStroke* stroke);

  // The unique stroke equal to a tuned stroke of these values, the sound
  // looked up by name among the tuned sounds; null when no sound of that name
  // is known or no such stroke exists.
  TWStroke* findTunedStroke(const RWCString& name, std::int32_t emphasis, std::int32_t pitch,
                            TWSwar* note) const;
  // The silence for its name; otherwise findTunedStroke, or failing that a
  // new tuned stroke over the tuned sound of that name, entered among the
  // unique strokes; null when no such sound is known.
  TWStroke* sharedStroke(const RWCString& name, std::int32_t emphasis, std::int32_t pitch, TWSwar* note);

  // Empties the tables and destroys every stroke and sound taken over.
  void clear();

  const RWHashDictionary& leftSounds() const { return leftSounds_; }
  const RWHashDictionary& rightSounds() const { return rightSounds_; }
  const RWHashDictionary& tunedSounds() const { return tunedSounds_; }
  const RWSet& strokes() const { return strokes_; }
  const RWBag& duplicates() const { return duplicates_; }
  // How many objects the manager owns besides the silence.
  std::size_t ownedCount() const { return owned_.size(); }

 private:
  void registerSound(RWHashDictionary& table, TWSound* sound);
  // Records ownership of `object` (once); false when it was already owned.
  bool adopt(RWCollectable* object);

  TWSwarManager* notes_ = nullptr;
  RWHashDictionary leftSounds_;   // name (owned string) -> sound
  RWHashDictionary rightSounds_;  // name (owned string) -> sound
  std::unique_ptr<TWUnaudibleStroke> silence_;
  std::unique_ptr<RWCollectable> pending_;
  RWHashDictionary tunedSounds_;  // name (owned string) -> sound
  RWBag duplicates_;
  RWSet strokes_;
  // Every stroke and sound taken over, each once, in the order taken over.
  std::vector<std::unique_ptr<RWCollectable>> owned_;
  std::unordered_set<const RWCollectable*> ownedSet_;
};
