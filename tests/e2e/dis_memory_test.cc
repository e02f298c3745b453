// The built asm-dis on one menu block that fills the file: the block is
// checked and printed entry by entry, so the run needs the file and a small
// fixed amount beside it, however many entries the block has.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstddef>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

// `n` display lines "MOUT a 1", the HALT, and `n` match lines "INCMP _ 1":
// the block of `n` entries "UP 1 a".
std::string oneBlock(std::size_t n) {
  const std::string display(
      "\x00\x0a\x01"
      "a\x01"
      "1",
      6);
  const std::string match(
      "\x00\x08\x01_\x01"
      "1",
      6);
  std::string bytes;
  bytes.reserve(12 * n + 2);
  for (std::size_t i = 0; i < n; ++i) bytes += display;
  bytes.append("\x00\x07", 2);
  for (std::size_t i = 0; i < n; ++i) bytes += match;
  return bytes;
}

TEST(DisMemory, OneBlockOfAMillionEntriesFitsBesideTheFile) {
  if (testsupport::kAddressSanitizer) {
    GTEST_SKIP() << testsupport::kAddressSanitizerSkip;
  }
  testsupport::TempDir tmp("asm-dis-memory");
  ASSERT_FALSE(tmp.path().empty());
  constexpr std::size_t kEntries = 1'000'000;  // 12 MB
  const std::string bytes = oneBlock(kEntries);
  ASSERT_TRUE(testsupport::WriteBytes(tmp.path() / "b.bin", bytes));

  // The note on standard error names the lines of the source: one an entry,
  // or with --raw one an instruction; JSON has no such note.
  struct Case {
    const char* form;
    const char* lines;
  };
  for (const Case& c : {Case{"", "1000000"}, Case{"--json", ""}, Case{"--raw", "2000001"}}) {
    const std::string form = c.form;
    SCOPED_TRACE(form);
    testsupport::Command command;
    command.binary = ASM_DIS_BINARY;
    command.argv = {"asm-dis", "b.bin"};
    if (!form.empty()) command.argv.insert(command.argv.begin() + 1, form);
    command.cwd = tmp.path().string();
    command.out = testsupport::Redirect::Null();
    // The file, its marks (a bit a byte) and 64 MiB of address space for
    // everything else; the entries built whole took some 40 times the file.
    command.childSetup = [size = bytes.size()] {
      const rlim_t cap = size + size / 8 + (std::size_t{64} << 20);
      const rlimit limit{cap, cap};
      return setrlimit(RLIMIT_AS, &limit) == 0;
    };
    const testsupport::Outcome r = testsupport::Run(command);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    const std::string lines = c.lines;
    EXPECT_EQ(r.err, lines.empty() ? ""
                                   : "b.bin: note: the source has " + lines +
                                         " lines, more than the 999999 that asm reads in "
                                         "one source\n");
  }
}

}  // namespace
