// The end-to-end suite: every tests/golden/<area>/<case>.txt is one test that
// runs the built asm binary in a fresh directory and compares its standard
// output, standard error and exit status. GOLDEN_UPDATE=1 rewrites the
// expected sections from the actual run instead; review them with git diff.
#include "golden.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "spawn.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = ASM_GOLDEN_DIR;
const fs::path kSourceDir = ASM_SOURCE_DIR;

std::vector<std::string> goldenFiles() {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(kGoldenDir, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".txt") {
      out.push_back(fs::relative(it->path(), kGoldenDir, ec).generic_string());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

testing::AssertionResult prepare(const golden::Case& c, const fs::path& work) {
  std::error_code ec;
  fs::create_directories(work, ec);
  for (const golden::Input& in : c.inputs) {
    fs::path target = work / in.path;
    fs::create_directories(target.parent_path(), ec);
    switch (in.kind) {
      case golden::Input::Kind::kDirectory:
        fs::create_directories(target, ec);
        if (ec) return testing::AssertionFailure() << "mkdir " << target << ": " << ec.message();
        break;
      case golden::Input::Kind::kCopy:
        if (!fs::copy_file(kSourceDir / in.bytes, target, ec)) {
          return testing::AssertionFailure() << "copy " << in.bytes << ": " << ec.message();
        }
        break;
      case golden::Input::Kind::kFile:
        if (!e2e::WriteBytes(target, in.bytes))
          return testing::AssertionFailure() << "write " << target;
        if (in.mode >= 0 && chmod(target.c_str(), static_cast<mode_t>(in.mode)) != 0) {
          return testing::AssertionFailure() << "chmod " << target << ": " << errno;
        }
        break;
    }
  }
  return testing::AssertionSuccess();
}

class GoldenFile : public testing::TestWithParam<std::string> {};

TEST_P(GoldenFile, Run) {
  const fs::path goldenPath = kGoldenDir / GetParam();
  golden::File file = golden::ReadSections(e2e::ReadBytes(goldenPath));
  support::Result<golden::Case> c = golden::Interpret(file);
  ASSERT_TRUE(c) << goldenPath.string() << ": " << c.error().Message();
  if (c->skipAsRoot && geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";

  e2e::TempDir tmp("asm-e2e");
  ASSERT_FALSE(tmp.path().empty()) << "mkdtemp: " << errno;
  const fs::path work = tmp.path() / "work";
  ASSERT_TRUE(prepare(*c, work));

  // Cases of the list/ and dis/ areas run the listing tool and the
  // disassembler, which write text.
  const bool listing = GetParam().rfind("list/", 0) == 0;
  const bool disassembly = GetParam().rfind("dis/", 0) == 0;
  e2e::Command command;
  command.binary = disassembly ? ASM_DIS_BINARY : listing ? ASM_LIST_BINARY : ASM_BINARY;
  command.argv.push_back(disassembly ? "asm-dis" : listing ? "asm-list" : "asm");
  command.argv.insert(command.argv.end(), c->args.begin(), c->args.end());
  command.cwd = work.string();
  command.input = c->input;
  command.stdoutPath = c->stdoutTo.empty() ? (tmp.path() / "stdout").string() : c->stdoutTo;
  command.stderrPath = (tmp.path() / "stderr").string();
  std::time_t started = std::time(nullptr);
  e2e::Outcome outcome = e2e::Spawn(command);
  std::time_t ended = std::time(nullptr);
  ASSERT_TRUE(outcome.error.empty()) << outcome.error;

  golden::Actual actual;
  actual.stdoutBytes = c->stdoutTo.empty() ? e2e::ReadBytes(command.stdoutPath) : std::string();
  actual.stderrText = golden::MaskStamps(e2e::ReadBytes(command.stderrPath), started, ended);
  actual.status = outcome.status;
  actual.stdoutIsText = listing || disassembly;
  ASSERT_EQ(outcome.signal, 0) << "killed by signal " << outcome.signal << "; stderr:\n"
                               << actual.stderrText;

  const char* update = getenv("GOLDEN_UPDATE");
  if (update != nullptr && std::string_view(update) == "1") {
    if (golden::SetExpected(file, actual)) {
      ASSERT_TRUE(e2e::WriteBytes(goldenPath, golden::Render(file)))
          << "cannot rewrite " << goldenPath;
      std::printf("updated %s\n", goldenPath.c_str());
    }
    return;
  }
  ASSERT_TRUE(c->status.has_value()) << goldenPath.string() << ": no status section";
  if (listing || disassembly) {
    EXPECT_EQ(actual.stdoutBytes, c->stdoutBytes) << "standard output";
  } else {
    EXPECT_EQ(golden::HexLines(actual.stdoutBytes), golden::HexLines(c->stdoutBytes))
        << "standard output (hex)";
  }
  EXPECT_EQ(actual.stderrText, c->stderrText) << "standard error";
  EXPECT_EQ(actual.status, *c->status) << "exit status";
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - 4);  // without ".txt"
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenFile, testing::ValuesIn(goldenFiles()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenFile);

}  // namespace
