// asm-fmt -w: what it rewrites, what it leaves alone, and how. The other
// modes write only to the streams; their cases are in tests/golden/fmt/.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"
#include "tests/support/files.h"
#include "tests/support/writers.h"

namespace {

namespace fs = std::filesystem;

struct fileState {
  std::string bytes;
  mode_t mode = 0;
  ino_t inode = 0;
};

fileState stateOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return {testsupport::ReadBytes(path), info.st_mode & 07777, info.st_ino};
}

std::size_t entriesIn(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

int runTool(std::vector<std::string> paths, testsupport::RecordingWriter& out,
            testsupport::RecordingWriter& err) {
  std::vector<std::string_view> args{"asm-fmt", "-w"};
  args.insert(args.end(), paths.begin(), paths.end());
  return asmfmt::Run(args, out, err);
}

// A changed file gets the new bytes under its own permission bits, through
// a new file that takes its name (a reader never sees half of it); a file
// already in the layout, and one with an error, are not touched at all.
TEST(AsmFmtWrite, RewritesOnlyWhatChanges) {
  testsupport::TempDir tmp("asm-fmt");
  ASSERT_FALSE(tmp.path().empty());
  const fs::path messy = tmp.path() / "messy.asm";
  const fs::path script = tmp.path() / "script.asm";
  const fs::path canonical = tmp.path() / "canonical.asm";
  const fs::path broken = tmp.path() / "broken.asm";
  ASSERT_TRUE(testsupport::WriteBytes(messy, "  MOVE  a # x\r\n"));
  ASSERT_TRUE(testsupport::WriteBytes(script, "HALT\t\n"));
  ASSERT_TRUE(testsupport::WriteBytes(canonical, "MOVE a  # x\n"));
  ASSERT_TRUE(testsupport::WriteBytes(broken, "  HALT\n# end\n"));
  ASSERT_EQ(chmod(messy.c_str(), 0640), 0);
  ASSERT_EQ(chmod(script.c_str(), 0751), 0);
  const fileState messyBefore = stateOf(messy);
  const fileState canonicalBefore = stateOf(canonical);
  const fileState brokenBefore = stateOf(broken);

  testsupport::RecordingWriter out, err;
  EXPECT_EQ(runTool({messy, broken, script, canonical}, out, err), 1);
  EXPECT_TRUE(out.writes.empty());
  ASSERT_EQ(err.writes.size(), 1u);
  // Its words are asm-list's, whose cases show them; here only whose it is.
  EXPECT_TRUE(err.writes[0].starts_with(broken.string() + ":2:1: error: ")) << err.writes[0];

  const fileState messyAfter = stateOf(messy);
  EXPECT_EQ(messyAfter.bytes, "MOVE a  # x\n");
  EXPECT_EQ(messyAfter.mode, 0640u);
  EXPECT_NE(messyAfter.inode, messyBefore.inode) << "written in place, not through a rename";
  EXPECT_EQ(stateOf(script).bytes, "HALT\n");
  EXPECT_EQ(stateOf(script).mode, 0751u);
  const fileState canonicalAfter = stateOf(canonical);
  EXPECT_EQ(canonicalAfter.inode, canonicalBefore.inode);
  EXPECT_EQ(canonicalAfter.bytes, canonicalBefore.bytes);
  const fileState brokenAfter = stateOf(broken);
  EXPECT_EQ(brokenAfter.inode, brokenBefore.inode);
  EXPECT_EQ(brokenAfter.bytes, brokenBefore.bytes);

  // Nothing is left beside the files: no temporary file survives.
  EXPECT_EQ(entriesIn(tmp.path()), 4u);
}

// Through a symbolic link the file it points to is rewritten; the link
// stays a link.
TEST(AsmFmtWrite, FollowsSymbolicLinks) {
  testsupport::TempDir tmp("asm-fmt");
  ASSERT_FALSE(tmp.path().empty());
  fs::create_directory(tmp.path() / "real");
  const fs::path target = tmp.path() / "real" / "menu.asm";
  const fs::path link = tmp.path() / "menu.asm";
  ASSERT_TRUE(testsupport::WriteBytes(target, "HALT   \n"));
  fs::create_symlink("real/menu.asm", link);

  testsupport::RecordingWriter out, err;
  EXPECT_EQ(runTool({link}, out, err), 0);
  EXPECT_TRUE(err.writes.empty()) << err.writes[0];
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(testsupport::ReadBytes(target), "HALT\n");
}

// Only a regular file is written back: anything else is refused before a
// byte of it is read (a FIFO without a writer would hold the run up), left
// as it is, and the run goes on with the next file.
TEST(AsmFmtWrite, RefusesWhatIsNotARegularFile) {
  testsupport::TempDir tmp("asm-fmt");
  ASSERT_FALSE(tmp.path().empty());
  const fs::path fifo = tmp.path() / "fifo.asm";
  const fs::path dir = tmp.path() / "dir.asm";
  const fs::path dangling = tmp.path() / "dangling.asm";
  const fs::path toFifo = tmp.path() / "to-fifo.asm";
  const fs::path messy = tmp.path() / "messy.asm";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(dir);
  fs::create_symlink("nowhere.asm", dangling);
  fs::create_symlink("fifo.asm", toFifo);
  ASSERT_TRUE(testsupport::WriteBytes(messy, "  HALT\n"));
  struct Case {
    std::string path, says;
  };
  const Case cases[] = {
      {fifo, "a named pipe"},
      {toFifo, "a named pipe"},
      {dir, "a directory"},
      {dangling, "a symbolic link to nothing"},
      {"/dev/null", "a character device"},
      {"/dev/stdin", ""},  // whatever the test's standard input is, not a file to replace
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    struct stat before {};
    const bool exists = lstat(c.path.c_str(), &before) == 0;
    testsupport::RecordingWriter out, err;
    EXPECT_EQ(runTool({c.path, messy}, out, err), 1);
    ASSERT_EQ(err.writes.size(), 1u);
    if (!c.says.empty()) {
      EXPECT_EQ(err.writes[0],
                c.path + ": error: " + c.says + ": -w rewrites only regular files\n");
    }
    EXPECT_EQ(testsupport::ReadBytes(messy), "HALT\n") << "the run goes on";
    ASSERT_TRUE(testsupport::WriteBytes(messy, "  HALT\n"));
    struct stat after {};
    ASSERT_EQ(lstat(c.path.c_str(), &after) == 0, exists);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  EXPECT_FALSE(fs::exists(tmp.path() / "nowhere.asm"));
}

// The file keeps what makes it itself: every hard link (written in place),
// its mode bits, and as root its owner and group.
TEST(AsmFmtWrite, KeepsTheFilesIdentity) {
  testsupport::TempDir tmp("asm-fmt");
  ASSERT_FALSE(tmp.path().empty());
  const fs::path linked = tmp.path() / "a.asm";
  const fs::path other = tmp.path() / "b.asm";
  const fs::path modes = tmp.path() / "modes.asm";
  ASSERT_TRUE(testsupport::WriteBytes(linked, "  MOVE a\n  HALT\n"));
  fs::create_hard_link(linked, other);
  ASSERT_TRUE(testsupport::WriteBytes(modes, "  HALT\n"));
  ASSERT_EQ(chmod(modes.c_str(), 02741), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(modes.c_str(), 4321, 8765), 0);
  }
  const fileState linkedBefore = stateOf(linked);

  testsupport::RecordingWriter out, err;
  EXPECT_EQ(runTool({linked, modes}, out, err), 0);
  EXPECT_TRUE(err.writes.empty()) << err.writes[0];
  const fileState linkedAfter = stateOf(linked);
  EXPECT_EQ(linkedAfter.bytes, "MOVE a\nHALT\n");
  EXPECT_EQ(linkedAfter.inode, linkedBefore.inode);
  EXPECT_EQ(testsupport::ReadBytes(other), linkedAfter.bytes);

  struct stat info {};
  ASSERT_EQ(stat(modes.c_str(), &info), 0);
  EXPECT_EQ(testsupport::ReadBytes(modes), "HALT\n");
  EXPECT_EQ(info.st_mode & 07777, 02741u);
  if (root) {
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
  }
  EXPECT_EQ(entriesIn(tmp.path()), 3u) << "no temporary file is left";
}

// A directory that takes no new file: the error names the temporary file
// that could not be made, and the source is as it was.
TEST(AsmFmtWrite, FailedRewriteLeavesTheFile) {
  if (geteuid() == 0)
    GTEST_SKIP() << "permission bits do not stop root; run the tests as another user";
  testsupport::TempDir tmp("asm-fmt");
  ASSERT_FALSE(tmp.path().empty());
  const fs::path source = tmp.path() / "menu.asm";
  ASSERT_TRUE(testsupport::WriteBytes(source, "HALT   \n"));
  ASSERT_EQ(chmod(tmp.path().c_str(), 0500), 0);

  testsupport::RecordingWriter out, err;
  EXPECT_EQ(runTool({source}, out, err), 1);
  chmod(tmp.path().c_str(), 0700);
  ASSERT_EQ(err.writes.size(), 1u);
  EXPECT_TRUE(err.writes[0].starts_with(source.string() + ": error: create ")) << err.writes[0];
  EXPECT_TRUE(err.writes[0].ends_with(": permission denied\n")) << err.writes[0];
  EXPECT_EQ(testsupport::ReadBytes(source), "HALT   \n");
}

}  // namespace
