// The names by which the host refers to a base: an alias, the instrument it
// stands for and the base's name, and whether the base is offered for rhythm
// and for melody.
#pragma once

#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"

class TWInstrumentAlias : public RWCollectable {
  VELA_COLLECTABLE(TWInstrumentAlias, 317)

 public:
  TWInstrumentAlias() = default;
  TWInstrumentAlias(const RWCString& aliasName, const RWCString& instrumentName, bool rhythmic, bool melodic,
                    const RWCString& baseName);
  TWInstrumentAlias(const TWInstrumentAlias&) = default;
  TWInstrumentAlias& operator=(const TWInstrumentAlias&) = default;
  ~TWInstrumentAlias() override = default;

  const RWCollectableString& aliasName() const { return aliasName_; }
  const RWCollectableString& instrumentName() const { return instrumentName_; }
  const RWCollectableString& baseName() const { return baseName_; }
  bool rhythmic() const { return rhythmic_; }
  bool melodic() const { return melodic_; }

  // instrumentName, baseName, aliasName, then rhythmic and melodic as 32-bit
  // integers. Nothing of the base class is written.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  RWCollectableString aliasName_ = "Alias";
  RWCollectableString instrumentName_ = "Instrument";
  bool rhythmic_ = true;
  bool melodic_ = true;
  RWCollectableString baseName_ = "Instrument";
  std::int32_t reserved_ = 0;
};
