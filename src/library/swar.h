// One musical note: a MIDI key with its degree (position 1 to 12, 1 = Sa), its
// octave relative to the middle octave, and whether it is the komal (lowered)
// or tivra (raised) form of its degree.
//
// The running core has exactly 132 notes, one per key, owned by the note-name
// manager (library/swar_manager.h); every other object only refers to them. A
// note read from a file is a fresh object that the reader replaces by the
// table's note (TWSwarManager::canonicalNote), so references compare by
// identity everywhere else.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"
#include "platform/rw_cstring.h"

// The stored fields of a note, as the readers of every layout deliver them.
struct TWSwarFields {
  bool komal = false;
  bool tivra = false;
  std::int16_t octave = 0;
  std::uint16_t position = 1;
  std::uint32_t key = 0;
};

// The texts an old-layout note carries and nobody uses.
using TWSwarLegacyTexts = std::array<RWCollectableString, 6>;

class TWSwar : public RWCollectable {
  VELA_COLLECTABLE(TWSwar, 160)

 public:
  TWSwar() = default;
  explicit TWSwar(const TWSwarFields& fields) : fields_(fields) {}
  // Copies the five fields.
  TWSwar(const TWSwar& other) : RWCollectable(other), fields_(other.fields_) {}
  TWSwar& operator=(const TWSwar& other) {
    fields_ = other.fields_;
    return *this;
  }
  ~TWSwar() override = default;

  bool komal() const { return fields_.komal; }
  bool tivra() const { return fields_.tivra; }
  // -5 to 5 for the table's notes.
  std::int16_t octave() const { return fields_.octave; }
  // 1 to 12 for the table's notes (1 = Sa).
  std::uint16_t position() const { return fields_.position; }
  // 0 to 131 for the table's notes; 60 is Sa of the middle octave.
  std::uint32_t key() const { return fields_.key; }

  // The degree's name: Hindustani when `hindustani` is set, else Carnatic.
  // Empty for a note whose position is outside 1 to 12 (a forged file).
  RWCString name(bool hindustani) const;
  // The same in the vernacular display font's encoding.
  RWCString vernacularName(bool hindustani) const;
  // Hindustani: name(true) followed by " (komal)" or " (tivra)" for an altered
  // note. Carnatic: name(false), since those names already differ.
  RWCString fullName(bool hindustani) const;

  // key (32-bit), position, octave (16-bit), komal, tivra (32-bit 0 or 1).
  // Files older than "VN300" hold another layout (library/swar_legacy.h).
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  TWSwarFields fields_;
  // Filled only by the old-layout reader. The stream's identity table refers
  // to every object read in place until the stream is done, so the dropped
  // texts must outlive the read; the note keeps them.
  std::unique_ptr<TWSwarLegacyTexts> legacyTexts_;
};
