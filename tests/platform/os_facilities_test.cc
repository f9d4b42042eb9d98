// The operating-system layer: file system, file status, local time, array,
// threads, events, critical sections and processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "platform/uint_array.h"

namespace {

using namespace std::chrono_literals;

// A fresh directory per test, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vela_os_test_XXXXXX";
    // mkdtemp replaces the X characters in place, so the name must be a writable array and dir_
    // can be set only after the call.
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static void write(const std::string& file, const std::string& contents) {
    // The stream closes when the function returns, so the contents are on file before the caller's
    // next step reads them.
    std::ofstream out(file, std::ios::binary);
    out << contents;
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
  }

  std::string dir_;
};

using FileSystemTest = TempDirTest;

TEST_F(FileSystemTest, CopyFailIfExistsLeavesTheTarget) {
  write(path("a"), "new contents");
  write(path("b"), "old");
  // With true as the third argument an existing target makes the copy fail; with false it is
  // overwritten.
  EXPECT_FALSE(copyFile(path("a"), path("b"), true));
  EXPECT_EQ(read(path("b")), "old");
  EXPECT_TRUE(copyFile(path("a"), path("b"), false));
  EXPECT_EQ(read(path("b")), "new contents");
  EXPECT_TRUE(copyFile(path("a"), path("c"), true));
  EXPECT_EQ(read(path("c")), "new contents");
  // A missing source creates nothing, not even with fail-if-exists.
  EXPECT_FALSE(copyFile(path("missing"), path("d"), true));
  EXPECT_FALSE(fileExists(path("d")));
  EXPECT_FALSE(copyFile(path("a"), path("no/such/dir/e"), false));
}

TEST_F(FileSystemTest, CopyKeepsLargeContentsAndPermissions) {
  std::string big(300000, 'x');
  // Every seventh byte becomes the low byte of its index, starting with a zero at index 0. A copy
  // that stopped at a zero byte or altered non-text bytes would show up in the comparison.
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>(i);
  write(path("big"), big);
  ::chmod(path("big").c_str(), 0640);
  ASSERT_TRUE(copyFile(path("big"), path("copy"), false));
  EXPECT_EQ(read(path("copy")), big);
  struct stat info;
  ASSERT_EQ(::stat(path("copy").c_str(), &info), 0);
  // The mask drops the file type bits. 0640 differs from the 0644 that creating a file under the
  // common umask 022 gives, so the mode must have been carried over.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileSystemTest, DirectoriesAndRemoval) {
  EXPECT_TRUE(createDirectory(path("sub")));
  EXPECT_FALSE(createDirectory(path("sub")));
  // Only the last level is created: the parent x does not exist, so the call fails.
  EXPECT_FALSE(createDirectory(path("x/y")));
  EXPECT_TRUE(fileExists(path("sub")));
  EXPECT_FALSE(removeFile(path("sub")));  // a directory is not a file
  write(path("sub/f"), "1");
  EXPECT_TRUE(removeFile(path("sub/f")));
  EXPECT_FALSE(fileExists(path("sub/f")));
  EXPECT_FALSE(removeFile(path("sub/f")));

  // The working directory belongs to the whole process. It is saved here and set back at the end,
  // or later tests would run in a directory that TearDown has deleted.
  std::string before = currentDirectory();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(setCurrentDirectory(path("sub")));
  char resolved[4096];
  // The temporary path may contain symbolic links, while the current directory is reported without
  // them, so the expected path is resolved first.
  ASSERT_NE(::realpath(path("sub").c_str(), resolved), nullptr);
  EXPECT_EQ(currentDirectory(), resolved);
  EXPECT_FALSE(setCurrentDirectory(path("nowhere")));
  EXPECT_EQ(currentDirectory(), resolved);
  ASSERT_TRUE(setCurrentDirectory(before));
}

using FileStatusTest = TempDirTest;

TEST_F(FileStatusTest, SizeTimeKindAndReadOnly) {
  write(path("f"), "12345");
  FileStatus status;
  ASSERT_TRUE(FileStatus::get(path("f"), status));
  EXPECT_EQ(status.size, 5u);
  EXPECT_FALSE(status.isDirectory);
  EXPECT_FALSE(status.readOnly);
  // Two minutes of slack in either direction allow for a slow machine or a file system clock that
  // differs a little.
  EXPECT_LE(std::abs(status.modificationTime - static_cast<std::int64_t>(std::time(nullptr))), 120);
  ::chmod(path("f").c_str(), 0444);
  ASSERT_TRUE(FileStatus::get(path("f"), status));
  EXPECT_TRUE(status.readOnly);
  ASSERT_TRUE(FileStatus::get(dir_, status));
  EXPECT_TRUE(status.isDirectory);
  // A failed query must leave the caller's structure as it was; 77 is a marker that would be lost
  // if the fields were cleared first.
  FileStatus untouched;
  untouched.size = 77;
  EXPECT_FALSE(FileStatus::get(path("missing"), untouched));
  EXPECT_EQ(untouched.size, 77u);
}

TEST(LocalTimeTest, FieldsAgreeWithTheFormat) {
  LocalTime t = LocalTime::fromSeconds(1700000000);  // mid-November 2023 in every zone
  EXPECT_EQ(t.year(), 2023);
  EXPECT_EQ(t.month(), 11);
  // The instant is 22:13:20 UTC on 14 November, so zones far enough east are already on the 15th.
  EXPECT_GE(t.day(), 14);
  EXPECT_LE(t.day(), 15);
  char expected[64];
  // The expected text is built from the accessors, so the comparison holds in whatever time zone
  // the test runs.
  std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", t.year(), t.month(), t.day(), t.hour(),
                t.minute(), t.second());
  EXPECT_EQ(t.format("%Y-%m-%d %H:%M:%S"), expected);
  LocalTime now = LocalTime::now();
  EXPECT_GE(now.year(), 2024);
  EXPECT_EQ(now.format(std::string(300, 'x').c_str()), "");  // too long: empty, not truncated garbage
}

TEST(UIntArrayTest, GrowsAndChecksEveryIndex) {
  UIntArray array;
  EXPECT_EQ(array.add(7), 0u);
  EXPECT_EQ(array.add(9), 1u);
  // Growing from two to four elements keeps 7 and 9 and fills the new places with zero.
  array.setSize(4);
  EXPECT_EQ(array.getSize(), 4u);
  EXPECT_EQ(array.getAt(3), 0u);
  array.setAt(2, 5);
  array[3] = 6;
  EXPECT_EQ((std::vector<unsigned>(array.begin(), array.end())), (std::vector<unsigned>{7, 9, 5, 6}));
  EXPECT_THROW(array.getAt(4), std::out_of_range);
  EXPECT_THROW(array.setAt(4, 1), std::out_of_range);
  EXPECT_THROW(array[4], std::out_of_range);
  array.setSize(1);
  // Index 1 held 9 before the array shrank to one element; the check must follow the current size,
  // not the largest one reached.
  EXPECT_THROW(array.getAt(1), std::out_of_range);
  array.removeAll();
  EXPECT_TRUE(array.isEmpty());
}

TEST(EventTest, WaitTimesOutUnlessSet) {
  // With automatic reset a successful wait uses up the signal, so one set() lets one wait through.
  // With manual reset the signal stays until reset() is called.
  Event automatic(Event::Reset::kAuto);
  EXPECT_FALSE(automatic.waitFor(20ms));
  automatic.set();
  EXPECT_TRUE(automatic.waitFor(0ms));
  EXPECT_FALSE(automatic.waitFor(10ms));  // consumed by the first wait

  Event manual(Event::Reset::kManual, true);
  EXPECT_TRUE(manual.waitFor(0ms));
  EXPECT_TRUE(manual.waitFor(0ms));  // stays set
  manual.reset();
  EXPECT_FALSE(manual.waitFor(10ms));
}

TEST(EventTest, SetFromAnotherThreadWakesTheWaiter) {
  Event done(Event::Reset::kManual);
  std::atomic<int> ran{0};
  Thread worker;
  ASSERT_TRUE(worker.start([&] {
    // Stored before the event is set, so whoever returns from the wait sees the value 1.
    ran = 1;
    done.set();
  }));
  // Refused whether or not the first body has already finished, since the thread has not been
  // joined yet.
  EXPECT_FALSE(worker.start([] {}));  // one body per Thread
  done.wait();
  EXPECT_EQ(ran.load(), 1);
  worker.join();
  EXPECT_FALSE(worker.joinable());

  Event detachedRan;
  ASSERT_TRUE(Thread::startDetached([&] {
    throw std::runtime_error("stays on the thread");  // must not end the process
  }));
  ASSERT_TRUE(Thread::startDetached([&] { detachedRan.set(); }));
  // The event is a local that the detached body uses by reference, so the test must not return
  // before that body has run.
  detachedRan.wait();
}

TEST(CriticalSectionTest, ExcludesOtherThreadsAndReenters) {
  CriticalSection section;
  long counter = 0;
  {
    std::vector<std::unique_ptr<Thread>> threads;
    for (int t = 0; t < 4; ++t) {
      threads.push_back(std::make_unique<Thread>());
      threads.back()->start([&] {
        for (int i = 0; i < 10000; ++i) {
          // Each guard releases one level when it goes out of scope, so the section becomes free
          // for other threads after both are gone.
          CriticalSectionGuard outer(section);
          CriticalSectionGuard inner(section);  // the owner may enter again
          ++counter;
        }
      });
    }
  }  // the destructors join
  // 4 threads times 10,000 rounds. The counter is a plain long, so increments would get lost if
  // two threads were ever inside together.
  EXPECT_EQ(counter, 40000);
  Event tried(Event::Reset::kManual);
  // Starts as true, so the final check can pass only if the probe really ran and was refused.
  bool other = true;
  {
    CriticalSectionGuard held(section);
    Thread probe;
    // The attempt needs a second thread, because the owner itself would be let in again.
    probe.start([&] {
      other = section.tryLock();
      if (other) section.unlock();
      tried.set();
    });
    // Waiting inside this scope keeps the section held until the attempt has been made.
    tried.wait();
  }
  EXPECT_FALSE(other);
}

using ProcessTest = TempDirTest;

// A file name full of blanks, quotes and shell characters: through a shell
// it would split, expand or run a command; started directly it is one name.
TEST_F(ProcessTest, ArgumentsArriveVerbatimWithoutAShell) {
  const std::string name = "a b;echo x>pwned|$(touch pwned2) 'q' \"dq\" *?`id`&.wav";
  EXPECT_EQ(startProcess("/usr/bin/touch", {name}, dir_), 0);
  EXPECT_TRUE(fileExists(path(name)));
  // A shell would have created pwned through the redirection and pwned2 through the command
  // substitution, both in the working directory.
  EXPECT_FALSE(fileExists(path("pwned")));
  EXPECT_FALSE(fileExists(path("pwned2")));
  // The argument reaches the program as one vector element.
  EXPECT_EQ(startProcess("/bin/sh", {"-c", "test \"$1\" = \"$2\"", "sh", name, name}, dir_), 0);
  // $# counts the arguments after $0; a name split at its blanks would give more than 1.
  EXPECT_EQ(startProcess("/bin/sh", {"-c", "test \"$#\" = 1", "sh", name}, dir_), 0);
}

TEST_F(ProcessTest, ExitCodesAndFailures) {
  EXPECT_EQ(startProcess("/bin/sh", {"-c", "exit 3"}), 3);
  // The relative file name also shows that the program was started in the given directory.
  EXPECT_EQ(startProcess("/bin/sh", {"-c", "pwd > here"}, dir_), 0);
  char resolved[4096];
  ASSERT_NE(::realpath(dir_.c_str(), resolved), nullptr);
  EXPECT_EQ(read(path("here")), std::string(resolved) + "\n");
  // -1 stands for every outcome without an exit code: a program that cannot be started, one ended
  // by a signal, a missing working directory or an empty program name.
  EXPECT_EQ(startProcess(path("no-such-program"), {}), -1);
  EXPECT_EQ(startProcess("/bin/sh", {"-c", "kill -9 $$"}), -1);
  EXPECT_EQ(startProcess("/bin/true", {}, path("no-such-dir")), -1);
  EXPECT_EQ(startProcess("", {}), -1);
}

TEST_F(ProcessTest, RunProcessReportsHowTheProgramEnded) {
  using Status = TWProcessOutcome::Status;
  const auto limit = std::chrono::seconds(30);
  // The scripts tell their failures apart by exit code. In the last one, read must meet end of
  // input; a line of input would give 1, and an open descriptor 3 would give 2.
  const struct {
    std::vector<std::string> args;
    Status status;
    int exitCode;
  } cases[] = {
      {{"-c", "exit 0"}, Status::exited, 0},
      {{"-c", "exit 3"}, Status::exited, 3},
      {{"-c", "kill -9 $$"}, Status::signalled, -1},
      // Nothing to read and nothing of ours open beyond the standard three.
      {{"-c", "read line && exit 1; test ! -e /proc/self/fd/3 || exit 2"}, Status::exited, 0},
  };
  for (const auto& c : cases) {
    const TWProcessOutcome outcome = runProcess("/bin/sh", c.args, dir_, limit);
    EXPECT_EQ(outcome.status, c.status) << c.args[1];
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.args[1];
    EXPECT_GT(outcome.pid, 0);
  }
  EXPECT_TRUE(runProcess("/bin/sh", {"-c", "exit 0"}, dir_, limit).succeeded());
  EXPECT_EQ(runProcess(path("no-such-program"), {}, dir_, limit).status, Status::notStarted);
  EXPECT_EQ(runProcess("/bin/true", {}, path("no-such-dir"), limit).status, Status::notStarted);
}

// A program that does not end is killed with what it started, and reaped.
TEST_F(ProcessTest, RunProcessEndsAHungProgramAfterTheLimit) {
  const auto started = std::chrono::steady_clock::now();
  // The shell notes the process number of its background sleeper and then waits for it, so without
  // the limit the call would last 60 seconds.
  const TWProcessOutcome outcome = runProcess(
      "/bin/sh", {"-c", "sleep 60 & echo $! > child; wait"}, dir_, std::chrono::milliseconds(200));
  // 20 seconds lies far above the 200 ms limit, to allow for a busy machine, yet well below the 60
  // seconds of the sleeper.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(outcome.status, TWProcessOutcome::Status::timedOut);
  EXPECT_FALSE(outcome.succeeded());
  // Signal 0 delivers nothing and only asks whether the process exists. A zombie still counts as
  // existing, so the call fails only after reaping.
  EXPECT_NE(::kill(outcome.pid, 0), 0);  // reaped: no zombie left
  // The sleeper of its group went too: gone, or a zombie its new parent has
  // yet to reap (a container's first process may never do so).
  const std::string child = "/proc/" + std::to_string(std::stoi(read(path("child")))) + "/stat";
  // The stat file begins with the process number, the name in parentheses and a state letter. The
  // name here has no blanks, so reading word by word works; a failed read means the process is
  // gone.
  auto ended = [&] {
    std::ifstream stat(child);
    std::string pid, name, state;
    return !(stat >> pid >> name >> state) || state == "Z";
  };
  // The kill takes effect asynchronously, so this polls for up to about a second, 100 rounds of 10
  // ms.
  for (int i = 0; i < 100 && !ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(ended());
}

}  // namespace
