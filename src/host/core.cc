#include "host/core.h"

namespace {

// What compositions read and make their tracks with.
TWCompositionServices servicesOf(TWPreferences& preferences, TWComponentsMgr& bases, const TWPatchTable* patches,
                                 TWSwarManager& notes, TWStrokesManager& strokes) {
  TWCompositionServices services;
  services.preferences = &preferences;
  services.bases = &bases;
  services.patches = patches;
  services.notes = &notes;
  services.strokes = &strokes;
  return services;
}

}  // namespace

TWCore::TWCore()
    : compositions_(bases_, servicesOf(preferences_, bases_, nullptr, notes_, strokes_)) {
  // The player is built after the compositions manager; nothing is composed
  // before this.
  compositions_.setPatchTable(&playback_.patches());
  compositions_.setPerformanceControl(&playback_);
  playback_.setCompositions(&compositions_);
}

// Members go in reverse order; nothing is saved here (the host's Exit saves).
TWCore::~TWCore() = default;
