// The running core with the bundled bases loaded, and the items the render
// tests play: Teentaal, a drone sequence and a harmonium exercise.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compose/composition.h"
#include "host/core.h"
#include "library/factory.h"
#include "model/rhythmic_cycle.h"

namespace vela_test {

class BundledRender : public ::testing::Test {
 protected:
  void SetUp() override {
    core.preferences().setDirectories(std::string(VELA_BINARY_DIR) + "/run");
    ASSERT_TRUE(core.bases().loadAutoLoadBases());
    teentaal = cycle("Tabla", "All:Thekas\\Teentaal\\Teentaal");
    drone = cycle("Tanpura", "All:Drones\\Even Plucks\\Even Plucks");
    aroha = cycle("Harmonium", "All:Alankars\\Aroha");
    ASSERT_NE(teentaal, nullptr);
    ASSERT_NE(drone, nullptr);
    ASSERT_NE(aroha, nullptr);
  }

  TWRhythmicCycle* cycle(const char* base, const char* path) {
    TWInstrument* instrument = core.bases().findBase(base);
    if (instrument == nullptr || instrument->library() == nullptr) return nullptr;
    return dynamic_cast<TWRhythmicCycle*>(instrument->library()->findItem(path));
  }

  // The composition that plays `item` `times` times on a track named
  // `patchName` (the name finds the patch).
  std::unique_ptr<TWComposition> itemComposition(TWRhythmicItem* item, const char* patchName, std::uint32_t times) {
    return std::make_unique<TWComposition>(patchName, item, times, core.compositions().compositionServices());
  }

  TWCore core;
  TWRhythmicCycle* teentaal = nullptr;
  TWRhythmicCycle* drone = nullptr;
  TWRhythmicCycle* aroha = nullptr;
};

}  // namespace vela_test
