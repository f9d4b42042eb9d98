/*
 * Stores and reloads an alias record as three strings followed by two flags, each value being read
 * back purely by its position.
 */
#include "instruments/instrument_alias.h"

#include "platform/rw_stream.h"

TWInstrumentAlias::TWInstrumentAlias(const RWCString& aliasName, const RWCString& instrumentName, bool rhythmic,
                                     bool melodic, const RWCString& baseName)
    : aliasName_(aliasName),
      instrumentName_(instrumentName),
      rhythmic_(rhythmic),
      melodic_(melodic),
      baseName_(baseName) {}

void TWInstrumentAlias::saveGuts(RWvostream& out) const {
  // The stored order puts the instrument's name first, unlike the constructor, which takes the
  // alias first.
  instrumentName_.recursiveSaveOn(out);
  baseName_.recursiveSaveOn(out);
  aliasName_.recursiveSaveOn(out);
  out << static_cast<std::int32_t>(rhythmic_ ? 1 : 0) << static_cast<std::int32_t>(melodic_ ? 1 : 0);
}

void TWInstrumentAlias::restoreGuts(RWvistream& in) {
  instrumentName_.recursiveRestoreFrom(in);
  baseName_.recursiveRestoreFrom(in);
  aliasName_.recursiveRestoreFrom(in);
  std::int32_t rhythmic, melodic;
  in >> rhythmic >> melodic;
  // A non-zero integer reads as true, although saving writes 1.
  rhythmic_ = rhythmic != 0;
  melodic_ = melodic != 0;
}
