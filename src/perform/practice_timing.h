// The timing settings of the practice parts as the host sees them: playing
// time as a choice index, tempo increase, cycles between increases, the
// tempo preset and the fine tempo offset (a percentage of the way to the
// neighbouring preset). The practice number names a composition slot
// (TWCompositionsMgr::practiceSlot); without a composition a getter answers
// 0 and a setter does nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "model/fraction.h"
#include "model/tempo_presets.h"

class TWComposition;
class TWCompositionsMgr;
class TWPreferences;

// Tenths of a second of duration choice `index`: 0 5 minutes, 1 10, 2 20,
// 3 30, 4 45, then 15 minutes a step (5 is one hour). Negative indexes are
// choice 0; the largest index is kMaxDurationPreset.
inline constexpr std::int32_t kMaxDurationPreset = 238609;
std::int32_t durationForPreset(std::int32_t index);
// The choice index of a duration (the last choices by 15-minute steps, at
// most that of four hours).
std::int32_t presetForDuration(std::int32_t tenths);

// The offset of tempo `tempo` from preset `index`, in percent of the way to
// the next preset (above) or the previous one (below, negative); -100 to
// 100. The neighbour above the last preset is 960, below the first 1.
std::int32_t deltaPercent(const TWTempoPresets& presets, std::int32_t index, const LMFraction& tempo);
// The tempo `delta` percent of the way from preset `index` to its
// neighbour, never beyond the neighbour.
LMFraction tempoForDelta(const TWTempoPresets& presets, std::int32_t index, std::int32_t delta);

class TWPracticeTiming {
 public:
  TWPracticeTiming(TWCompositionsMgr& compositions, const TWPreferences& preferences);
  TWPracticeTiming(const TWPracticeTiming&) = delete;
  TWPracticeTiming& operator=(const TWPracticeTiming&) = delete;

  // Called by every setter before it changes anything (playback stops
  // before practice timing changes); the playback manager installs it.
  void setStopPlayback(std::function<void()> stop) { stopPlayback_ = std::move(stop); }

  std::int32_t duration(std::int64_t practice) const;
  void setDuration(std::int64_t practice, std::int32_t preset);
  std::int32_t increaseBy(std::int64_t practice) const;
  void setIncreaseBy(std::int64_t practice, std::int32_t value);
  std::int32_t avartans(std::int64_t practice) const;
  void setAvartans(std::int64_t practice, std::int32_t value);
  // The tempo preset index.
  std::int32_t tempo(std::int64_t practice) const;
  // Preset index := `preset`, tempo := that preset.
  void setTempo(std::int64_t practice, std::int32_t preset);
  std::int32_t deltaTempo(std::int64_t practice) const;
  // Tempo := the tempo `delta` percent off the preset; returns the offset
  // of the tempo set (0 without a composition).
  std::int32_t setDeltaTempo(std::int64_t practice, std::int32_t delta);

 private:
  TWComposition* composition(std::int64_t practice) const;
  TWComposition* compositionToChange(std::int64_t practice);

  TWCompositionsMgr& compositions_;
  const TWPreferences& preferences_;
  std::function<void()> stopPlayback_;
};
