// The built asm binary in hostile surroundings: a standard output that is
// closed, full or a pipe nobody reads, sources and flag tables of several
// megabytes, and a large source through a pipe. Each run must end with its
// message and exit status, never a crash or a hang, and keep on standard
// output exactly the whole instructions made before a failure. Small cases
// of odd bytes are golden files in tests/golden/hostile/.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/file.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/stamps.h"

namespace {

namespace fs = std::filesystem;

// A line of `n` bytes, repeating `unit`.
std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  out.reserve(n + unit.size());
  while (out.size() < n) out.append(unit);
  out.resize(n);
  return out;
}

std::string halts(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out.append("\x00\x07", 2);
  return out;
}

std::string lastLine(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  std::size_t start = text.rfind('\n');
  return std::string(start == std::string_view::npos ? text : text.substr(start + 1));
}

class HostileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(tmp_.path().empty()) << std::strerror(errno); }

  std::string path(std::string_view name) const { return tmp_ / name; }

  void write(std::string_view name, std::string_view bytes) {
    ASSERT_TRUE(testsupport::WriteBytes(path(name), bytes)) << path(name);
  }

  std::string read(std::string_view name) const {
    support::Result<std::string> bytes = support::ReadFile(path(name));
    return bytes ? *bytes : "(unreadable: " + bytes.error().Message() + ")";
  }

  // Runs asm with `args` in the temporary directory, standard output and
  // error read whole, standard input from `input` through a pipe when given.
  testsupport::Outcome run(const std::vector<std::string>& args,
                           std::optional<std::string> input = {}) {
    testsupport::Command command = asmCommand(args);
    if (input) {
      command.in = testsupport::Redirect::Capture();
      command.input = std::move(*input);
    }
    return runChecked(command);
  }

  // Runs asm with standard output as `out` gives it.
  testsupport::Outcome runWithStdout(const std::vector<std::string>& args,
                                     testsupport::Redirect out, bool ignoreSigpipe = false,
                                     std::function<bool()> childSetup = {}) {
    testsupport::Command command = asmCommand(args);
    command.out = std::move(out);
    command.ignoreSigpipe = ignoreSigpipe;
    command.childSetup = std::move(childSetup);
    return runChecked(command);
  }

  testsupport::TempDir tmp_{"asm-hostile"};

 private:
  testsupport::Command asmCommand(const std::vector<std::string>& args) const {
    testsupport::Command command;
    command.binary = ASM_BINARY;
    command.argv.push_back("asm");
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.cwd = tmp_.path().string();
    return command;
  }
  static testsupport::Outcome runChecked(const testsupport::Command& command) {
    testsupport::Outcome outcome = testsupport::Run(command);
    EXPECT_EQ(outcome.error, "");
    EXPECT_NE(outcome.status, 126) << "the child could not set up its streams";
    return outcome;
  }
};

// With fd 1 closed, the first file the tool opens gets fd 1. The tool opens
// files only for reading, and closes each before the first write, so the
// write fails instead of landing in one of them.
TEST_F(HostileTest, ClosedStdoutFailsTheRun) {
  const std::string plain = "LOAD foo 32\nHALT\n";
  const std::string flagged = "LOAD foo 32\nCATCH a blocked 1\n";
  const std::string table = "flag,blocked,9\n";
  write("plain.asm", plain);
  write("flagged.asm", flagged);
  write("flags.csv", table);
  for (const auto& args : {std::vector<std::string>{"plain.asm"},
                           std::vector<std::string>{"-f", "flags.csv", "flagged.asm"}}) {
    SCOPED_TRACE(args.back());
    testsupport::Outcome r = runWithStdout(args, testsupport::Redirect::Closed());
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lastLine(r.err), "parse error: write /dev/stdout: bad file descriptor");
  }
  EXPECT_EQ(read("plain.asm"), plain);
  EXPECT_EQ(read("flagged.asm"), flagged);
  EXPECT_EQ(read("flags.csv"), table);
}

// With fd 0 closed, the files the tool opens get descriptor 0, which is a
// descriptor like any other: the source and the table are read as usual.
TEST_F(HostileTest, ClosedStdinStillReadsTheFiles) {
  write("prog.asm", "CATCH a blocked 1\n");
  write("flags.csv", "flag,blocked,9\n");
  testsupport::Command command;
  command.binary = ASM_BINARY;
  command.argv = {"asm", "-f", "flags.csv", "prog.asm"};
  command.cwd = tmp_.path().string();
  command.in = testsupport::Redirect::Closed();
  testsupport::Outcome r = testsupport::Run(command);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("\x00\x01\x01"
                               "a\x01\x09\x01",
                               7));
  EXPECT_TRUE(r.err.ends_with(" parsed total 7 bytes\n")) << r.err;
}

TEST_F(HostileTest, PipeWithoutReaderIsNoSuccess) {
  write("prog.asm", "LOAD foo 32\nHALT\n");
  const std::time_t started = std::time(nullptr);
  // As a shell starts it: the default SIGPIPE ends the process.
  // A pipe whose read end is closed before the tool starts, so that its first
  // write finds no reader, whenever it comes.
  testsupport::Outcome killed = runWithStdout({"prog.asm"}, testsupport::Redirect::NoReader());
  EXPECT_EQ(killed.signal, SIGPIPE);
  // Killed at its first write: the progress lines before it and nothing
  // after.
  EXPECT_EQ(testsupport::MaskStamps(killed.err, started, std::time(nullptr)),
            "YYYY/MM/DD HH:MM:SS preprocessor done\n"
            "YYYY/MM/DD HH:MM:SS parsing line LOAD: [Arg] Sym: foo Size: 32\n"
            "YYYY/MM/DD HH:MM:SS have size LOAD [Arg] Sym: foo Size: 32 (32)\n");
  // Started with SIGPIPE ignored, the write fails with EPIPE instead.
  testsupport::Outcome failed =
      runWithStdout({"prog.asm"}, testsupport::Redirect::NoReader(), true);
  EXPECT_EQ(failed.signal, 0);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(lastLine(failed.err), "parse error: write /dev/stdout: broken pipe");
}

// An endless source (or one larger than memory allows) is refused with a
// read error once memory runs out, instead of ending the process on an
// uncaught allocation failure. The address space is capped for the child;
// sanitizer builds reserve far more than that for themselves.
bool capMemory() {
  const rlimit cap{32u << 20, 32u << 20};
  return setrlimit(RLIMIT_AS, &cap) == 0;
}

TEST_F(HostileTest, EndlessSourceRunsOutOfMemoryWithAnError) {
  if (testsupport::kAddressSanitizer) {
    GTEST_SKIP() << testsupport::kAddressSanitizerSkip;
  }
  testsupport::Outcome r =
      runWithStdout({"/dev/zero"}, testsupport::Redirect::Null(), false, capMemory);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lastLine(r.err), "read error: read /dev/zero: cannot allocate memory");

  // A flag table without end is the table's read failing, behind the
  // prefix of a table that cannot be loaded.
  write("ok.asm", "HALT\n");
  testsupport::Outcome table =
      runWithStdout({"-f", "/dev/zero", "ok.asm"}, testsupport::Redirect::Null(), false, capMemory);
  EXPECT_EQ(table.signal, 0);
  EXPECT_EQ(table.status, 1);
  EXPECT_EQ(lastLine(table.err), "preprocessor load error: read /dev/zero: cannot allocate memory");

  // A source that fits, but not beside the copy the flag stage rewrites it
  // into once a line grows (the first: a.b becomes a .b, so the text leaves
  // the source's own buffer): nothing is written.
  std::string moves = "MOVE a.b\n";
  const std::string line = "MOVE " + repeat("a", 195) + "\n";
  for (int i = 0; i < 90000; ++i) moves += line;
  write("moves.asm", moves);
  write("flags.csv", "flag,blocked,9\n");
  testsupport::Outcome parsed = runWithStdout({"-f", "flags.csv", "moves.asm"},
                                              testsupport::Redirect::Null(), false, capMemory);
  EXPECT_EQ(parsed.signal, 0);
  EXPECT_EQ(parsed.status, 1);
  EXPECT_EQ(lastLine(parsed.err), "error: out of memory");
}

// A source above 1 GiB is read into one buffer of its size: under an
// address space only a little larger, it is read whole and parsed (the
// zeros of a sparse file are no token), where growing the buffer up to the
// size, or copying the bytes no rule matches into the error, cannot fit.
TEST_F(HostileTest, SourceAboveOneGibibyteFitsBesideItself) {
  if (testsupport::kAddressSanitizer) {
    GTEST_SKIP() << testsupport::kAddressSanitizerSkip;
  }
  constexpr std::size_t kSize = (std::size_t{5} << 30) / 4;  // sparse: no disk
  write("big.asm", "");
  const std::string big = path("big.asm");
  ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kSize)), 0) << std::strerror(errno);
  testsupport::Outcome r = runWithStdout({"big.asm"}, testsupport::Redirect::Null(), false, [] {
    const rlimit cap{kSize + (256u << 20), kSize + (256u << 20)};
    return setrlimit(RLIMIT_AS, &cap) == 0;
  });
  fs::remove(big);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lastLine(r.err),
            R"(parse error: file:1:1: invalid input text "\x00\x00\x00\x00\x00\x00\x00\x00)"
            R"(\x00\x00\x00\x00\x00\x00\x00\x00...")");
}

// A pipe that the parent left non-blocking, drained only after a while: the
// tool waits for room instead of failing part-way through its output.
TEST_F(HostileTest, NonBlockingPipeReadLate) {
  constexpr std::size_t kLines = 20000;
  const std::string line = "MOVE " + repeat("a", 200) + "\n";
  std::string source;
  std::string bytecode;
  for (std::size_t i = 0; i < kLines; ++i) source.append(line);
  for (std::size_t i = 0; i < kLines; ++i)
    bytecode.append(std::string("\x00\x06\xc8", 3) + repeat("a", 200));
  write("prog.asm", source);
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  std::string got;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    char buf[65536];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
  });
  testsupport::Outcome r = runWithStdout({"prog.asm"}, testsupport::Redirect::Fd(fds[1]));
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0) << lastLine(r.err);
  EXPECT_EQ(got.size(), bytecode.size());
  EXPECT_TRUE(got == bytecode);
}

// A pipe holds far less than this source, so it arrives in many reads.
TEST_F(HostileTest, LargeSourceThroughAPipe) {
  constexpr std::size_t kLines = 100000;
  std::string source;
  for (std::size_t i = 0; i < kLines; ++i) source.append(i % 2 ? "HALT\r\n" : "HALT # x\n");
  testsupport::Outcome r = run({"/dev/stdin"}, source);
  EXPECT_EQ(r.status, 0) << lastLine(r.err);
  EXPECT_EQ(r.out, halts(kLines));
  EXPECT_TRUE(r.err.ends_with(" parsed total 200000 bytes\n")) << lastLine(r.err);
}

// Lines of a few megabytes, each handled in time and with the instructions
// before a failure on standard output.
TEST_F(HostileTest, SourceLinesOfMegabytes) {
  constexpr std::size_t kLong = 3 << 20;
  struct Case {
    std::string name;
    std::string source;
    int status;
    std::string out;
    std::string lastErr;  // the last line of standard error, without its timestamp
  };
  const Case cases[] = {
      {"symbol", "HALT\nMOVE " + repeat("a", kLong) + "\nHALT\n", 1, halts(1),
       "parse error: string size 3145728 too big"},
      {"menu text", "HALT\nDOWN x 1 " + repeat("b", kLong) + "\nHALT\n", 1, halts(1),
       "parse error: string size 3145728 too big"},
      {"comment", "HALT # " + repeat("c", kLong) + "\nHALT\n", 0, halts(2), "parsed total 4 bytes"},
      {"comment of non-ASCII", "HALT # " + repeat("\xc3\xa9\xff", kLong) + "\nHALT\n", 0, halts(2),
       "parsed total 4 bytes"},
      {"blanks", "HALT" + repeat(" \t", kLong) + "\nHALT\n", 0, halts(2), "parsed total 4 bytes"},
      {"line ends", "HALT" + repeat("\r\n", kLong) + "HALT\n", 0, halts(2), "parsed total 4 bytes"},
      {"bad byte after a long symbol", "HALT\nMOVE " + repeat("d", kLong) + "$\n", 1, "",
       "parse error: file:2:3145734: invalid input text \"$\\n\""},
      {"long line without an end", "HALT\nMOVE " + repeat("e", kLong), 1, "",
       "parse error: file:2:3145734: unexpected token \"<EOF>\" (expected <eol>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("prog.asm", c.source);
    testsupport::Outcome r = run({"prog.asm"});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    std::string last = lastLine(r.err);
    // Progress lines start with "YYYY/MM/DD HH:MM:SS ".
    if (c.status == 0 && last.size() > 20) last.erase(0, 20);
    EXPECT_EQ(last, c.lastErr);
  }
}

// A record of ten megabytes comes in through the 4096-byte read buffer in
// thousands of pieces; gathering them must stay linear.
TEST_F(HostileTest, FlagRecordsOfTenMegabytes) {
  constexpr std::size_t kHuge = 10 << 20;
  const std::string name = repeat("n", kHuge);
  // A quoted description with line ends and doubled quotes all through it.
  write("flags.csv", "name,value,description\nflag,blocked,9,\"" +
                         repeat("say \"\"no\"\",\r\n", kHuge) + "\"\nflag," + name + ",10\n");
  write("prog.asm", "CATCH a blocked 1\nCROAK " + name + " 0\n");
  testsupport::Outcome r = run({"-f", "flags.csv", "prog.asm"});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0) << lastLine(r.err);
  EXPECT_EQ(r.out, std::string("\x00\x01\x01"
                               "a\x01\x09\x01"          // CATCH a 9 1
                               "\x00\x02\x01\x0a\x00",  // CROAK 10 0
                               12));
  EXPECT_TRUE(r.err.ends_with(" parsed total 12 bytes\n")) << lastLine(r.err);
}

// Faults far into a line of megabytes: the column counts every byte before.
TEST_F(HostileTest, FlagTableLinesOfMegabytes) {
  constexpr std::size_t kLong = 3 << 20;
  struct Case {
    std::string name;
    std::string table;
    std::string lastErr;
  };
  const Case cases[] = {
      {"value of many digits", "flag,blocked," + repeat("9", kLong) + "\n",
       "preprocessor load error: Flag translation value must be numeric"},
      {"quote deep in a field", "flag," + repeat("a", kLong) + "\"x,9\n",
       "preprocessor load error: parse error on line 1, column 3145734: bare \" in "
       "non-quoted-field"},
      {"quoted field open to the end", "flag,\"" + repeat("b\n", kLong),
       "preprocessor load error: record on line 1; parse error on line 1572864, column 3: "
       "extraneous or missing \" in quoted-field"},
  };
  write("prog.asm", "HALT\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("flags.csv", c.table);
    testsupport::Outcome r = run({"-f", "flags.csv", "prog.asm"});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lastLine(r.err), c.lastErr);
  }
}

}  // namespace
