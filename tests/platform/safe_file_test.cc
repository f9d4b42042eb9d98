// Safe saves with every system call of a save made to fail in turn, and what
// a save keeps of the file it replaces: permissions, links, and nothing left
// behind.
#include "platform/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "common/failing_file_calls.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so comparing with non-empty contents also
// proves that the file exists.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is closed on return, so the bytes are in the file before the next step. The directory
// must exist, as a failed open is not reported.
void put(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Follows links, and the mask drops the file type so that the result compares directly with a
// value such as 0600.
mode_t modeOf(const fs::path& path) {
  struct stat info;
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The names in a directory, recursively, relative to it.
std::set<std::string> namesIn(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(directory))
    names.insert(fs::relative(entry.path(), directory).string());
  return names;
}

// A process id that no process has: a child's, once it has been reaped.
pid_t deadPid() {
  pid_t child = ::fork();
  // The child leaves through _exit, so it runs none of the test program's exit handlers. Until
  // waitpid has reaped it, its id would still count as taken.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test programs that run at the same time apart; anything
    // left there under the same id is removed first.
    dir = fs::temp_directory_path() / ("vela-safe-file-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "backups");
    file = dir / "Tabla.vnb";
    backup = dir / "backups" / "Tabla.~nb";
  }
  void TearDown() override { fs::remove_all(dir); }

  // The file before the save, 0600, and its backup when `withBackup`.
  void makeOld(bool withBackup) {
    // Starts from an empty directory, so a test can call this again and again and get the same
    // state each time.
    fs::remove_all(dir);
    fs::create_directories(dir / "backups");
    put(file, oldFile);
    ::chmod(file.c_str(), 0600);
    if (withBackup) put(backup, oldBackup);
  }

  bool save(std::string* error = nullptr) {
    return replaceFileWithBytes(file.string(), newFile, error, backup.string());
  }

  fs::path dir, file, backup;
  // The length, 21, is needed because the text would otherwise end at the zero, after "old file".
  // A copy that stops at a zero is thus noticed.
  const std::string oldFile = std::string("old file\0 with a zero", 21);
  const std::string oldBackup = "old backup";
  const std::string newFile = std::string(200000, 'n');  // more than one read or write
};

TEST_F(SafeFileTest, EveryFailingStepKeepsTheFileAndTheBackupAndLeavesNoTemporaryFile) {
  for (bool withBackup : {true, false}) {
    makeOld(withBackup);
    const std::set<std::string> before = namesIn(dir);
    std::vector<FailingFileCalls::Call> steps;
    {
      // With nothing set to fail, this run records the calls of a save in order. The loops below
      // repeat the save from the same start and fail call n on run n, so a call added to the save
      // is covered without changing the test.
      FailingFileCalls counting;
      ASSERT_TRUE(save());
      steps = counting.calls();
    }
    // Guards the test itself: a kind of call that is not recorded would never be made to fail, and
    // the loops would pass without testing it.
    std::set<std::string> kinds;
    for (const auto& step : steps) kinds.insert(step.kind);
    for (const char* kind : {"open", "read", "write", "fstat", "fchmod", "fsync", "close", "rename"})
      EXPECT_TRUE(kinds.count(kind)) << "a save makes no " << kind;

    // The first pass makes each call fail, the second cuts reads short instead.
    for (int shortRead = 0; shortRead < 2; ++shortRead) {
      for (std::size_t n = 0; n < steps.size(); ++n) {
        // A read that meets the end of the file reports no error when cut short.
        const bool lastRead = n + 1 == steps.size() || steps[n + 1].kind != "read";
        // With reads at steps 3 and 4 and a close at 5, the second pass would try step 3 alone,
        // since 4 is the last read of its file.
        if (shortRead && (steps[n].kind != "read" || lastRead)) continue;
        makeOld(withBackup);
        const std::string what = steps[n].kind + " " + steps[n].path + (shortRead ? " (short)" : "") +
                                 (withBackup ? "" : ", no backup before");
        std::string error;
        bool saved;
        {
          FailingFileCalls failing;
          failing.failAt = static_cast<int>(n);
          failing.shortRead = shortRead;
          saved = save(&error);
        }
        if (steps[n].kind == "unlink") {
          // Only the old backup set aside is removed on success; its
          // leftover goes with the next save.
          EXPECT_TRUE(saved) << what;
          EXPECT_EQ(slurp(file), newFile) << what;
          // This save runs with no failure. It replaces file and backup once more and must clear
          // the leftover, so the names match those from before.
          ASSERT_TRUE(save()) << what;
          EXPECT_EQ(namesIn(dir), before) << what;
          continue;
        }
        EXPECT_FALSE(saved) << what;
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_EQ(slurp(file), oldFile) << what;
        EXPECT_EQ(modeOf(file), 0600u) << what;
        // Without an earlier backup there is nothing to compare here; the list of names below then
        // shows that the failed save left none.
        if (withBackup) {
          EXPECT_EQ(slurp(backup), oldBackup) << what;
        }
        EXPECT_EQ(namesIn(dir), before) << what;
      }
    }
  }
}

TEST_F(SafeFileTest, ASaveKeepsTheOldFileAsBackupWithItsPermissions) {
  makeOld(true);
  ASSERT_TRUE(save());
  EXPECT_EQ(slurp(file), newFile);
  EXPECT_EQ(slurp(backup), oldFile);
  EXPECT_EQ(modeOf(file), 0600u);
  // The backup written by makeOld got its mode from the umask. After the save it must have the
  // 0600 of the file it was made from.
  EXPECT_EQ(modeOf(backup), 0600u);
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"Tabla.vnb", "backups", "backups/Tabla.~nb"}));
}

TEST_F(SafeFileTest, RegressionASaveReplacedALinkWithARegularFile) {
  makeOld(false);
  fs::create_directories(dir / "real");
  fs::rename(file, dir / "real" / "Tabla.vnb");
  // The link target is relative, so it has to be resolved from the directory of the link, not from
  // the current directory of the process.
  fs::create_symlink("real/Tabla.vnb", file);
  ASSERT_TRUE(save());
  // Renaming a temporary file onto the link's own name would replace the link, so the save must
  // put the new bytes in place of the link's target.
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(slurp(dir / "real" / "Tabla.vnb"), newFile);
  EXPECT_EQ(modeOf(dir / "real" / "Tabla.vnb"), 0600u);
  EXPECT_EQ(slurp(backup), oldFile);
  // A link to a file not yet there makes it.
  fs::create_symlink(dir / "real" / "Later.vnb", dir / "Later.vnb");
  ASSERT_TRUE(replaceFileWithBytes((dir / "Later.vnb").string(), "later"));
  EXPECT_TRUE(fs::is_symlink(dir / "Later.vnb"));
  EXPECT_EQ(slurp(dir / "real" / "Later.vnb"), "later");
  // A loop of links is refused.
  fs::create_symlink("Loop2", dir / "Loop1");
  // Loop1 leads to Loop2 and back, so following the links has to end with a refusal instead of
  // going on without end.
  fs::create_symlink("Loop1", dir / "Loop2");
  EXPECT_FALSE(replaceFileWithBytes((dir / "Loop1").string(), "x"));
}

TEST_F(SafeFileTest, RegressionADirectoryInTheFilesPlaceEmptiedTheBackup) {
  makeOld(true);
  fs::remove(file);
  fs::create_directories(file / "inside");
  std::string error;
  EXPECT_FALSE(save(&error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  // The refusal must come before the backup is touched, or the good old backup would be lost
  // though nothing was saved.
  EXPECT_EQ(slurp(backup), oldBackup);
  EXPECT_TRUE(fs::is_directory(file / "inside"));

  // Nor is a directory in the backup's place a backup.
  makeOld(false);
  // Here the file itself is fine, but no backup can be made, so the save must stop before it
  // replaces the file.
  fs::create_directories(backup);
  EXPECT_FALSE(save());
  EXPECT_EQ(slurp(file), oldFile);
  EXPECT_TRUE(fs::is_directory(backup));
}

TEST_F(SafeFileTest, RegressionAReadErrorMadeAShortBackupAndTheSaveReportedSuccess) {
  // copyFileSafely as well as the backup of a save (above).
  makeOld(true);
  std::vector<FailingFileCalls::Call> steps;
  {
    FailingFileCalls counting;
    // The recording run copies to a name of its own, so the old backup stays as it was for the
    // failing runs. The copy is removed afterwards because the names are compared below.
    ASSERT_TRUE(copyFileSafely(file.string(), (dir / "probe").string()));
    steps = counting.calls();
  }
  fs::remove(dir / "probe");
  std::size_t failed = 0;
  for (bool shortRead : {false, true}) {
    for (std::size_t n = 0; n < steps.size(); ++n) {
      const bool lastRead = n + 1 == steps.size() || steps[n + 1].kind != "read";
      // Only reads are made to fail here. A cut last read is skipped, since it looks like the
      // normal end of the file.
      if (steps[n].kind != "read" || (shortRead && lastRead)) continue;
      FailingFileCalls failing;
      failing.failAt = static_cast<int>(n);
      failing.shortRead = shortRead;
      std::string error;
      EXPECT_FALSE(copyFileSafely(file.string(), backup.string(), &error)) << n << " " << shortRead;
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(slurp(backup), oldBackup);
      EXPECT_EQ(namesIn(dir), (std::set<std::string>{"Tabla.vnb", "backups", "backups/Tabla.~nb"}));
      ++failed;
    }
  }
  // Makes sure the loop did not skip every step and pass with nothing tested.
  EXPECT_GE(failed, 2u);
  makeOld(false);
  fs::create_directories(dir / "folder");
  // A directory as the source is refused too, and no empty backup may appear in its place.
  EXPECT_FALSE(copyFileSafely((dir / "folder").string(), backup.string()));
  EXPECT_FALSE(fs::exists(backup));
}

TEST_F(SafeFileTest, StaleTemporaryFilesOfOurNamingGoWithTheNextSave) {
  makeOld(true);
  const std::string dead = std::to_string(deadPid());
  const std::string ours = std::to_string(::getpid());
  // Four leftovers of a dead process: a temporary file and a set-aside file, each beside the file
  // and beside the backup.
  for (const char* stale : {".tmp-", ".old-"}) {
    put(dir / ("Tabla.vnb" + std::string(stale) + dead), "stale");
    put(dir / "backups" / ("Tabla.~nb" + std::string(stale) + dead), "stale");
  }
  // A leftover with the id of this very process must go as well; it is missing from the expected
  // names.
  put(dir / ("Tabla.vnb.tmp-" + ours), "stale");
  // Not of our naming, or of a save that is running in another process.
  const std::set<std::string> kept = {"Tabla.vnb.tmp-x1", "Tabla.vnb.tmp-1", "Tabla.vnb.bak", "Other.vnb.tmp-" + dead};
  // "x1" is not a process id, process 1 is running, ".bak" is another ending, and the last name
  // belongs to another file although its process is dead.
  for (const std::string& name : kept) put(dir / name, "kept");
  ASSERT_TRUE(save());
  std::set<std::string> expected = {"Tabla.vnb", "backups", "backups/Tabla.~nb"};
  expected.insert(kept.begin(), kept.end());
  EXPECT_EQ(namesIn(dir), expected);
  // A backup was in place, so the stale set-aside one is deleted and not put back over it.
  EXPECT_EQ(slurp(backup), oldFile);
}

TEST_F(SafeFileTest, AnOldBackupSetAsideByAKilledSaveIsPutBack) {
  makeOld(false);
  put(dir / "backups" / ("Tabla.~nb.old-" + std::to_string(deadPid())), oldBackup);
  {
    // The clean-up puts the old backup back; the save then fails reading
    // the file.
    FailingFileCalls failing;
    // Calls are counted from 0: call 0 is the rename that puts the backup back, call 1 the open
    // that is made to fail.
    failing.failAt = 1;
    EXPECT_FALSE(save());
    // Stops the test if there are fewer calls, as the next two lines would read past the end.
    ASSERT_GE(failing.calls().size(), 2u);
    EXPECT_EQ(failing.calls()[0].kind, "rename");
    EXPECT_EQ(failing.calls()[1].kind, "open");
  }
  // The backup is back although the save failed, so the repair does not depend on the success of
  // the save.
  EXPECT_EQ(slurp(backup), oldBackup);
  EXPECT_EQ(slurp(file), oldFile);
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"Tabla.vnb", "backups", "backups/Tabla.~nb"}));
}

TEST_F(SafeFileTest, AWriterThatThrowsOrFailsChangesNothing) {
  makeOld(true);
  // The exception must not reach the caller: it becomes a false result, with null passed for the
  // error text.
  EXPECT_FALSE(replaceFileSafely(
      file.string(), [](std::ostream&) { throw std::runtime_error("broken"); }, nullptr, backup.string()));
  // A writer can also fail without throwing, so the state of the stream has to be checked after it
  // returns.
  EXPECT_FALSE(replaceFileSafely(
      file.string(), [](std::ostream& out) { out.setstate(std::ios::badbit); }, nullptr, backup.string()));
  EXPECT_EQ(slurp(file), oldFile);
  EXPECT_EQ(slurp(backup), oldBackup);
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"Tabla.vnb", "backups", "backups/Tabla.~nb"}));
}

}  // namespace
