#include "instruments/instrument_part.h"

#include "instruments/instrument.h"
#include "instruments/instrument_sound.h"
#include "platform/rw_stream.h"

void TWInstrumentSoundList::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  std::uint32_t count;
  in >> count;
  for (std::uint32_t i = 0; i < count; ++i) {
    bool created = false;
    TWInstrumentSound* sound = in.restoreTyped<TWInstrumentSound>(created);
    // A null or an object already read is refused before it is appended, since two lists holding
    // one sound would both delete it.
    if (!created) throw RWCorruptStreamError("a part's sound is null or held elsewhere");
    append(sound);  // owned by the part from here on, even if the check fails
    if (sound->part() != owner_) throw RWCorruptStreamError("a sound names another part than the one holding it");
  }
}

TWInstrumentPart::TWInstrumentPart() = default;

TWInstrumentPart::TWInstrumentPart(const RWCString& name, std::int16_t lowKey, std::int16_t highKey,
                                   std::int16_t rootKey, bool enabled, TWInstrument* instrument)
    : name_(name), lowKey_(lowKey), highKey_(highKey), rootKey_(rootKey), enabled_(enabled), instrument_(instrument) {}

TWInstrumentPart::TWInstrumentPart(const TWInstrumentPart& other)
    : RWCollectable(other),
      name_(other.name_),
      lowKey_(other.lowKey_),
      highKey_(other.highKey_),
      rootKey_(other.rootKey_),
      extras_(other.extras_),
      enabled_(other.enabled_),
      instrument_(other.instrument_),
      alternateChannel_(other.alternateChannel_) {
  // The initializers leave out the sounds and the last key, so the copy starts with its own empty
  // list and -1.
  for (const RWCollectable* member : other.sounds_) {
    auto* sound = new TWInstrumentSound(*static_cast<const TWInstrumentSound*>(member));
    // The copied sound still points at the source part; left so, its strokes could change the
    // source's last key.
    sound->setPart(this);
    sounds_.append(sound);
  }
}

TWInstrumentPart::~TWInstrumentPart() { sounds_.clearAndDestroy(); }

TWInstrumentSound* TWInstrumentPart::soundAt(std::size_t index) const {
  return static_cast<TWInstrumentSound*>(sounds_.at(index));
}

TWInstrumentSound* TWInstrumentPart::findSound(const RWCString& name) const {
  for (RWCollectable* member : sounds_) {
    auto* sound = static_cast<TWInstrumentSound*>(member);
    if (sound->name() == name) return sound;
  }
  return nullptr;
}

TWInstrumentSound* TWInstrumentPart::addSound(const RWCString& name, TWSwar* fromNote, TWSwar* toNote,
                                              std::int16_t key) {
  auto* sound = new TWInstrumentSound(name, fromNote, toNote, key, this);
  sounds_.append(sound);
  return sound;
}

void TWInstrumentPart::resetLastKeys() {
  lastKey_ = -1;
  for (RWCollectable* member : sounds_) static_cast<TWInstrumentSound*>(member)->resetLastKey();
}

void TWInstrumentPart::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  name_.recursiveSaveOn(out);
  out << lowKey_ << highKey_ << rootKey_;
  sounds_.recursiveSaveOn(out);
  // The extras go out as c, b, a here and d, f, e below, not in declaration order; reading must
  // follow the same sequence.
  out << extras_.c << extras_.b << extras_.a;
  out << static_cast<std::int32_t>(enabled_ ? 1 : 0);
  out << instrument_;
  out << alternateChannel_ << extras_.d << extras_.f << extras_.e;
}

void TWInstrumentPart::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  name_.recursiveRestoreFrom(in);
  in >> lowKey_ >> highKey_ >> rootKey_;
  sounds_.recursiveRestoreFrom(in);
  in >> extras_.c >> extras_.b >> extras_.a;
  std::int32_t enabled;
  in >> enabled;
  enabled_ = enabled != 0;
  // Parts are only written inside their instrument (see the sound's part).
  instrument_ = nullptr;
  instrument_ = in.restoreReference<TWInstrument>("a part's instrument is not the instrument that holds it");
  // Older files leave these four unchanged, which in a newly built part means 0, 0, -1 and -1.
  if (in.readsAtLeast("VN306")) in >> alternateChannel_ >> extras_.d >> extras_.f >> extras_.e;
}
