// The bol view of the bundled Teentaal in the whole core: its layout, the
// highlight copy a performance takes of it, and a performance of the item
// rendered offline whose every note reports the element of its cell, from
// the sam and from a chosen start cell.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "common/bundled_bases_dir.h"
#include "compose/compositions_mgr.h"
#include "host/core.h"
#include "instruments/instrument.h"
#include "library/factory.h"
#include "model/rhythmic_sequence.h"
#include "perform/player_controller.h"
#include "platform/host_messages.h"

namespace {

class TeentaalViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostMessageSinks sinks;
    sinks.showCurrentlyPlayingElement = [this](int layout, int element) {
      std::lock_guard guard(lock);
      shown.emplace_back(layout, element);
    };
    sinks.stopPerformance = [this] { ++stops; };
    previous = installHostMessageSinks(std::move(sinks));
    core.preferences().setDirectories(work.dir.string());
    TWCompositionsMgr& compositions = core.compositions();
    ASSERT_TRUE(compositions.openBase(work.base("Tabla.vnb"), TWBaseFormat::componentFile));
    teentaal = dynamic_cast<TWRhythmicSequence*>(
        compositions.currentInstrument()->library()->findItem("All:Thekas\\Teentaal\\Teentaal"));
    ASSERT_NE(teentaal, nullptr);
    compositions.setCurrentItem(teentaal);
  }
  void TearDown() override {
    core.playback().release();
    installHostMessageSinks(std::move(previous));
  }

  // Plays the current item once from `startCell` and renders it offline to
  // its end; the elements reported, in order.
  std::vector<std::pair<int, int>> play(std::int32_t startCell) {
    TWPlaybackMgr& playback = core.playback();
    playback.setFiles(work.at("Default.mid"), work.at("DLS"));
    playback.setSinkKind(CVelaSinkKind::offline);
    playback.setMidiWriter([this](TWComposition& composition, const std::string& path) {
      return core.midiExporter().writeExport(composition, path);
    });
    shown.clear();
    stops = 0;
    EXPECT_TRUE(playback.playCurrentItem(1, startCell));
    CVelaPlayerController* player = playback.controller();
    EXPECT_NE(player, nullptr);
    if (player == nullptr) return {};
    std::vector<float> block(2 * CVelaPlayerController::kOfflineBlock);
    // At most a minute of sound.
    const int limit = 60 * CVelaPlayerController::kSampleRate / CVelaPlayerController::kOfflineBlock;
    for (int blocks = 0; stops == 0 && blocks < limit; ++blocks)
      if (player->renderOffline(block) == 0) break;
    std::lock_guard guard(lock);
    return shown;
  }

  vela_test::BundledBasesDir work{"views", {"Tabla.vnb"}};
  TWCore core;
  TWRhythmicSequence* teentaal = nullptr;
  std::mutex lock;
  std::vector<std::pair<int, int>> shown;
  std::atomic<int> stops{0};
  HostMessageSinks previous;
};

TEST_F(TeentaalViewTest, TheBolViewFitsOneLineOfSixteenBeatsIntoTheWidth) {
  TWViewsMgr& views = core.views();
  views.refreshLayouts(TWViewsMgr::kBolView, 620);
  const TWViewLayouts* layouts = views.layoutsOf(TWViewsMgr::kBolView);
  ASSERT_NE(layouts, nullptr);
  ASSERT_EQ(layouts->layoutCount(), 1u);
  const TWViewLayout& layout = *layouts->layout(0);
  EXPECT_EQ(layout.beatWidth(), 37.0f);
  EXPECT_EQ(layout.noOfBeats(), 16);
  EXPECT_EQ(layout.wrapAtCount(), 16);
  ASSERT_EQ(layout.elementCount(), teentaal->cellCount());
  EXPECT_EQ(layout.element(1).romanCaption(), teentaal->alias(1).str());
  EXPECT_EQ(layout.element(1).toolTip().rfind("<Dhin> Right Hand : ", 0), 0u) << layout.element(1).toolTip();
  // Cell 15 ends at the right edge less the margin.
  EXPECT_EQ(layout.element(15).format(0).rects().back().right, 610);
  // One note rectangle per stroke, cell by cell.
  std::vector<std::uint32_t> expected;
  for (std::uint32_t e = 0; e < layout.elementCount(); ++e)
    expected.insert(expected.end(), layout.element(e).noteRectCount(), e);
  EXPECT_EQ(layout.rectMap(), expected);
  EXPECT_GE(expected.size(), 16u);

  // The highlight copy outlives the set it was taken from.
  TWHighlightMapPtr copy = views.highlightMap(TWViewsMgr::kBolView);
  views.refreshLayouts(TWViewsMgr::kBolView, 300);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->size(), 1u);
  EXPECT_EQ(copy->front().rectMap, expected);
  EXPECT_EQ(copy->front().samOffset, 0u);
  EXPECT_EQ(copy->front().channel, 0);

  // The track view has no composition here, views 2 to 4 are untouched.
  views.refreshLayouts(TWViewsMgr::kTrackView, 600);
  EXPECT_EQ(views.layoutsOf(TWViewsMgr::kTrackView), nullptr);
  EXPECT_EQ(views.highlightMap(TWViewsMgr::kTrackView), nullptr);
  EXPECT_EQ(views.layoutsOf(5), nullptr);
}

TEST_F(TeentaalViewTest, EveryNotePlayedShowsItsElementInOrder) {
  core.views().refreshLayouts(TWViewsMgr::kBolView, 620);
  const std::vector<std::uint32_t> rectMap = core.views().layoutsOf(TWViewsMgr::kBolView)->layout(0)->rectMap();
  ASSERT_FALSE(rectMap.empty());
  for (std::int32_t start : {0, 5}) {
    std::size_t offset = 0;
    while (offset < rectMap.size() && rectMap[offset] < std::uint32_t(start)) ++offset;
    const auto reported = play(start);
    ASSERT_GE(reported.size(), rectMap.size()) << "from cell " << start;
    for (std::size_t n = 0; n < reported.size(); ++n) {
      EXPECT_EQ(reported[n].first, 0);
      EXPECT_EQ(reported[n].second, int(rectMap[(n + offset) % rectMap.size()]))
          << "note " << n + 1 << " from cell " << start;
    }
    EXPECT_EQ(stops.load(), 1);
    // The override is gone once the item composition is.
    EXPECT_EQ(teentaal->startCell(), -1);
  }
}

}  // namespace
