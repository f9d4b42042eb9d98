// What the bases manager needs of the user's settings: where base files live,
// which of them load at start, and the tempo presets by which files of the
// previous product generation name their tempos. The settings object of the
// running core implements it; tests may pass their own.
#pragma once

#include <string>
#include <vector>

#include "model/tempo_presets.h"

class TWBasesSettings {
 public:
  virtual ~TWBasesSettings() = default;

  // The bases directory, in the native form of the file system.
  virtual std::string basesFolder() const = 0;
  // The plain file names of the auto-load list, in list order.
  virtual std::vector<std::string> autoLoadFileNames() const = 0;
  virtual const TWTempoPresets& legacyTempoPresets() const = 0;
};
