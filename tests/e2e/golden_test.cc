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
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/hex.h"
#include "tests/support/process.h"
#include "tests/support/stamps.h"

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

// The writes of a file in the `stdout` block's form (examples/menu.hex).
support::Result<std::vector<std::string>> writesOfHexFile(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(testsupport::ReadBytes(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return golden::ParseWrites(lines);
}

support::Result<std::string> bytesOfHexFile(const fs::path& path) {
  support::Result<std::vector<std::string>> writes = writesOfHexFile(path);
  if (!writes) return writes.error();
  std::string bytes;
  for (const std::string& w : *writes) bytes += w;
  return bytes;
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
      case golden::Input::Kind::kCopyHex: {
        support::Result<std::string> bytes = bytesOfHexFile(kSourceDir / in.bytes);
        if (!bytes)
          return testing::AssertionFailure() << in.bytes << ": " << bytes.error().Message();
        if (!testsupport::WriteBytes(target, *bytes))
          return testing::AssertionFailure() << "write " << target;
        break;
      }
      case golden::Input::Kind::kFile:
        if (!testsupport::WriteBytes(target, in.bytes))
          return testing::AssertionFailure() << "write " << target;
        if (in.mode >= 0 && chmod(target.c_str(), static_cast<mode_t>(in.mode)) != 0) {
          return testing::AssertionFailure() << "chmod " << target << ": " << errno;
        }
        break;
    }
  }
  return testing::AssertionSuccess();
}

// The tool a case runs, by its area: asm, whose bytecode is compared write
// by write, or asm-list (list/), asm-dis (dis/) or asm-fmt (fmt/), which
// write text.
struct tool {
  const char* binary;
  const char* name;
  bool text;
};
const tool kAsm{ASM_BINARY, "asm", false};

tool toolFor(const std::string& casePath) {
  if (casePath.rfind("list/", 0) == 0) return {ASM_LIST_BINARY, "asm-list", true};
  if (casePath.rfind("dis/", 0) == 0) return {ASM_DIS_BINARY, "asm-dis", true};
  if (casePath.rfind("fmt/", 0) == 0) return {ASM_FMT_BINARY, "asm-fmt", true};
  return kAsm;
}

// Runs the case in `goldenPath` with `run` and compares, or with `update`
// rewrites the file from the run.
void runCase(const fs::path& goldenPath, const tool& run, bool update) {
  const bool listing = run.text;
  golden::File file = golden::ReadSections(testsupport::ReadBytes(goldenPath));
  support::Result<golden::Case> c = golden::Interpret(file);
  ASSERT_TRUE(c) << goldenPath.string() << ": " << c.error().Message();
  if (c->skipAsRoot && geteuid() == 0)
    GTEST_SKIP() << "permission bits do not stop root; run the tests as another user";
  if (!c->stdoutFrom.empty()) {
    support::Result<std::vector<std::string>> writes = writesOfHexFile(kSourceDir / c->stdoutFrom);
    ASSERT_TRUE(writes) << c->stdoutFrom << ": " << writes.error().Message();
    c->stdoutWrites = std::move(*writes);
  }

  testsupport::TempDir tmp("asm-e2e");
  ASSERT_FALSE(tmp.path().empty()) << "mkdtemp: " << errno;
  const fs::path work = tmp.path() / "work";
  ASSERT_TRUE(prepare(*c, work));

  testsupport::Command command;
  command.binary = run.binary;
  command.argv.push_back(run.name);
  command.argv.insert(command.argv.end(), c->args.begin(), c->args.end());
  command.cwd = work.string();
  if (c->input) {
    command.in = testsupport::Redirect::Capture();
    command.input = *c->input;
  }
  // The hex of standard output is compared write by write; a listing is
  // text, read as a whole.
  command.out = !c->stdoutTo.empty() ? testsupport::Redirect::Path(c->stdoutTo)
                : listing            ? testsupport::Redirect::Capture()
                                     : testsupport::Redirect::Writes();
  std::time_t started = std::time(nullptr);
  testsupport::Outcome outcome = testsupport::Run(command);
  std::time_t ended = std::time(nullptr);
  ASSERT_TRUE(outcome.error.empty()) << outcome.error;

  golden::Actual actual;
  actual.stdoutWrites = outcome.outWrites;
  actual.stdoutBytes = outcome.out;
  actual.stderrText = testsupport::MaskStamps(outcome.err, started, ended);
  actual.status = outcome.status;
  actual.stdoutIsText = listing;
  ASSERT_EQ(outcome.signal, 0) << "killed by signal " << outcome.signal << "; stderr:\n"
                               << actual.stderrText;

  if (update) {
    if (!c->stdoutFrom.empty() && !listing && c->stdoutWrites != actual.stdoutWrites) {
      ADD_FAILURE() << goldenPath.string() << ": standard output differs from " << c->stdoutFrom
                    << ", which the update switch leaves to be edited by hand";
    }
    if (golden::SetExpected(file, actual)) {
      ASSERT_TRUE(testsupport::WriteBytes(goldenPath, golden::Render(file)))
          << "cannot rewrite " << goldenPath;
      std::printf("updated %s\n", goldenPath.c_str());
    }
    return;
  }
  ASSERT_TRUE(c->status.has_value()) << goldenPath.string() << ": no status section";
  if (listing) {
    EXPECT_EQ(actual.stdoutBytes, c->stdoutBytes) << "standard output";
  } else {
    // Lines in the golden file's own layout, so that a failure shows which
    // write differs.
    EXPECT_EQ(golden::WriteLines(actual.stdoutWrites), golden::WriteLines(c->stdoutWrites))
        << "standard output, one write call per line (\"+\" goes on with the write above)";
  }
  EXPECT_EQ(actual.stderrText, c->stderrText) << "standard error";
  EXPECT_EQ(actual.status, *c->status) << "exit status";
}

class GoldenFile : public testing::TestWithParam<std::string> {};

TEST_P(GoldenFile, Run) {
  const char* update = getenv("GOLDEN_UPDATE");
  runCase(kGoldenDir / GetParam(), toolFor(GetParam()),
          update != nullptr && std::string_view(update) == "1");
}

// The checks on a stdout block itself, before any run: what a line may hold
// and what its comment must say.
TEST(GoldenFormat, StdoutLinesAndTheirComments) {
  struct Case {
    std::vector<std::string> lines;
    std::string writesOrError;  // the writes in hex, "|" between them, or the error
  };
  const Case cases[] = {
      {{"00 03 03 66 6f 6f 01 20  # LOAD foo 32", "00 07 # HALT"}, "00 03 03 66 6f 6f 01 20|00 07"},
      // Operands in any order, as the source has them; free text after them.
      {{"00 08 04 6e 65 78 74 01 2a  # INCMP * next: the symbol first"},
       "00 08 04 6e 65 78 74 01 2a"},
      {{"00 02 01 08 01  # CROAK 010 1, read as CROAK 8 1"}, "00 02 01 08 01"},
      // A write that goes on over several lines is one write.
      {{"00 0a 01 61 01 31  # MOUT a 1", "+ 00 07  # HALT", "", "00 07  # HALT"},
       "00 0a 01 61 01 31 00 07|00 07"},
      {{"00 07"}, "stdout line 1: the comment must start with HALT"},
      {{"00 07  # MOVE"}, "stdout line 1: the comment must start with HALT"},
      {{"00 06 03 62 61 72  # MOVE baz"},
       "stdout line 1: the comment does not name the operand bar"},
      {{"00 03 03 66 6f 6f 01 20  # LOAD foo"},
       "stdout line 1: the comment does not name the operand 32"},
      // One word names one operand.
      {{"00 08 01 31 01 31  # INCMP 1"}, "stdout line 1: the comment does not name the operand 1"},
      // A line cut inside an instruction, or a write split off mid-way.
      {{"00 03 03 66 6f  # LOAD fo"}, "stdout line 1: the bytes end inside an operand"},
      {{"00 07  # HALT", "+ 6f 6f  # HALT"}, "stdout line 2: no opcode 28527"},
      {{"+ 00 07  # HALT"}, "stdout line 1: \"+\" with no write above"},
      {{"00 0  # HALT"}, "stdout line 1: odd number of hex digits"},
      {{"# a note"}, "stdout line 1: a comment needs bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    support::Result<std::vector<std::string>> writes = golden::ParseWrites(c.lines);
    std::string got;
    if (!writes) {
      got = writes.error().Message();
    } else {
      for (const std::string& w : *writes) got += (got.empty() ? "" : "|") + testsupport::Hex(w);
    }
    EXPECT_EQ(got, c.writesOrError);
  }
}

// The update switch on a temporary case: what it writes back, byte for byte,
// and that the rewritten case then passes as it stands.
TEST(GoldenUpdate, RewritesOnlyWhatTheRunContradicts) {
  struct Case {
    std::string name;
    std::string before;
    std::string after;
  };
  const std::string head =
      "# free text stays\n"
      "--- args\n"
      "prog.asm\n"
      "--- file prog.asm\n"
      "LOAD foo 32\n"
      "DOWN sub 1 to_sub\n"
      "MOVE bar\n";
  const std::string stderrText =
      "--- stderr\n"
      "YYYY/MM/DD HH:MM:SS preprocessor done\n"
      "YYYY/MM/DD HH:MM:SS parsing line LOAD: [Arg] Sym: foo Size: 32\n"
      "YYYY/MM/DD HH:MM:SS have size LOAD [Arg] Sym: foo Size: 32 (32)\n"
      "YYYY/MM/DD HH:MM:SS wrote 8 bytes for [Arg] Sym: foo Size: 32\n"
      "YYYY/MM/DD HH:MM:SS parsing line DOWN: [Arg] Sym: sub Size: 1 Selector: to_sub\n"
      "YYYY/MM/DD HH:MM:SS menu processor add DOWN '1' 'to_sub' 'sub'\n"
      "YYYY/MM/DD HH:MM:SS parsing line MOVE: [Arg] Sym: bar\n"
      "YYYY/MM/DD HH:MM:SS wrote 6 bytes for [Arg] Sym: bar\n"
      "YYYY/MM/DD HH:MM:SS parsed total 35 bytes\n";
  // The layout that the switch writes for new writes.
  const std::string generated =
      "--- stdout\n"
      "00 03 03 66 6f 6f 01 20                 # LOAD foo 32\n"
      "00 0a 06 74 6f 5f 73 75 62 01 31        # MOUT to_sub 1\n"
      "+ 00 07                                 # HALT\n"
      "+ 00 08 03 73 75 62 01 31               # INCMP sub 1\n"
      "00 06 03 62 61 72                       # MOVE bar\n";
  // A hand-written layout, kept where the writes agree.
  const std::string kept =
      "--- stdout\n"
      "00 03 03 66 6f 6f 01 20  # LOAD foo 32, as written\n"
      "00 0a 06 74 6f 5f 73 75 62 01 31  # MOUT to_sub 1: the block\n"
      "+ 00 07  # HALT\n"
      "+ 00 08 03 73 75 62 01 31  # INCMP sub 1\n";
  const Case cases[] = {
      {"a new case", head, head + generated + stderrText + "--- status 0\n"},
      {"all agree", head + generated + stderrText + "--- status 0\n",
       head + generated + stderrText + "--- status 0\n"},
      {"a wrong status and a wrong line of stderr",
       head + generated + "--- stderr\nYYYY/MM/DD HH:MM:SS preprocessor done\n--- status 1\n",
       head + generated + stderrText + "--- status 0\n"},
      {"one write wrong, one missing",
       head + kept + "00 06 03 62 61 73  # MOVE bas\n" + stderrText + "--- status 0\n",
       head + kept + "00 06 03 62 61 72                       # MOVE bar\n" + stderrText +
           "--- status 0\n"},
      {"a write too many, a block split in two",
       head + kept.substr(0, kept.find("+ ")) + "00 07 # HALT\n" +
           "00 08 03 73 75 62 01 31  # INCMP sub 1\n00 06 03 62 61 72  # MOVE bar\n" +
           "00 07  # HALT\n" + stderrText + "--- status 0\n",
       head + "--- stdout\n00 03 03 66 6f 6f 01 20  # LOAD foo 32, as written\n" +
           generated.substr(generated.find("00 0a")) + stderrText + "--- status 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir tmp("asm-golden-update");
    ASSERT_FALSE(tmp.path().empty());
    const fs::path path = tmp.path() / "case.txt";
    ASSERT_TRUE(testsupport::WriteBytes(path, c.before));
    runCase(path, kAsm, true);
    EXPECT_EQ(testsupport::ReadBytes(path), c.after);
    // The rewritten case passes, and a second update changes nothing.
    runCase(path, kAsm, false);
    runCase(path, kAsm, true);
    EXPECT_EQ(testsupport::ReadBytes(path), c.after);
  }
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
