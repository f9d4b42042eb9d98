// One sound of an instrument part: the name a stroke is known by, the range of
// notes it plays, and the MIDI key that plays it in the instrument's sound
// bank. Strokes refer to sounds (never own them); the part owns its sounds.
#pragma once

#include <cstdint>

#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"

class TWInstrument;
class TWInstrumentPart;
class TWMIDIPatch;
class TWSwar;

class TWInstrumentSound : public RWCollectable {
  VELA_COLLECTABLE(TWInstrumentSound, 311)

 public:
  TWInstrumentSound() = default;
  // A sound of `part` (may be null) playing `fromNote` to `toNote` (both may
  // be null: a rhythmic sound has no notes) at MIDI key `key`.
  TWInstrumentSound(const RWCString& name, TWSwar* fromNote, TWSwar* toNote, std::int16_t key,
                    TWInstrumentPart* part);
  // Copies every stored field; the part reference is copied as it is and the
  // copying part points it at itself. lastKey starts at -1.
  TWInstrumentSound(const TWInstrumentSound& other);
  TWInstrumentSound& operator=(const TWInstrumentSound&) = delete;
  ~TWInstrumentSound() override = default;

  const RWCollectableString& name() const { return name_; }
  void setName(const RWCString& name) { name_ = RWCollectableString(name); }
  // Lowest and highest note; equal for a sound of one fixed pitch, null for a
  // sound without notes. Shared notes of the note-name manager.
  TWSwar* fromNote() const { return fromNote_; }
  TWSwar* toNote() const { return toNote_; }
  void setNotes(TWSwar* fromNote, TWSwar* toNote) {
    fromNote_ = fromNote;
    toNote_ = toNote;
  }
  bool hasFixedNote() const { return fromNote_ != nullptr && fromNote_ == toNote_; }
  TWInstrumentPart* part() const { return part_; }
  void setPart(TWInstrumentPart* part) { part_ = part; }
  // The owning part's instrument, or null.
  TWInstrument* instrument() const;
  std::int16_t key() const { return key_; }
  void setKey(std::int16_t key) { key_ = key; }

  // What the host shows for the sound played at `note` (may be null): for a
  // rhythmic instrument "part : sound", otherwise "sound : note name", the
  // note named in Hindustani unless the instrument's tradition is above 1.
  // Without a part or instrument, the sound name alone.
  RWCString displayName(const TWSwar* note) const;

  // Playback state: the key of the last note this sound started.
  std::int32_t lastKey() const { return lastKey_; }
  void resetLastKey() { lastKey_ = -1; }
  // Stores `key` as the last key started and returns the previous one: on
  // the sound itself for melodic instruments, on the part for rhythmic and
  // folk instruments (whose sounds of one hand cut each other off).
  std::int32_t swapLastKey(std::int32_t key);
  // The part that keeps the last key for this sound (rhythmic and folk
  // instruments), or null when the sound keeps its own; a render looks this
  // up once a stroke rather than once a note.
  TWInstrumentPart* keySharingPart() const;
  // swapLastKey on the sound itself.
  std::int32_t swapOwnKey(std::int32_t key) {
    const std::int32_t previous = lastKey_;
    lastKey_ = key;
    return previous;
  }

  // The MIDI key (0 to 127) that plays this sound at `note` on a track whose
  // Sa lies `sa` semitones above C, for the track's patch (may be null).
  // Rhythmic sounds answer their key; folk sounds their key moved by the
  // note's scale position and sa; drone and melodic sounds the note's
  // semitone above Sa plus the sound's key (drones) or the part's root key,
  // one octave down, plus sa (and the patch's octave shift for a part named
  // "Main"); a result outside 0 to 127 becomes 0. A null note counts as Sa.
  std::int32_t keyFor(const TWSwar* note, std::int32_t sa, const TWMIDIPatch* patch) const;

  // name, fromNote, toNote (note references), part (reference), key (16-bit).
  // Reading replaces the notes by the note-name manager's own (the stream
  // must carry it as a service).
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  RWCollectableString name_;
  TWSwar* fromNote_ = nullptr;
  TWSwar* toNote_ = nullptr;
  TWInstrumentPart* part_ = nullptr;
  std::int32_t lastKey_ = -1;
  std::int16_t key_ = 0;
};
