/*
 * Supplies the default presets and maps a tempo to its level by scanning down from the top; with
 * the defaults, 120 gives level 3 and 12 gives 0.
 */
#include "model/tempo_presets.h"

TWTempoPresets defaultTempoPresets() {
  const std::int32_t bpm[kTempoPresetCount] = {10, 15, 40, 100, 150, 200, 350};
  TWTempoPresets presets;
  for (int i = 0; i < kTempoPresetCount; ++i) presets[static_cast<std::size_t>(i)] = bpm[i];
  return presets;
}

int tempoLevel(const TWTempoPresets& presets, const LMFraction& tempo) {
  for (int level = kTempoPresetCount - 1; level >= 1; --level)
    if (tempo >= presets[static_cast<std::size_t>(level)]) return level;
  return 0;
}
