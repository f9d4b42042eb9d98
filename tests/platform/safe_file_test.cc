// Safe saves with every system call of a save made to fail in turn, and what
// a save keeps of the file it replaces: permissions, links, and nothing left
// behind.
#include "platform/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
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
  // The same contents through a stream, in pieces of every kind: single
  // characters, small pieces, and some larger than the stream's buffer.
  bool saveStreamed(std::string* error = nullptr) {
    return replaceFileSafely(file.string(), [this](std::ostream& out) { writePieces(out, newFile); }, error,
                             backup.string());
  }
  static void writePieces(std::ostream& out, const std::string& bytes) {
    static const std::size_t pieces[] = {1, 7, 1, 65535, 2, 65536, 1000, 65537, 100000, 3};
    std::size_t at = 0;
    for (std::size_t n = 0; at < bytes.size(); ++n) {
      const std::size_t size = std::min(pieces[n % std::size(pieces)], bytes.size() - at);
      if (size == 1) out.put(bytes[at]);
      else out.write(bytes.data() + at, static_cast<std::streamsize>(size));
      at += size;
    }
  }

  fs::path dir, file, backup;
  const std::string oldFile = std::string("old file\0 with a zero", 21);
  const std::string oldBackup = "old backup";
  const std::string newFile = std::string(200000, 'n') + "end";  // more than one read or write
  const std::set<std::string> saved = {"Tabla.vnb", "backups", "backups/Tabla.~nb"};
};

TEST_F(SafeFileTest, EveryFailingStepKeepsTheFileAndTheBackupAndLeavesNoTemporaryFile) {
  // Saves of bytes and of a stream, with the backup linked or, where links
  // fail, copied.
  for (bool streamed : {false, true}) {
    for (int linkError : {0, EXDEV}) {
      for (bool withBackup : {true, false}) {
        const std::string how = std::string(streamed ? "streamed" : "bytes") + (linkError ? ", no links" : "") +
                                (withBackup ? "" : ", no backup before");
        auto saveNow = [&](std::string* error = nullptr) { return streamed ? saveStreamed(error) : save(error); };
        makeOld(withBackup);
        const std::set<std::string> before = namesIn(dir);
        std::vector<FailingFileCalls::Call> steps;
        {
          FailingFileCalls counting;
          counting.linkError = linkError;
          ASSERT_TRUE(saveNow()) << how;
          steps = counting.calls();
        }
        std::set<std::string> kinds;
        for (const auto& step : steps) kinds.insert(step.kind);
        for (const char* kind : {"open", "write", "fstat", "fchmod", "fsync", "close", "rename", "link"})
          EXPECT_TRUE(kinds.count(kind)) << how << ": a save makes no " << kind;
        // Only a copied backup reads the file.
        EXPECT_EQ(kinds.count("read"), linkError ? 1u : 0u) << how;
        const auto writes =
            std::count_if(steps.begin(), steps.end(), [](const auto& step) { return step.kind == "write"; });
        if (streamed) {
          EXPECT_GE(writes, 3) << how << ": the stream is written a buffer at a time";
        }
        // The steps up to the link and the close after it only decide
        // whether the backup is linked or copied.
        const auto link = std::find_if(steps.begin(), steps.end(), [](const auto& step) { return step.kind == "link"; });
        ASSERT_NE(link, steps.end());
        const std::size_t lastLinkStep = static_cast<std::size_t>(link - steps.begin()) + 1;
        ASSERT_EQ(steps[lastLinkStep].kind, "close") << how;

        for (int shortRead = 0; shortRead < 2; ++shortRead) {
          for (std::size_t n = 0; n < steps.size(); ++n) {
            // A read that meets the end of the file reports no error when cut short.
            const bool lastRead = n + 1 == steps.size() || steps[n + 1].kind != "read";
            if (shortRead && (steps[n].kind != "read" || lastRead)) continue;
            makeOld(withBackup);
            const std::string what = steps[n].kind + " " + steps[n].path + (shortRead ? " (short)" : "") + ", " + how;
            std::string error;
            bool done;
            {
              FailingFileCalls failing;
              failing.failAt = static_cast<int>(n);
              failing.shortRead = shortRead;
              failing.linkError = linkError;
              done = saveNow(&error);
            }
            if (n <= lastLinkStep) {
              // The backup is copied instead, with the same result.
              EXPECT_TRUE(done) << what << ": " << error;
              EXPECT_EQ(slurp(file), newFile) << what;
              EXPECT_EQ(slurp(backup), oldFile) << what;
              EXPECT_EQ(modeOf(backup), 0600u) << what;
              EXPECT_EQ(namesIn(dir), saved) << what;
              continue;
            }
            if (steps[n].kind == "unlink") {
              // Only the old backup set aside is removed on success; its
              // leftover goes with the next save.
              EXPECT_TRUE(done) << what;
              EXPECT_EQ(slurp(file), newFile) << what;
              ASSERT_TRUE(saveNow()) << what;
              EXPECT_EQ(namesIn(dir), saved) << what;
              continue;
            }
            EXPECT_FALSE(done) << what;
            EXPECT_FALSE(error.empty()) << what;
            EXPECT_EQ(slurp(file), oldFile) << what;
            EXPECT_EQ(modeOf(file), 0600u) << what;
            if (withBackup) {
              EXPECT_EQ(slurp(backup), oldBackup) << what;
            }
            EXPECT_EQ(namesIn(dir), before) << what;
          }
        }
      }
    }
  }
}

TEST_F(SafeFileTest, TheBackupIsTheOldFileItselfWhereLinksWorkAndACopyWhereNot) {
  struct stat info;
  auto inodeOf = [&info](const fs::path& path) {
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
  };
  makeOld(true);
  const ino_t oldInode = inodeOf(file);
  ASSERT_TRUE(save());
  EXPECT_EQ(inodeOf(backup), oldInode);
  EXPECT_EQ(info.st_nlink, 1u);
  EXPECT_NE(inodeOf(file), oldInode);
  EXPECT_EQ(info.st_nlink, 1u);

  for (int linkError : {EXDEV, EPERM, EMLINK, ENOSYS}) {
    makeOld(true);
    const ino_t before = inodeOf(file);
    FailingFileCalls failing;
    failing.linkError = linkError;
    ASSERT_TRUE(save()) << linkError;
    EXPECT_NE(inodeOf(backup), before) << linkError;
    EXPECT_EQ(slurp(file), newFile) << linkError;
    EXPECT_EQ(slurp(backup), oldFile) << linkError;
    EXPECT_EQ(modeOf(backup), 0600u) << linkError;
    EXPECT_EQ(namesIn(dir), saved) << linkError;
  }

  // A file with another name could be changed in place through it later:
  // its backup is a copy, which such a change leaves alone.
  makeOld(true);
  fs::create_hard_link(file, dir / "Other.vnb");
  ASSERT_TRUE(save());
  EXPECT_EQ(slurp(backup), oldFile);
  put(dir / "Other.vnb", "changed in place");
  EXPECT_EQ(slurp(backup), oldFile);
}

TEST_F(SafeFileTest, AStreamedSaveWritesEveryPieceInOrder) {
  for (const std::string& contents :
       {std::string(), std::string("x"), std::string(65536, 'a'), newFile, std::string(3 * 65536 + 17, 'b') + newFile}) {
    makeOld(true);
    ASSERT_TRUE(replaceFileSafely(file.string(), [&contents](std::ostream& out) { writePieces(out, contents); },
                                  nullptr, backup.string()))
        << contents.size();
    EXPECT_EQ(slurp(file), contents) << contents.size();
    EXPECT_EQ(slurp(backup), oldFile) << contents.size();
  }
}

TEST_F(SafeFileTest, ASaveKeepsTheOldFileAsBackupWithItsPermissions) {
  makeOld(true);
  ASSERT_TRUE(save());
  EXPECT_EQ(slurp(file), newFile);
  EXPECT_EQ(slurp(backup), oldFile);
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(backup), 0600u);
  EXPECT_EQ(namesIn(dir), saved);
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
  const std::string dead = std::to_string(deadPid());
  put(dir / "backups" / ("Tabla.~nb.old-" + dead), oldBackup);
  {
    // The clean-up puts the old backup back; the save then fails in its
    // writer.
    FailingFileCalls failing;
    EXPECT_FALSE(replaceFileSafely(
        file.string(), [](std::ostream& out) { out.setstate(std::ios::failbit); }, nullptr, backup.string()));
    ASSERT_GE(failing.calls().size(), 1u);
    EXPECT_EQ(failing.calls()[0].kind, "rename");
    EXPECT_EQ(failing.calls()[0].path, (dir / "backups" / ("Tabla.~nb.old-" + dead)).string() + " -> " + backup.string());
  }
  EXPECT_EQ(slurp(backup), oldBackup);
  EXPECT_EQ(slurp(file), oldFile);
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"Tabla.vnb", "backups", "backups/Tabla.~nb"}));
}

TEST_F(SafeFileTest, AWriterThatThrowsOrFailsChangesNothing) {
  // Some of them after much was written to the temporary file already.
  const std::string many(150000, 'w');
  const std::vector<std::pair<const char*, std::function<void(std::ostream&)>>> writers = {
      {"throws", [](std::ostream&) { throw std::runtime_error("broken"); }},
      {"throws after writing", [&many](std::ostream& out) {
         out << many;
         out.put('x');
         throw std::runtime_error("broken");
       }},
      {"fails the stream", [](std::ostream& out) { out.setstate(std::ios::badbit); }},
      {"fails the stream after writing", [&many](std::ostream& out) {
         out << many;
         out.setstate(std::ios::failbit);
       }},
  };
  for (const auto& [what, writer] : writers) {
    makeOld(true);
    std::string error;
    EXPECT_FALSE(replaceFileSafely(file.string(), writer, &error, backup.string())) << what;
    EXPECT_NE(error.find("cannot write " + file.string()), std::string::npos) << what << ": " << error;
    EXPECT_EQ(slurp(file), oldFile) << what;
    EXPECT_EQ(slurp(backup), oldBackup) << what;
    EXPECT_EQ(namesIn(dir), saved) << what;
  }
  // Nor does one that throws what is not an exception, which goes on to
  // the caller.
  makeOld(true);
  EXPECT_THROW(replaceFileSafely(
                   file.string(), [&many](std::ostream& out) { out << many << many; throw 7; }, nullptr,
                   backup.string()),
               int);
  EXPECT_EQ(slurp(file), oldFile);
  EXPECT_EQ(slurp(backup), oldBackup);
  EXPECT_EQ(namesIn(dir), saved);
}

TEST_F(SafeFileTest, AWriteErrorInTheMiddleOfAStreamFailsTheStreamAndTheSave) {
  // The second write of the contents: the first buffer reached the file.
  int secondWrite = -1;
  {
    makeOld(true);
    FailingFileCalls counting;
    ASSERT_TRUE(saveStreamed());
    int writes = 0;
    for (std::size_t n = 0; n < counting.calls().size() && secondWrite < 0; ++n)
      if (counting.calls()[n].kind == "write" && ++writes == 2) secondWrite = static_cast<int>(n);
    ASSERT_GE(secondWrite, 0);
  }
  for (bool throwing : {false, true}) {
    makeOld(true);
    bool failedInWriter = false;
    bool wroteOn = false;
    std::string error;
    {
      FailingFileCalls failing;
      failing.failAt = secondWrite;
      EXPECT_FALSE(replaceFileSafely(
          file.string(),
          [&](std::ostream& out) {
            if (throwing) out.exceptions(std::ios::badbit);
            try {
              writePieces(out, newFile);
            } catch (const std::ios_base::failure&) {
              failedInWriter = true;
              throw;
            }
            failedInWriter = out.bad();
            out << "more";  // goes nowhere
            wroteOn = true;
          },
          &error, backup.string()));
    }
    EXPECT_TRUE(failedInWriter) << throwing;
    EXPECT_EQ(wroteOn, !throwing);
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    EXPECT_EQ(slurp(file), oldFile);
    EXPECT_EQ(slurp(backup), oldBackup);
    EXPECT_EQ(namesIn(dir), saved);
  }
}

}  // namespace
