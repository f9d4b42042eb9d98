/*
 * Reads the strokes of old files and converts them into TWAnyStroke objects of an instrument.
 * While a stroke is read, it takes the strokes manager from the stream, hands over its sound if it
 * is of an audible kind, registers itself and is then marked as adopted. A later toAnyStroke picks
 * a part of the instrument and looks up the sound there by name. A missing sound is added to the
 * part, so a conversion can change the instrument although it leaves the stroke as it was.
 */
#include "model/legacy_strokes.h"

#include <cstdio>

#include "library/swar.h"
#include "library/swar_manager.h"
#include "model/any_stroke.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "instruments/legacy_sound.h"
#include "platform/rw_stream.h"

namespace {
// Clamps to the 16-bit range instead of letting the cast wrap: 40000 becomes 32767, where a plain
// cast would give -25536.
std::int16_t keyFromValue(std::int32_t value) {
  if (value < INT16_MIN) return INT16_MIN;
  if (value > INT16_MAX) return INT16_MAX;
  return static_cast<std::int16_t>(value);
}
}  // namespace

// ---------------------------------------------------------------- TWStroke

TWSound* TWStroke::sound() const { return nullptr; }

// The silence inherits this, so it converts to null, and a caller such as
// TWJoinedStroke::convertLegacy passes that null on.
std::unique_ptr<TWAnyStroke> TWStroke::toAnyStroke(TWInstrument&) const { return nullptr; }

// Looks at the name alone, so a result of 0 does not mean isEqual: two strokes of one sound with
// different emphasis also compare as 0.
int TWStroke::compareTo(const RWCollectable* other) const {
  const auto* stroke = dynamic_cast<const TWStroke*>(other);
  if (stroke == nullptr) return RWCollectable::compareTo(other);
  RWCollectableString mine = name();
  RWCollectableString theirs = stroke->name();
  return mine.compareTo(&theirs);
}

// Agrees with isEqual, since equal strokes have equal names and therefore equal hashes.
unsigned TWStroke::hash() const { return name().hash(); }

// ---------------------------------------------------------------- TWAudibleStroke

TWAudibleStroke::TWAudibleStroke(TWSound* sound, std::int32_t emphasis, std::int32_t pitch)
    : emphasis_(emphasis), pitch_(pitch), sound_(sound) {}

RWCollectableString TWAudibleStroke::name() const {
  return sound_ ? sound_->name() : RWCollectableString();
}

bool TWAudibleStroke::isEqual(const RWCollectable* other) const {
  const auto* stroke = dynamic_cast<const TWAudibleStroke*>(other);
  if (stroke == nullptr) return false;
  if (stroke == this) return true;
  return name() == stroke->name() && emphasis_.isEqual(&stroke->emphasis_) && pitch_.isEqual(&stroke->pitch_) &&
         legacyNote() == stroke->legacyNote();
}

void TWAudibleStroke::setEmphasis(const RWCollectableInt& value) { emphasis_ = value; }
void TWAudibleStroke::setPitch(const RWCollectableInt& value) { pitch_ = value; }

void TWAudibleStroke::saveGuts(RWvostream& out) const {
  TWStroke::saveGuts(out);
  out << sound_;
  emphasis_.recursiveSaveOn(out);
  pitch_.recursiveSaveOn(out);
}

template <class RegisterSound>
void TWAudibleStroke::restoreAudible(RWvistream& in, RegisterSound registerSound) {
  TWStroke::restoreGuts(in);
  sound_ = in.restoreTyped<TWSound>();
  // Handed over at once: whatever fails later, the manager owns the sound.
  registerSound(sound_);
  // A stroke may be stored without a sound; registerSound is still called with the null, but there
  // is no object to mark.
  if (sound_ != nullptr) in.markAdopted(sound_);
  emphasis_.recursiveRestoreFrom(in);
  pitch_.recursiveRestoreFrom(in);
}

// Finds the part first, then the sound by the stroke's name. The legacy key matters only when the
// sound has to be added; a sound already in the part is used as it is.
std::unique_ptr<TWAnyStroke> TWAudibleStroke::toHandStroke(TWInstrument& instrument, const char* partName) const {
  TWInstrumentPart* part = instrument.findPart(partName);
  if (part == nullptr) return nullptr;
  RWCollectableString strokeName = name();
  TWInstrumentSound* sound = part->findSound(strokeName);
  if (sound == nullptr) {
    std::int32_t key = sound_ ? sound_->valueB() : 0;
    std::printf("New Sound : %s - %d\n", strokeName.data(), key);
    sound = part->addSound(strokeName, nullptr, nullptr, keyFromValue(key));
  }
  return std::make_unique<TWAnyStroke>(sound, nullptr, "", emphasis_.value(), pitch_.value());
}

// ---------------------------------------------------------------- hands

std::unique_ptr<TWAnyStroke> TWLeftStroke::toAnyStroke(TWInstrument& instrument) const {
  return toHandStroke(instrument, "Left Hand");
}

void TWLeftStroke::restoreGuts(RWvistream& in) {
  TWStrokesManager& manager = TWStrokesManager::of(in);
  restoreAudible(in, [&manager](TWSound* sound) { manager.registerLeftSound(sound); });
  // Hand strokes of old files carry no meaningful pitch offset.
  pitch_.value(0);
  // Registered only after the pitch is reset, so the manager receives the stroke with its final
  // values.
  manager.registerStroke(this);
  in.markAdopted(this);
}

std::unique_ptr<TWAnyStroke> TWRightStroke::toAnyStroke(TWInstrument& instrument) const {
  return toHandStroke(instrument, "Right Hand");
}

void TWRightStroke::restoreGuts(RWvistream& in) {
  TWStrokesManager& manager = TWStrokesManager::of(in);
  restoreAudible(in, [&manager](TWSound* sound) { manager.registerRightSound(sound); });
  pitch_.value(0);
  manager.registerStroke(this);
  in.markAdopted(this);
}

// ---------------------------------------------------------------- tuned

bool TWTunedStroke::isEqual(const RWCollectable* other) const {
  const auto* stroke = dynamic_cast<const TWTunedStroke*>(other);
  // Notes are compared by address, so equality relies on strokes sharing one object for the same
  // note. The cast also keeps out hand strokes, which have no note.
  return stroke != nullptr && TWAudibleStroke::isEqual(other) && stroke->note_ == note_;
}

std::unique_ptr<TWAnyStroke> TWTunedStroke::toAnyStroke(TWInstrument& instrument) const {
  return toAnyStrokeOnStrings(instrument);
}

// Splits the legacy name at its first dash. "Sa - Meend" has the dash at index 3, so the sound
// name is the 2 characters "Sa" and the style starts at index 5, "Meend". Names starting with
// "Chikari" or "Sympathetic" get a fixed part and sound name instead, but their style is still cut
// from the full name.
std::unique_ptr<TWAnyStroke> TWTunedStroke::toAnyStrokeOnStrings(TWInstrument& instrument) const {
  const RWCString legacyName = name();
  const std::size_t dash = legacyName.first('-');
  TWInstrumentPart* part = nullptr;
  RWCString soundName;
  bool chikari = false;
  if (legacyName.startsWith("Chikari")) {
    part = instrument.findPart("Chikari Strings");
    soundName = "Chikari";
    chikari = true;
  } else if (legacyName.startsWith("Sympathetic")) {
    part = instrument.findPart("Sympathetic Strings");
    soundName = "Sympathetic String";
  } else {
    part = instrument.mainPart();
    // "Sa - Meend": the text before the blank in front of the dash.
    soundName = dash == RW_NPOS ? legacyName : legacyName(0, dash == 0 ? 0 : dash - 1);
  }
  if (part == nullptr) return nullptr;

  TWInstrumentSound* sound = part->findSound(soundName);
  if (sound == nullptr) {
    // A stroke made by hand has no manager and thus no note table; a new sound then gets null for
    // both notes.
    TWSwarManager* notes = manager() ? manager()->notes() : nullptr;
    // For a drone the key of a new sound follows from the full legacy name, not from the shortened
    // sound name: "String 2" gives 72, and a name with none of the three texts keeps 48.
    if (instrument.isDrone()) {
      std::int16_t key = 48;
      if (legacyName.contains("String 1")) key = 60;
      else if (legacyName.contains("String 2")) key = 72;
      else if (legacyName.contains("String 3")) key = 84;
      sound = part->addSound(soundName, nullptr, nullptr, key);
    } else {
      // The first string goes by the name "Main" here, so the search is repeated under that name
      // before a sound is added. The rename comes after the first search, so an existing sound
      // called "String 1" still wins.
      if (soundName == "String 1") soundName = "Main";
      sound = part->findSound(soundName);
      if (sound == nullptr) {
        // A Chikari sound gets the same note for both ends; other sounds get two different ones.
        TWSwar* from = notes ? notes->note(1, chikari ? 0 : -1) : nullptr;
        TWSwar* to = notes ? notes->note(1, chikari ? 0 : 2) : nullptr;
        sound = part->addSound(soundName, from, to, 0);
      }
    }
  }
  RWCString style = dash == RW_NPOS ? RWCString() : legacyName.from(dash + 2);
  // The stored pitch is not carried over: the new stroke gets 0, while hand strokes pass theirs
  // on.
  return std::make_unique<TWAnyStroke>(sound, note_, style, emphasis_.value(), 0);
}

void TWTunedStroke::saveGuts(RWvostream& out) const {
  TWAudibleStroke::saveGuts(out);
  out << note_;
}

void TWTunedStroke::restoreGuts(RWvistream& in) {
  TWStrokesManager& manager = TWStrokesManager::of(in);
  restoreAudible(in, [&manager](TWSound* sound) { manager.registerTunedSound(sound); });
  note_ = TWSwarManager::restoreNote(in);
  // The search needs the name, emphasis, pitch and note, so it comes after all of them are read.
  // It also precedes the registration, so that the stroke cannot be found as its own duplicate.
  // Either way the manager takes the stroke.
  if (manager.findTunedStroke(name(), emphasis_.value(), pitch_.value(), note_) != nullptr)
    manager.registerDuplicate(this);
  else
    manager.registerStroke(this);
  in.markAdopted(this);
}

// ---------------------------------------------------------------- silence

bool TWUnaudibleStroke::isEqual(const RWCollectable* other) const {
  return dynamic_cast<const TWUnaudibleStroke*>(other) != nullptr;
}

void TWUnaudibleStroke::restoreGuts(RWvistream& in) {
  TWStrokesManager& manager = TWStrokesManager::of(in);
  TWStroke::restoreGuts(in);
  // All silences are equal, so each one read is filed as a duplicate without a search.
  manager.registerDuplicate(this);
  in.markAdopted(this);
}
