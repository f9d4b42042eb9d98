// The sound record of the oldest file generation. Legacy strokes refer to it
// and it is only ever created when such a file is read; the strokes manager
// owns every one read while the file is converted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"
#include "platform/rw_ordered.h"

class TWSound : public RWCollectable {
  VELA_COLLECTABLE(TWSound, 114)

 public:
  TWSound() = default;
  // A record as an old file holds it (for building test fixtures).
  TWSound(const RWCString& name, std::int32_t valueA, std::int32_t valueB);
  TWSound(const TWSound& other);
  TWSound& operator=(const TWSound&) = delete;
  ~TWSound() override = default;

  // By name.
  int compareTo(const RWCollectable* other) const override;
  unsigned hash() const override { return name_.hash(); }
  bool isEqual(const RWCollectable* other) const override;

  const RWCollectableString& name() const { return name_; }
  // The two values of the sound; the second is the MIDI key a converted
  // stroke's new sound gets.
  std::int32_t valueA() const { return valueA_.value(); }
  std::int32_t valueB() const { return valueB_.value(); }

  // The three strings, the five integers, the list (each in place), then the
  // reference. Nothing in the current model gives the list and the reference
  // a meaning; the record owns what was new in the stream when it read them
  // (a back reference belongs to whoever read it first).
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  RWCollectableString name_ = "Sound";
  RWCollectableString textA_;
  RWCollectableString textB_;
  RWCollectableInt valueA_;
  RWCollectableInt valueB_;
  std::int32_t unstored_ = 0;
  RWCollectableInt valueC_;
  RWCollectableInt valueD_;
  RWCollectableInt valueE_;
  // The list as stored; its reader records which members it created.
  class List : public RWOrdered {
   public:
    explicit List(TWSound* owner) : owner_(owner) {}
    void restoreGuts(RWvistream& in) override;
    using RWCollectable::restoreGuts;

   private:
    TWSound* owner_;
  };

  RWCollectable* reference_ = nullptr;
  List list_{this};
  std::vector<std::unique_ptr<RWCollectable>> owned_;
};
