// The strokes of older file generations: left-hand and right-hand strokes,
// tuned strokes of stringed instruments, and the silence, bound to the oldest
// sound record (TWSound). They exist so that such files can be read; each can
// turn itself into a TWAnyStroke of a given instrument.
//
// Every legacy stroke read from a stream is owned by the strokes manager (it
// registers itself while it is read), never by the multi-strokes, items or
// cells that refer to it: the manager shares equal strokes among them, and
// destroys them all when the converted base has been loaded.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"

class TWAnyStroke;
class TWInstrument;
class TWStrokesManager;
class TWSound;
class TWSwar;

class TWStroke : public RWCollectable {
 public:
  TWStroke() = default;
  TWStroke(const TWStroke&) = default;
  ~TWStroke() override = default;

  // ---- Slots 12 to 17.
  // The sound struck; null for the silence.
  virtual TWSound* sound() const;
  virtual RWCollectableString name() const = 0;
  virtual bool isAudible() const = 0;
  virtual RWCollectableInt emphasis() const = 0;
  virtual RWCollectableInt pitch() const = 0;
  // The stroke of the current model for `instrument` (caller owns), or null.
  virtual std::unique_ptr<TWAnyStroke> toAnyStroke(TWInstrument& instrument) const;

  // The note of a tuned stroke; null for the others.
  virtual TWSwar* legacyNote() const { return nullptr; }

  // The strokes manager that owns this stroke (null for one made by hand);
  // conversions reach the note table through it.
  TWStrokesManager* manager() const { return manager_; }
  void setManager(TWStrokesManager* manager) { manager_ = manager; }

  // Legacy strokes order and hash by name.
  int compareTo(const RWCollectable* other) const override;
  unsigned hash() const override;

 private:
  TWStrokesManager* manager_ = nullptr;
};

class TWAudibleStroke : public TWStroke {
 public:
  TWAudibleStroke() = default;
  TWAudibleStroke(TWSound* sound, std::int32_t emphasis, std::int32_t pitch);
  TWAudibleStroke(const TWAudibleStroke&) = default;

  TWSound* sound() const override { return sound_; }
  // The sound's name ("" without a sound).
  RWCollectableString name() const override;
  bool isAudible() const override { return true; }
  RWCollectableInt emphasis() const override { return emphasis_; }
  RWCollectableInt pitch() const override { return pitch_; }
  // Same name, emphasis and pitch (and note: none for the hand strokes).
  bool isEqual(const RWCollectable* other) const override;

  // ---- Slots 18 and 19.
  virtual void setEmphasis(const RWCollectableInt& value);
  virtual void setPitch(const RWCollectableInt& value);

  // sound (reference), emphasis, pitch (in place).
  void saveGuts(RWvostream& out) const override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 protected:
  // What the subclasses read before their own steps: the sound (a typed
  // reference), handed to `registerSound` at once so that the manager owns
  // it, then emphasis and pitch.
  template <class RegisterSound>
  void restoreAudible(RWvistream& in, RegisterSound registerSound);
  // The stroke's values with the sound's key, for the hand strokes.
  std::unique_ptr<TWAnyStroke> toHandStroke(TWInstrument& instrument, const char* partName) const;

  RWCollectableInt emphasis_;
  RWCollectableInt pitch_;
  TWSound* sound_ = nullptr;
  std::int32_t unstored_ = 0;
};

class TWLeftStroke : public TWAudibleStroke {
  VELA_COLLECTABLE(TWLeftStroke, 104)

 public:
  TWLeftStroke() = default;
  TWLeftStroke(TWSound* sound, std::int32_t emphasis, std::int32_t pitch)
      : TWAudibleStroke(sound, emphasis, pitch) {}
  TWLeftStroke(const TWLeftStroke&) = default;

  // A stroke of the sound of this name in the part "Left Hand" (added to the
  // part when missing); null when the instrument has no such part.
  std::unique_ptr<TWAnyStroke> toAnyStroke(TWInstrument& instrument) const override;
  void setEmphasis(const RWCollectableInt&) override {}
  void setPitch(const RWCollectableInt&) override {}

  // Registers sound and stroke with the strokes manager; pitch reads as 0.
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
};

class TWRightStroke : public TWAudibleStroke {
  VELA_COLLECTABLE(TWRightStroke, 109)

 public:
  TWRightStroke() = default;
  TWRightStroke(TWSound* sound, std::int32_t emphasis, std::int32_t pitch)
      : TWAudibleStroke(sound, emphasis, pitch) {}
  TWRightStroke(const TWRightStroke&) = default;

  // As TWLeftStroke, with the part "Right Hand".
  std::unique_ptr<TWAnyStroke> toAnyStroke(TWInstrument& instrument) const override;
  void setEmphasis(const RWCollectableInt&) override {}
  void setPitch(const RWCollectableInt&) override {}

  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
};

class TWTunedStroke : public TWAudibleStroke {
  VELA_COLLECTABLE(TWTunedStroke, 161)

 public:
  TWTunedStroke() = default;
  TWTunedStroke(TWSound* sound, std::int32_t emphasis, std::int32_t pitch, TWSwar* note)
      : TWAudibleStroke(sound, emphasis, pitch), note_(note) {}
  TWTunedStroke(const TWTunedStroke&) = default;

  TWSwar* note() const { return note_; }
  TWSwar* legacyNote() const override { return note_; }
  // Also the same note.
  bool isEqual(const RWCollectable* other) const override;
  std::unique_ptr<TWAnyStroke> toAnyStroke(TWInstrument& instrument) const override;
  void setEmphasis(const RWCollectableInt&) override {}
  void setPitch(const RWCollectableInt&) override {}

  // ---- Slot 20.
  // Part, sound and style follow from the legacy sound's name (see the
  // implementation); null when the instrument lacks the part.
  virtual std::unique_ptr<TWAnyStroke> toAnyStrokeOnStrings(TWInstrument& instrument) const;

  // As TWAudibleStroke, then the note (reference).
  void saveGuts(RWvostream& out) const override;
  // Registers the sound, reads the note (the manager's own), and registers
  // the stroke as unique or as a duplicate of an equal one.
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  TWSwar* note_ = nullptr;
};

class TWUnaudibleStroke : public TWStroke {
  VELA_COLLECTABLE(TWUnaudibleStroke, 155)

 public:
  static constexpr const char* kName = "Silence";

  TWUnaudibleStroke() = default;
  TWUnaudibleStroke(const TWUnaudibleStroke&) = default;

  RWCollectableString name() const override { return kName; }
  bool isAudible() const override { return false; }
  RWCollectableInt emphasis() const override { return RWCollectableInt(0); }
  RWCollectableInt pitch() const override { return RWCollectableInt(0); }
  // Every silence is the same stroke.
  bool isEqual(const RWCollectable* other) const override;

  // Stores nothing. A silence read from a stream is handed to the strokes
  // manager, like every legacy stroke read.
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
};
