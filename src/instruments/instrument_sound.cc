#include "instruments/instrument_sound.h"

#include "library/swar.h"
#include "library/swar_manager.h"
#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "instruments/midi_patch.h"
#include "platform/rw_stream.h"

TWInstrumentSound::TWInstrumentSound(const RWCString& name, TWSwar* fromNote, TWSwar* toNote, std::int16_t key,
                                     TWInstrumentPart* part)
    : name_(name), fromNote_(fromNote), toNote_(toNote), part_(part), key_(key) {}

TWInstrumentSound::TWInstrumentSound(const TWInstrumentSound& other)
    : RWCollectable(other),
      name_(other.name_),
      fromNote_(other.fromNote_),
      toNote_(other.toNote_),
      part_(other.part_),
      key_(other.key_) {}

TWInstrument* TWInstrumentSound::instrument() const { return part_ ? part_->instrument() : nullptr; }

RWCString TWInstrumentSound::displayName(const TWSwar* note) const {
  const TWInstrument* owner = instrument();
  if (owner == nullptr) return name_;
  if (owner->isRhythmic()) return part_->name() + " : " + name_.view();
  RWCString noteName = note ? note->name(owner->hindustaniNames()) : RWCString();
  return name_ + " : " + noteName.view();
}

TWInstrumentPart* TWInstrumentSound::keySharingPart() const {
  const TWInstrument* owner = instrument();
  // Rhythmic and folk sounds share their part's last key: a new stroke of one
  // hand ends the previous one of the same hand.
  return owner != nullptr && part_ != nullptr && (owner->isRhythmic() || owner->isFolk()) ? part_ : nullptr;
}

std::int32_t TWInstrumentSound::swapLastKey(std::int32_t key) {
  if (TWInstrumentPart* shared = keySharingPart()) return shared->swapLastKey(key);
  return swapOwnKey(key);
}

std::int32_t TWInstrumentSound::keyFor(const TWSwar* note, std::int32_t sa, const TWMIDIPatch* patch) const {
  const TWInstrument* owner = instrument();
  if (owner != nullptr && owner->isRhythmic()) return key_;
  // Computed in 64 bits: sa and the patch's octave shift come from outside.
  std::int64_t semitone = note ? static_cast<std::int64_t>(note->key()) - 60 : 0;
  if (owner != nullptr && owner->isFolk()) {
    if (fromNote_ == toNote_) return key_;
    std::int64_t position = note ? note->position() : 1;
    std::int64_t k = key_ + position - 1 + sa;
    if (sa >= 8) k -= 12;
    // No range check for folk keys; only keep the value representable.
    return static_cast<std::int32_t>(k);
  }
  std::int64_t k = semitone;
  if (owner != nullptr && owner->isDrone())
    k += key_;
  else
    k += part_ ? part_->rootKey() : 0;
  k -= 12;
  if (patch != nullptr && part_ != nullptr && part_->name() == "Main") k += 12 * static_cast<std::int64_t>(patch->mainOctave);
  k += sa;
  if (k < 0 || k > 127) return 0;
  return static_cast<std::int32_t>(k);
}

void TWInstrumentSound::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  name_.recursiveSaveOn(out);
  out << fromNote_ << toNote_ << part_;
  out << key_;
}

void TWInstrumentSound::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  name_.recursiveRestoreFrom(in);
  fromNote_ = TWSwarManager::restoreNote(in);
  toNote_ = TWSwarManager::restoreNote(in);
  // A sound is only ever written inside its part, so its part is always a
  // reference back.
  part_ = nullptr;
  part_ = in.restoreReference<TWInstrumentPart>("a sound's part is not the part that holds it");
  in >> key_;
}
