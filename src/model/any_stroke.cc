#include "model/any_stroke.h"

#include <algorithm>
#include <cstdlib>

#include "library/factory.h"
#include "library/swar.h"
#include "library/swar_manager.h"
#include "library/symbol_manager.h"
#include "instruments/instrument.h"
#include "instruments/instrument_part.h"
#include "instruments/instrument_sound.h"
#include "platform/rw_stream.h"

TWAnyStroke::TWAnyStroke(TWInstrumentSound* sound, TWSwar* note, const RWCString& style, std::int32_t emphasis,
                         std::int32_t pitch)
    : emphasis_(emphasis), pitch_(pitch), note_(note), sound_(sound) {
  // Runs in the body because styleLibrary() goes through sound_, which must be set by then.
  assignStyle(styleLibrary(), style);
}

TWAnyStroke::TWAnyStroke(const TWAnyStroke& other)
    : RWCollectable(other),
      TWHostNamed(other),
      emphasis_(other.emphasis_),
      pitch_(other.pitch_),
      note_(other.note_),
      style_(other.style_),
      sound_(other.sound_) {
  // A style of the stroke's own is copied, never shared.
  if (other.ownStyle_) {
    // The initialiser copied a pointer into the other stroke's own string, which would dangle once
    // that stroke is destroyed.
    ownStyle_ = std::make_unique<RWCollectableString>(*other.ownStyle_);
    style_ = ownStyle_.get();
  }
}

TWAnyStroke::~TWAnyStroke() = default;

bool TWAnyStroke::equals(const TWAnyStroke& other) const {
  if (this == &other) return true;
  // Styles compare by text, so an interned style matches an equal one kept by a stroke itself, and
  // a null style matches an empty one. Sounds and notes compare by pointer.
  return sound_ == other.sound_ && pitch_ == other.pitch_ && style() == other.style() && note_ == other.note_ &&
         emphasis_ == other.emphasis_;
}

std::int32_t TWAnyStroke::octave() const { return note_ ? note_->octave() : 0; }

RWCString TWAnyStroke::style() const { return style_ ? RWCString(*style_) : RWCString(); }

void TWAnyStroke::setStyle(const RWCString& style) { assignStyle(styleLibrary(), style); }

TWInstrumentPart* TWAnyStroke::part() const { return sound_ ? sound_->part() : nullptr; }

TWInstrument* TWAnyStroke::instrument() const { return sound_ ? sound_->instrument() : nullptr; }

RWCString TWAnyStroke::name() const { return sound_ ? sound_->displayName(note_) : RWCString(); }

RWCString TWAnyStroke::partName() const {
  const TWInstrumentPart* owner = part();
  return owner ? RWCString(owner->name()) : RWCString();
}

TWFactory* TWAnyStroke::styleLibrary() const {
  const TWInstrument* owner = instrument();
  return owner ? owner->library() : nullptr;
}

void TWAnyStroke::assignStyle(TWFactory* library, const RWCString& text) {
  if (library != nullptr) {
    style_ = library->symbols().intern(symbol_category::kStrokeStyle, text.view());
    ownStyle_.reset();
    return;
  }
  // No symbol table to share the text through: keep it here.
  ownStyle_ = std::make_unique<RWCollectableString>(text);
  style_ = ownStyle_.get();
}

void TWAnyStroke::rebind(TWFactory& library) {
  // style() returns a copy of the text, so it stays valid while assignStyle drops the stroke's own
  // string. This comes before the early return, so the style moves even when the sound stays. A
  // null style becomes the interned empty string.
  assignStyle(&library, style());
  TWInstrument* target = library.owner();
  if (target == nullptr || target->partCount() == 0 || sound_ == nullptr) return;
  TWInstrumentPart* newPart = target->findPart(partName());
  if (newPart == nullptr) newPart = target->mainPart();
  if (newPart == nullptr) newPart = target->partAt(0);
  TWInstrumentSound* newSound = newPart->findSound(sound_->name());
  if (newSound == nullptr && newPart->soundCount() > 0) newSound = newPart->soundAt(0);
  // A chosen part without sounds leaves the old sound in place.
  if (newSound != nullptr) sound_ = newSound;
}

void TWAnyStroke::rebindSound(TWInstrument& instrument) {
  if (sound_ == nullptr) return;
  TWInstrumentSound* found = instrument.findSound(sound_->name());
  if (found == nullptr) found = instrument.findSound("Main");
  if (found != nullptr) sound_ = found;
}

std::int32_t TWAnyStroke::convertOldEmphasis(std::int32_t stored) {
  if (stored == 0) return 0;
  // Widened to 64 bits because the magnitude of the lowest 32-bit value does not fit 32. Adding 3
  // rounds up: 5 gives 2, -5 gives -2, and 100 gives 25, capped to 20.
  std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(stored));
  std::int64_t scaled = std::min<std::int64_t>((magnitude + 3) / 4, kMaxEmphasis);
  return static_cast<std::int32_t>(stored < 0 ? -scaled : scaled);
}

// The order must match restoreGuts, which needs the sound before it can look for the style's
// library.
void TWAnyStroke::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << sound_;
  out << pitch_;
  out << style_;
  out << note_;
  out << emphasis_;
}

void TWAnyStroke::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  // Sounds are written with their instrument, before any stroke of them.
  sound_ = nullptr;
  sound_ = in.restoreReference<TWInstrumentSound>("a stroke's sound belongs to no instrument of the stream");
  bool created = false;
  in >> pitch_;
  RWCollectableString* readStyle = in.restoreTyped<RWCollectableString>(created);
  // From here on the string read is held, so a failure below cannot leak it.
  // The sound's library; while a library is being read its instrument does
  // not have it yet, and the library being loaded is the one.
  TWFactory* library = styleLibrary();
  if (library == nullptr) library = in.services().get<TWFactory>();
  if (readStyle == nullptr) {
    style_ = nullptr;
  } else if (library != nullptr) {
    style_ = created ? library->symbols().registerString(symbol_category::kStrokeStyle, readStyle)
                     : library->symbols().internReference(symbol_category::kStrokeStyle, readStyle);
  } else {
    ownStyle_ = created ? std::unique_ptr<RWCollectableString>(readStyle)
                        : std::make_unique<RWCollectableString>(*readStyle);
    style_ = ownStyle_.get();
  }
  note_ = TWSwarManager::restoreNote(in);
  in >> emphasis_;

  if (!in.readsAtLeast("VN306")) {
    // Older files stored emphasis four times finer, and pitch offsets for
    // melodic sounds that no longer have a meaning.
    emphasis_ = convertOldEmphasis(emphasis_);
    if (pitch_ != 0) {
      const TWInstrument* owner = instrument();
      pitch_ = owner != nullptr && owner->isRhythmic() ? std::clamp(pitch_, -kMaxPitch, kMaxPitch) : 0;
    }
  }
}
