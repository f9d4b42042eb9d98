// One stroke as a cell plays it: a sound of an instrument together with how it
// is played (emphasis, pitch offset, the note of a melodic sound, a playing
// style). Strokes struck together are gathered in a multi-stroke, which owns
// them.
//
// A stroke refers to its sound, note and style and owns none of them: the
// sound belongs to its instrument part, the note to the note-name manager,
// the style string to the symbol table of the sound's library. Only when no
// library can be reached (an instrument without one) does a stroke keep a
// style string of its own, so a style is never lost.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/handle_registry.h"
#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"

class TWFactory;
class TWInstrument;
class TWInstrumentPart;
class TWInstrumentSound;
class TWSwar;

class TWAnyStroke : public RWCollectable, public TWHostNamed {
  VELA_COLLECTABLE(TWAnyStroke, 312)

 public:
  // The style text a stroke is muted by.
  static constexpr const char* kMuteStyle = "Mute";
  static constexpr std::int32_t kMaxEmphasis = 20;
  static constexpr std::int32_t kMaxPitch = 20;

  TWAnyStroke() = default;
  // A stroke of `sound` at `note` (null for rhythmic sounds); the style text
  // is interned in the stroke-style category of the sound's library.
  TWAnyStroke(TWInstrumentSound* sound, TWSwar* note, const RWCString& style, std::int32_t emphasis,
              std::int32_t pitch);
  // Copies all five fields; references stay shared.
  TWAnyStroke(const TWAnyStroke& other);
  TWAnyStroke& operator=(const TWAnyStroke&) = delete;
  ~TWAnyStroke() override;

  // Strokes hash and compare by identity (a multi-stroke tells equal strokes
  // apart with `equals`, not with the set's equality).

  // Same object, or same sound (object), pitch, style text, note (object) and
  // emphasis.
  bool equals(const TWAnyStroke& other) const;

  std::int32_t emphasis() const { return emphasis_; }
  void setEmphasis(std::int32_t value) { emphasis_ = value; }
  std::int32_t pitch() const { return pitch_; }
  void setPitch(std::int32_t value) { pitch_ = value; }
  TWSwar* note() const { return note_; }
  void setNote(TWSwar* note) { note_ = note; }
  // The note's octave; 0 without a note.
  std::int32_t octave() const;
  // The style text ("" when none).
  RWCString style() const;
  // The shared style string, or null.
  const RWCollectableString* styleString() const { return style_; }
  // Interns `style` where the constructor does.
  void setStyle(const RWCString& style);
  bool isMute() const { return style_ != nullptr && style_->view() == kMuteStyle; }
  TWInstrumentSound* sound() const { return sound_; }
  void setSound(TWInstrumentSound* sound) { sound_ = sound; }
  // The sound's part and instrument, or null.
  TWInstrumentPart* part() const;
  TWInstrument* instrument() const;
  // The sound's name for the stroke's note ("" without a sound).
  RWCString name() const;
  // The name of the sound's part ("" without one).
  RWCString partName() const;

  // Re-attaches a copied stroke to `library`'s instrument: the style is
  // interned there; the part is the one named like the current sound's part,
  // else the instrument's main part, else its first part; the sound is that
  // part's sound of the current name, else its first sound. A library
  // without instrument or parts leaves the sound as it is.
  void rebind(TWFactory& library);
  // sound := the first sound named like the current one in `instrument`'s
  // parts, else the instrument's sound named "Main" (left as it is when
  // neither exists).
  void rebindSound(TWInstrument& instrument);

  // sound, pitch, style, note (references), emphasis. Reading replaces style
  // and note by the shared instances; files older than "VN306" stored
  // emphasis four times finer and any pitch, which is converted.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  // The conversion of an emphasis stored before "VN306":
  // sign(e) * min(ceil(|e| / 4), 20).
  static std::int32_t convertOldEmphasis(std::int32_t stored);

 private:
  // The symbol table the style goes into: that of the sound's library.
  TWFactory* styleLibrary() const;
  void assignStyle(TWFactory* library, const RWCString& text);

  std::int32_t emphasis_ = 0;
  std::int32_t pitch_ = 0;
  TWSwar* note_ = nullptr;
  RWCollectableString* style_ = nullptr;
  TWInstrumentSound* sound_ = nullptr;
  // Set when the style could not be interned anywhere; style_ points into it.
  std::unique_ptr<RWCollectableString> ownStyle_;
};
