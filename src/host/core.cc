#include "host/core.h"

#include <vector>

#include "platform/host_messages.h"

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
  practiceTiming_.setStopPlayback([this] { playback_.release(); });
}

// Members go in reverse order; nothing is saved here (the host's Exit saves).
TWCore::~TWCore() = default;

void TWCore::start(std::int32_t mode, const std::string& directory) {
  preferences_.applicationMode = mode;
  TWPreferencesLoadResult loaded = preferences_.load(directory);
  if (!loaded.message.empty()) BroadcastCoreMessage(loaded.message);
  // A first start in an empty directory: without them no backup could be
  // made and nothing saved into the default folders.
  preferences_.createWorkingFolders();
  SetStatusBarText("Loading global components...");
  bases_.loadAutoLoadBases();
  compositions_.setReadVersion("");
  if (mode == 0) {
    static constexpr const char* kPracticeStatus[] = {"Loading Practice Part 1...", "Loading Practice Part 2...",
                                                      "Loading Practice Part 3..."};
    std::vector<std::int64_t> bundled;
    for (std::int64_t part = 1; part <= 3; ++part) {
      SetStatusBarText(kPracticeStatus[part - 1]);
      try {
        if (compositions_.loadPracticePart(part) == TWCompositionsMgr::TWPracticePartLoad::bundled)
          bundled.push_back(part);
      } catch (...) {
      }
    }
    // Once for all the parts: a fresh installation has none of the files.
    const std::string told = TWCompositionsMgr::bundledPracticePartsMessage(bundled);
    if (!told.empty()) BroadcastCoreMessage(told);
    SetStatusBarText("Loading Default Composition...");
    try {
      compositions_.loadComposition(compositions_.defaultCompositionPath(), 0);
    } catch (...) {
    }
  }
  SetStatusBarText("Refreshing layouts...");
  // In mode 0 the practice layouts (1, 300, 300, 300); then the composition
  // layouts of view 0 (600), once the views are part of the core.
  SetStatusBarText("");
}
