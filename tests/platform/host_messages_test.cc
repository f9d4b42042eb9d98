/*
 * Exercises the functions that report to the host application through a replaceable set of
 * callbacks. The fixture installs callbacks that each append one line of text to a list and puts
 * the earlier set back afterwards, so a test calls the reporting functions and compares the list.
 * The last two tests do without the fixture and swap the sets themselves, since one needs an empty
 * set and the other a callback that replaces itself while it runs.
 */
#include "platform/host_messages.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Records every report; installed for one test and removed after it.
class HostMessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    HostMessageSinks sinks;
    sinks.broadcastCoreMessage = [this](const std::string& text) { record("message " + text); };
    sinks.showCurrentlyPlayingElement = [this](int layout, int element) {
      record("element " + std::to_string(layout) + " " + std::to_string(element));
    };
    sinks.stopPerformance = [this] { record("stop"); };
    sinks.setStatusBarText = [this](const std::string& text) { record("status " + text); };
    // The call hands back the set it replaces. TearDown reinstalls that one, which takes out the
    // lambdas holding this fixture's address before the fixture is destroyed.
    previous_ = installHostMessageSinks(std::move(sinks));
  }
  void TearDown() override { installHostMessageSinks(std::move(previous_)); }

  void record(std::string line) {
    // Reports can come from several threads at once, and unguarded push_back calls would race.
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> lines() {
    std::lock_guard guard(lock_);
    return lines_;
  }

 private:
  HostMessageSinks previous_;
  std::mutex lock_;
  std::vector<std::string> lines_;
};

TEST_F(HostMessagesTest, EachReportReachesItsSink) {
  BroadcastCoreMessage("file made by a newer version");
  ShowCurrentlyPlayingElement(1, 42);
  StopPerformance();
  SetStatusBarText("Loading...");
  EXPECT_EQ(lines(), (std::vector<std::string>{"message file made by a newer version",
                                               "element 1 42", "stop", "status Loading..."}));
}

TEST_F(HostMessagesTest, ReportsFromOtherThreadsArriveWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) ShowCurrentlyPlayingElement(t, i);
    });
  }
  for (auto& thread : threads) thread.join();
  // 4 threads times 100 reports. Only the number is checked, because the order in which the
  // threads interleave varies.
  EXPECT_EQ(lines().size(), 400u);
}

TEST(HostMessagesWithoutSinksTest, ReportsAreDroppedWhenNoSinkIsInstalled) {
  HostMessageSinks previous = installHostMessageSinks({});
  BroadcastCoreMessage("nobody listens");
  ShowCurrentlyPlayingElement(0, 0);
  StopPerformance();
  SetStatusBarText("");
  // Putting the earlier set back returns the empty one, whose callbacks test false.
  HostMessageSinks none = installHostMessageSinks(std::move(previous));
  EXPECT_FALSE(none.broadcastCoreMessage);
}

TEST(HostMessagesWithoutSinksTest, ReplacingSinksDuringAReportKeepsTheRunningSinkAlive) {
  HostMessageSinks previous = installHostMessageSinks({});
  std::string seen;
  HostMessageSinks replacing;
  replacing.broadcastCoreMessage = [&seen](const std::string& text) {
    // Replaces the very sink that is running; its captures must stay valid.
    installHostMessageSinks({});
    seen = text;
  };
  installHostMessageSinks(std::move(replacing));
  BroadcastCoreMessage("still here");
  EXPECT_EQ(seen, "still here");
  installHostMessageSinks(std::move(previous));
}

}  // namespace
