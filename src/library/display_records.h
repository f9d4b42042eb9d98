// Display records of the previous product generation: a font, a pen and a
// pixel description. Files of that generation hold them (a library container
// of the old layout carries four fonts); they are read, kept and written
// again, and the current program uses none of their values.
#pragma once

#include <cstdint>

#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"

// The fields of a logical-font description plus one integer.
class TWFont : public RWCollectable {
  VELA_COLLECTABLE(TWFont, 152)

 public:
  TWFont() = default;
  TWFont(const TWFont&) = default;
  TWFont& operator=(const TWFont&) = default;
  ~TWFont() override = default;

  const RWCollectableString& faceName() const { return faceName_; }
  std::int32_t height() const { return height_.value(); }
  std::int32_t weight() const { return weight_.value(); }
  bool italic() const { return italic_; }

  // height, width, escapement, orientation, weight (in place); italic,
  // underline, strikeOut (32-bit, true only when 1); charSet, outPrecision,
  // clipPrecision, quality, pitchAndFamily, faceName, extra (in place).
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  RWCollectableInt height_{-11};
  RWCollectableInt width_{0};
  RWCollectableInt escapement_{0};
  RWCollectableInt orientation_{0};
  RWCollectableInt weight_{400};
  bool italic_ = false;
  bool underline_ = false;
  bool strikeOut_ = false;
  RWCollectableInt charSet_{0};
  RWCollectableInt outPrecision_{1};
  RWCollectableInt clipPrecision_{2};
  RWCollectableInt quality_{1};
  RWCollectableInt pitchAndFamily_{34};
  RWCollectableString faceName_ = "Arial";
  RWCollectableInt extra_{0};
};

class TWPen : public RWCollectable {
  VELA_COLLECTABLE(TWPen, 153)

 public:
  TWPen() = default;
  TWPen(const TWPen&) = default;
  TWPen& operator=(const TWPen&) = default;
  ~TWPen() override = default;

  std::int32_t valueA() const { return valueA_.value(); }
  bool flag() const { return flag_; }
  std::int32_t valueB() const { return valueB_.value(); }

  // valueA (in place); flag (32-bit); valueB (in place).
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  RWCollectableInt valueA_{0xFFFFFF};
  bool flag_ = true;
  RWCollectableInt valueB_{1};
};

class TWPixel : public RWCollectable {
  VELA_COLLECTABLE(TWPixel, 165)

 public:
  TWPixel() = default;
  explicit TWPixel(bool flag) : flag_(flag) {}
  TWPixel(const TWPixel& other) : RWCollectable(other), flag_(other.flag_) {}
  TWPixel& operator=(const TWPixel&) = default;
  ~TWPixel() override = default;

  bool flag() const { return flag_; }

  // flag (32-bit).
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  bool flag_ = false;
};
