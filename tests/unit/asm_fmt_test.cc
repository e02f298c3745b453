// asm-fmt -w: what it rewrites, what it leaves alone, and how. The other
// modes write only to the streams; their cases are in tests/golden/fmt/.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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
  std::size_t entries = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(tmp.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 4u);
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
