// The driver as main wires it: progress lines and bytecode must reach their
// streams in the order in which they were made, which separate captures of
// the two streams cannot show.
#include "cli.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "support/writer.h"
#include "tests/support/files.h"
#include "tests/support/hex.h"

namespace {

// Both streams into one log: each write to standard output as an entry of
// its own, "out: HEX", and the text of standard error between two of them
// as one entry, "err: TEXT", however many writes it took.
struct Transcript {
  std::vector<std::string> writes;
};

class Recorder : public support::Writer {
 public:
  Recorder(Transcript& t, bool isOut) : t_(t), isOut_(isOut) {}
  support::Result<std::size_t> Write(std::string_view bytes) override {
    if (isOut_) {
      t_.writes.push_back("out: " + testsupport::Hex(bytes));
    } else if (!t_.writes.empty() && t_.writes.back().starts_with("err: ")) {
      t_.writes.back().append(bytes);
    } else {
      t_.writes.push_back("err: " + std::string(bytes));
    }
    return bytes.size();
  }

 private:
  Transcript& t_;
  bool isOut_;
};

std::int64_t fixedClock() { return 0; }

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  std::string source(std::string_view text) {
    EXPECT_TRUE(testsupport::WriteBytes(tmp_ / "cli_test.asm", text));
    return tmp_ / "cli_test.asm";
  }

  testsupport::TempDir tmp_{"cli-test"};

  Transcript transcript_;
  Recorder out_{transcript_, true};
  Recorder err_{transcript_, false};
};

TEST_F(CliTest, ProgressLinesComeBeforeTheBytesTheyAnnounce) {
  std::string path = source("LOAD foo 32\nMOVE bar\nUP 0 back\nHALT\n");
  const std::vector<std::string_view> args = {"asm", path};
  EXPECT_EQ(cli::Run(args, out_, err_, fixedClock), 0);
  const std::vector<std::string> expected = {
      "err: 1970/01/01 00:00:00 preprocessor done\n"
      "1970/01/01 00:00:00 parsing line LOAD: [Arg] Sym: foo Size: 32\n"
      "1970/01/01 00:00:00 have size LOAD [Arg] Sym: foo Size: 32 (32)\n",
      "out: 00 03 03 66 6f 6f 01 20",
      "err: 1970/01/01 00:00:00 wrote 8 bytes for [Arg] Sym: foo Size: 32\n"
      "1970/01/01 00:00:00 parsing line MOVE: [Arg] Sym: bar\n",
      "out: 00 06 03 62 61 72",
      "err: 1970/01/01 00:00:00 wrote 6 bytes for [Arg] Sym: bar\n"
      "1970/01/01 00:00:00 parsing line UP: [Arg] Size: 0 Selector: back\n"
      "1970/01/01 00:00:00 menu processor add UP '0' 'back' ''\n"
      "1970/01/01 00:00:00 parsing line HALT: [Arg]\n",
      // The menu block and HALT: a write each, nothing logged between.
      "out: 00 0a 04 62 61 63 6b 01 30 00 07 00 08 01 5f 01 30",
      "out: 00 07",
      "err: 1970/01/01 00:00:00 wrote 2 bytes for [Arg]\n"
      "1970/01/01 00:00:00 parsed total 33 bytes\n",
  };
  EXPECT_EQ(transcript_.writes, expected);
}

TEST_F(CliTest, NoArgumentsAtAllIsAQuietFailure) {
  // execve allows an empty argv; there is then not even a program name.
  EXPECT_EQ(cli::Run({}, out_, err_), 1);
  EXPECT_EQ(cli::Run(std::vector<std::string_view>{"asm"}, out_, err_), 1);
  EXPECT_TRUE(transcript_.writes.empty());
}

// The ways of naming the table, and the malformed command lines, as the
// tool reports them: the option parser's rows are in options_test; these
// show that each reaches the user with its status. tests/golden/driver/
// bad-flag-syntax.txt runs one of them through the built binary.
TEST_F(CliTest, TableOptionFormsAndMalformedCommandLines) {
  const std::string prog = source("HALT\n");
  const std::string missing = tmp_ / "missing.csv";
  const std::string loadError =
      "err: preprocessor load error: open " + missing + ": no such file or directory\n";
  const std::string usage = "Usage of asm:\n  -f string\n    \tpreprocessor data to load\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      // --f takes the next argument as the table, -f=VALUE the rest of its own.
      {{"--f", missing, prog}, 1, loadError},
      {{"-f=" + missing, prog}, 1, loadError},
      {{"-f"}, 2, "err: flag needs an argument: -f\n" + usage},
      {{"---f", "table.csv", prog}, 2, "err: bad flag syntax: ---f\n" + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    transcript_.writes.clear();
    std::vector<std::string_view> args = {"asm"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(cli::Run(args, out_, err_, fixedClock), c.status);
    const std::vector<std::string> want = {c.err};
    EXPECT_EQ(transcript_.writes, want);
  }
}

}  // namespace
