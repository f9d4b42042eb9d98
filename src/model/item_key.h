// The transient key with which a library finds an item by its full path in a
// hashed set of items: it answers `fullPath` with the path it holds and
// `name` with the path's last component, as a real item of that path would.
#pragma once

#include "model/rhythmic_item.h"

class TWItemKey : public TWRhythmicItem {
 public:
  explicit TWItemKey(const RWCString& fullPath) : key_(fullPath) { markAsPathKey(); }
  TWItemKey(const TWItemKey& other) : TWRhythmicItem(other), key_(other.key_) { markAsPathKey(); }

  bool uses(const TWRhythmicItem*) const override { return false; }
  RWCollectableString fullPath() const override { return key_; }
  // After the last "\"; else after the last ":"; else the whole key.
  RWCollectableString name() const override;
  bool isSequence() const override { return false; }
  TWRhythmicItem* resolve(std::size_t) override { return nullptr; }
  RWCollectableString alias(std::size_t) const override { return key_; }
  int kind() const override { return 2; }
  TWRhythmicItem* clone() const override { return new TWItemKey(*this); }
  bool hasSameShape(const TWRhythmicItem*) const override { return false; }
  void rebind() override {}
  int legacyValueA(std::size_t) const override { return kNoLegacyValueA; }
  int legacyValueB(std::size_t) const override { return kNoLegacyValueB; }
  TWMultiStroke* strokes(std::size_t) override { return nullptr; }
  RWCString strokeSign(std::size_t) override { return ""; }
  RWCollectableString vernacularAlias(std::size_t) const override { return key_; }

  const RWCollectableString& key() const { return key_; }

 private:
  RWCollectableString key_;
};
