// The tool's two streams on one channel, as a terminal or `2>&1` has them:
// the progress lines of an instruction reach standard error before the
// instruction's bytes reach standard output, and each instruction and each
// menu block is one write of its own. How the progress lines are grouped
// into writes is left open. A socket of sequenced packets keeps every write
// apart; a pipe shows the bytes as a reader gets them.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/hex.h"
#include "tests/support/process.h"
#include "tests/support/stamps.h"

namespace {

// Stamps of the run become "T".
std::string mask(std::string_view text, std::time_t from, std::time_t to) {
  const std::string masked =
      testsupport::MaskStamps(text, from, to, testsupport::StampsAt::kAnywhere);
  std::string out;
  for (std::size_t at = 0; at < masked.size();) {
    if (std::string_view(masked).substr(at).starts_with(testsupport::kStampMask)) {
      out.push_back('T');
      at += testsupport::kStampMask.size();
    } else {
      out.push_back(masked[at++]);
    }
  }
  return out;
}

class StreamsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(tmp_.path().empty()); }

  // Runs asm on `source` with standard output as `out` and standard error on
  // the very same descriptor.
  testsupport::Outcome run(const std::string& source, testsupport::Redirect out) {
    EXPECT_TRUE(testsupport::WriteBytes(tmp_.path() / "prog.asm", source));
    testsupport::Command command;
    command.binary = ASM_BINARY;
    command.argv = {"asm", "prog.asm"};
    command.cwd = tmp_.path().string();
    command.out = std::move(out);
    command.err = testsupport::Redirect::Stdout();
    const std::time_t started = std::time(nullptr);
    testsupport::Outcome r = testsupport::Run(command);
    const std::time_t ended = std::time(nullptr);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.signal, 0);
    r.out = mask(r.out, started, ended);
    for (std::string& w : r.outWrites) w = mask(w, started, ended);
    return r;
  }

  testsupport::TempDir tmp_{"asm-streams"};
};

// What the channel carries, in order: standard error's text between two
// writes to standard output (given as "err: TEXT"), and each write to
// standard output on its own ("out: HEX").
struct Case {
  std::string source;
  std::vector<std::string> parts;
  int status;
};

std::vector<Case> cases() {
  const std::string block =
      "out: 00 0a 06 74 6f 5f 73 75 62 01 31 00 0a 04 62 61 63 6b 01 30 00 07 "
      "00 08 03 73 75 62 01 31 00 08 01 5f 01 30";
  return {
      {"LOAD foo 32\nMOVE bar\nDOWN sub 1 to_sub\nUP 0 back\nHALT\n",
       {"err: T preprocessor done\n"
        "T parsing line LOAD: [Arg] Sym: foo Size: 32\n"
        "T have size LOAD [Arg] Sym: foo Size: 32 (32)\n",
        "out: 00 03 03 66 6f 6f 01 20",
        "err: T wrote 8 bytes for [Arg] Sym: foo Size: 32\n"
        "T parsing line MOVE: [Arg] Sym: bar\n",
        "out: 00 06 03 62 61 72",
        "err: T wrote 6 bytes for [Arg] Sym: bar\n"
        "T parsing line DOWN: [Arg] Sym: sub Size: 1 Selector: to_sub\n"
        "T menu processor add DOWN '1' 'to_sub' 'sub'\n"
        "T parsing line UP: [Arg] Size: 0 Selector: back\n"
        "T menu processor add UP '0' 'back' ''\n"
        "T parsing line HALT: [Arg]\n",
        // The block closed by HALT, then HALT itself, each in a write of
        // its own: nothing is logged between the two.
        block, "out: 00 07",
        "err: T wrote 2 bytes for [Arg]\n"
        "T parsed total 52 bytes\n"},
       0},
      // The error message follows the progress lines logged before it.
      {"LOAD foo 32\nMOVE " + std::string(256, 'x') + "\n",
       {"err: T preprocessor done\n"
        "T parsing line LOAD: [Arg] Sym: foo Size: 32\n"
        "T have size LOAD [Arg] Sym: foo Size: 32 (32)\n",
        "out: 00 03 03 66 6f 6f 01 20",
        "err: T wrote 8 bytes for [Arg] Sym: foo Size: 32\n"
        "T parsing line MOVE: [Arg] Sym: " +
            std::string(256, 'x') + "\n" + "parse error: string size 256 too big\n"},
       1},
  };
}

// Every opcode's first byte is 0, and no line of standard error starts with
// a NUL: a packet is standard output's exactly when it starts with 0.
std::vector<std::string> parts(const std::vector<std::string>& packets) {
  std::vector<std::string> out;
  for (const std::string& p : packets) {
    if (!p.empty() && p[0] == '\0') {
      out.push_back("out: " + testsupport::Hex(p));
    } else if (!out.empty() && out.back().starts_with("err: ")) {
      out.back().append(p);
    } else {
      out.push_back("err: " + p);
    }
  }
  return out;
}

TEST_F(StreamsTest, EachInstructionIsOneWriteAfterItsProgressLines) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.source.substr(0, 40));
    testsupport::Outcome r = run(c.source, testsupport::Redirect::Writes());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(parts(r.outWrites), c.parts);
  }
}

TEST_F(StreamsTest, APipeGetsTheSameBytesInTheSameOrder) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.source.substr(0, 40));
    testsupport::Outcome r = run(c.source, testsupport::Redirect::Capture());
    std::string want;
    for (const std::string& p : c.parts) {
      want.append(p.starts_with("out: ") ? testsupport::Bytes(p.substr(5)) : p.substr(5));
    }
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, want);
  }
}

}  // namespace
