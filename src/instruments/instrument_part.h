// One part of an instrument (a hand of a tabla, the main or sympathetic
// strings of a sitar, the strings of a drone): its key range, its reference
// key, whether its notes go to the alternate channel, and the sounds it owns.
#pragma once

#include <cstdint>

#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"
#include "platform/rw_ordered.h"

class TWInstrument;
class TWInstrumentPart;
class TWInstrumentSound;
class TWSwar;

// The part's sounds as they are stored: an ordered list that, when read,
// accepts only sounds that belong to the part reading them.
class TWInstrumentSoundList : public RWOrdered {
 public:
  explicit TWInstrumentSoundList(TWInstrumentPart* owner) : owner_(owner) {}
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;

 private:
  TWInstrumentPart* owner_;
};

class TWInstrumentPart : public RWCollectable {
  VELA_COLLECTABLE(TWInstrumentPart, 310)

 public:
  TWInstrumentPart();
  TWInstrumentPart(const RWCString& name, std::int16_t lowKey, std::int16_t highKey, std::int16_t rootKey,
                   bool enabled, TWInstrument* instrument);
  // Copies every field except lastKey and deep-copies the sounds, which then
  // belong to the copy. The instrument reference is copied as it is; the
  // copying instrument points it at itself.
  TWInstrumentPart(const TWInstrumentPart& other);
  TWInstrumentPart& operator=(const TWInstrumentPart&) = delete;
  // Destroys the sounds.
  ~TWInstrumentPart() override;

  const RWCollectableString& name() const { return name_; }
  void setName(const RWCString& name) { name_ = RWCollectableString(name); }
  std::int16_t lowKey() const { return lowKey_; }
  std::int16_t highKey() const { return highKey_; }
  std::int16_t rootKey() const { return rootKey_; }
  void setRootKey(std::int16_t key) { rootKey_ = key; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  TWInstrument* instrument() const { return instrument_; }
  void setInstrument(TWInstrument* instrument) { instrument_ = instrument; }
  // Non-zero: the part's notes go to the track's alternate channel.
  std::int32_t alternateChannel() const { return alternateChannel_; }
  void setAlternateChannel(std::int32_t value) { alternateChannel_ = value; }

  // The sounds, in creation order (owned).
  const RWOrdered& sounds() const { return sounds_; }
  std::size_t soundCount() const { return sounds_.entries(); }
  // Throws RWBoundsError outside 0 to soundCount() - 1.
  TWInstrumentSound* soundAt(std::size_t index) const;
  // The first sound whose name is exactly `name`, or null.
  TWInstrumentSound* findSound(const RWCString& name) const;
  // Appends a new sound of this part and returns it (owned by the part).
  TWInstrumentSound* addSound(const RWCString& name, TWSwar* fromNote, TWSwar* toNote, std::int16_t key);

  // Playback state of rhythmic and folk instruments.
  std::int32_t lastKey() const { return lastKey_; }
  // Stores `key` and returns the previous last key.
  std::int32_t swapLastKey(std::int32_t key) {
    const std::int32_t previous = lastKey_;
    lastKey_ = key;
    return previous;
  }
  // lastKey of the part and of each of its sounds := -1.
  void resetLastKeys();

  // The fields no operation gives a meaning; stored and read back unchanged.
  struct Extras {
    std::uint32_t a = 0, b = 0, c = 0;
    std::int32_t d = 0, e = -1, f = -1;
    bool operator==(const Extras&) const = default;
  };
  const Extras& extras() const { return extras_; }
  void setExtras(const Extras& extras) { extras_ = extras; }

  // name; lowKey, highKey, rootKey (16-bit); sounds; extraC, extraB, extraA;
  // enabled (32-bit); instrument (reference); alternateChannel, extraD,
  // extraF, extraE. Files older than "VN306" end after the instrument.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  RWCollectableString name_;
  std::int16_t lowKey_ = 0;
  std::int16_t highKey_ = 0;
  std::int16_t rootKey_ = 0;
  TWInstrumentSoundList sounds_{this};
  Extras extras_;
  bool enabled_ = true;
  std::int32_t lastKey_ = -1;
  TWInstrument* instrument_ = nullptr;
  std::int32_t alternateChannel_ = 0;
};
