// Tempo presets: the seven tempos (beats per minute) that practice and older
// files name by level. The user may change them (they are stored with the
// settings); the model only needs to map a tempo to its level.
#pragma once

#include <array>
#include <span>

#include "model/fraction.h"

inline constexpr int kTempoPresetCount = 7;

using TWTempoPresets = std::array<LMFraction, kTempoPresetCount>;

// 10, 15, 40, 100, 150, 200 and 350 beats per minute.
TWTempoPresets defaultTempoPresets();

// The highest level 1 to 6 whose preset the tempo reaches, else 0 (preset 0
// takes no part: every tempo below preset 1 is level 0).
int tempoLevel(const TWTempoPresets& presets, const LMFraction& tempo);
