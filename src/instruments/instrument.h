// The instrument of a base: its name and musical tradition, the parts it is
// divided into (each owning its sounds), and the libraries of items that the
// base's component files hold. The subclasses say what kind of instrument it
// is (rhythmic, melodic, strings, wind, drone) and which parts a new one has.
//
// An instrument owns its parts and its libraries. A copy (what a composition
// track keeps of its base's instrument) has the same parts but no library of
// its own until the track gives it one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/handle_registry.h"
#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"
#include "platform/rw_ordered.h"

class TWFactory;
class TWInstrument;
class TWInstrumentPart;
class TWInstrumentSound;
class TWSwarManager;

// The instrument's parts as they are stored: an ordered list that, when read,
// accepts only parts that belong to the instrument reading them.
class TWInstrumentPartList : public RWOrdered {
 public:
  explicit TWInstrumentPartList(TWInstrument* owner) : owner_(owner) {}
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;

 private:
  TWInstrument* owner_;
};

class TWInstrument : public RWCollectable, public TWHostNamed {
  VELA_COLLECTABLE(TWInstrument, 301)

 public:
  TWInstrument();
  explicit TWInstrument(const RWCString& name);
  // Copies name, folk flag and tradition and deep-copies the parts (which
  // then belong to the copy); no library, base index -1.
  TWInstrument(const TWInstrument& other);
  TWInstrument& operator=(const TWInstrument&) = delete;
  // Destroys the libraries first (their items refer to the sounds), then the
  // parts.
  ~TWInstrument() override;

  // ---- Slots 12 to 16.
  // Makes `library` the main library, owned from now on: its owner becomes
  // this instrument, its container takes the instrument's name, and it is
  // appended to the libraries. Returns it (null for null).
  TWFactory* setLibrary(std::unique_ptr<TWFactory> library);
  // Makes a library already held the main one; false when it is not held.
  bool makeMainLibrary(TWFactory* library);
  // A new instrument of the same class, copied (caller owns); null for the
  // classes that are only bases of others.
  virtual TWInstrument* clone() const;
  virtual bool isRhythmic() const;
  virtual bool isDrone() const;
  // The part melodic strokes use by default: "Main Strings" (drones), "Main"
  // (strings and wind); null otherwise or when there is no such part.
  virtual TWInstrumentPart* mainPart() const;

  // ---- Fields.
  const RWCollectableString& name() const { return name_; }
  // Sets the name and the folk flag that follows from it.
  void setName(const RWCString& name);
  // The main library, or null.
  TWFactory* library() const { return library_; }
  // Every library of the base (owned), main library included, in the order
  // they were added.
  std::size_t libraryCount() const { return libraries_.size(); }
  // Null outside 0 to libraryCount() - 1.
  TWFactory* libraryAt(std::size_t index) const;
  // Appends a further library (owned) without making it the main one.
  TWFactory* addLibrary(std::unique_ptr<TWFactory> library);
  // Takes `library` out of the libraries and hands it to the caller; clears
  // the main library when it was that one. Null when it is not held.
  std::unique_ptr<TWFactory> releaseLibrary(TWFactory* library);
  std::int32_t baseIndex() const { return baseIndex_; }
  void setBaseIndex(std::int32_t index) { baseIndex_ = index; }
  // Drum instruments of folk music ("Duggi", "Tumbi") key and cut off their
  // notes differently.
  bool isFolk() const { return folk_; }
  // 2 and above: the Carnatic tradition (note names, accompaniment folders).
  std::int32_t tradition() const { return tradition_; }
  void setTradition(std::int32_t tradition) { tradition_ = tradition; }
  // Whether note names are asked for in Hindustani (tradition 1 or less).
  bool hindustaniNames() const { return tradition_ <= 1; }

  // ---- Parts.
  const RWOrdered& parts() const { return parts_; }
  std::size_t partCount() const { return parts_.entries(); }
  // Throws RWBoundsError outside 0 to partCount() - 1.
  TWInstrumentPart* partAt(std::size_t index) const;
  // The first part named exactly `name`, or null.
  TWInstrumentPart* findPart(const RWCString& name) const;
  // The first sound named exactly `name` in the parts, in part order, or null.
  TWInstrumentSound* findSound(const RWCString& name) const;
  // Appends a new part of this instrument and returns it (owned).
  TWInstrumentPart* addPart(const RWCString& name, std::int16_t lowKey, std::int16_t highKey,
                            std::int16_t rootKey, bool enabled);
  // lastKey of every part and sound := -1 (before a track is rendered).
  void resetLastKeys();
  // Every sound's display name followed by `separator`, part by part: one
  // entry per sound of a rhythmic instrument; otherwise a sound of one fixed
  // note gives one entry and any other sound twelve, one per note of the
  // lowest octave (notes 0 to 11).
  RWCString availableSounds(const TWSwarManager& notes, const RWCString& separator) const;

  // The `RWCollectable` part; name; parts; 1 or 0 for whether a main library
  // follows; tradition; the main library's container in place. Reading takes
  // tradition only from "VN308" on, and reads a library's container into a
  // new library that is the library being loaded while it is read.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  void destroyLibraries();

  TWFactory* library_ = nullptr;
  RWCollectableString name_;
  TWInstrumentPartList parts_{this};
  std::vector<std::unique_ptr<TWFactory>> libraries_;
  std::int32_t reserved_ = 0;
  std::int32_t baseIndex_ = -1;
  bool folk_ = false;
  std::int32_t tradition_ = 1;
};

// The instruments of this system's own bases (as opposed to the previous
// product generation's). Adds no fields.
class TWVNInstrument : public TWInstrument {
  VELA_COLLECTABLE(TWVNInstrument, 302)

 public:
  TWVNInstrument() = default;
  explicit TWVNInstrument(const RWCString& name) : TWInstrument(name) {}
  TWVNInstrument(const TWVNInstrument&) = default;
};

// Tabla and other drums; a new one has the parts "Right Hand" and "Left Hand".
class TWRhythmicInstrument : public TWVNInstrument {
  VELA_COLLECTABLE(TWRhythmicInstrument, 303)

 public:
  TWRhythmicInstrument() = default;
  explicit TWRhythmicInstrument(const RWCString& name);
  TWRhythmicInstrument(const TWRhythmicInstrument&) = default;
  TWInstrument* clone() const override { return new TWRhythmicInstrument(*this); }
  bool isRhythmic() const override { return true; }
};

// Melodic instruments (harmonium and the like); a new one has no parts.
class TWMelodicInstrument : public TWVNInstrument {
  VELA_COLLECTABLE(TWMelodicInstrument, 304)

 public:
  TWMelodicInstrument() = default;
  explicit TWMelodicInstrument(const RWCString& name) : TWVNInstrument(name) {}
  TWMelodicInstrument(const TWMelodicInstrument&) = default;
};

// Stringed instruments; a new one has the parts "Main", "Chikari Strings" and
// "Sympathetic Strings".
class TWStringsInstrument : public TWMelodicInstrument {
  VELA_COLLECTABLE(TWStringsInstrument, 305)

 public:
  TWStringsInstrument() = default;
  explicit TWStringsInstrument(const RWCString& name);
  TWStringsInstrument(const TWStringsInstrument&) = default;
  TWInstrument* clone() const override { return new TWStringsInstrument(*this); }
  TWInstrumentPart* mainPart() const override;
};

// Wind instruments; only ever read from files or copied.
class TWWindInstrument : public TWMelodicInstrument {
  VELA_COLLECTABLE(TWWindInstrument, 306)

 public:
  TWWindInstrument() = default;
  TWWindInstrument(const TWWindInstrument&) = default;
  TWInstrument* clone() const override { return new TWWindInstrument(*this); }
  TWInstrumentPart* mainPart() const override;
};

// The tanpura; a new one has the part "Main Strings".
class TWDroneInstrument : public TWVNInstrument {
  VELA_COLLECTABLE(TWDroneInstrument, 316)

 public:
  TWDroneInstrument() = default;
  explicit TWDroneInstrument(const RWCString& name);
  TWDroneInstrument(const TWDroneInstrument&) = default;
  TWInstrument* clone() const override { return new TWDroneInstrument(*this); }
  bool isDrone() const override { return true; }
  TWInstrumentPart* mainPart() const override;
};
