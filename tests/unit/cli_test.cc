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

#include "support/progress.h"
#include "support/writer.h"

namespace {

// Both streams into one log, each write as one entry: "out: HEX" or "err: TEXT".
struct Transcript {
  std::vector<std::string> writes;
};

class Recorder : public support::Writer {
 public:
  Recorder(Transcript& t, bool isOut) : t_(t), isOut_(isOut) {}
  support::Result<std::size_t> Write(std::string_view bytes) override {
    std::string entry = isOut_ ? "out:" : "err: ";
    for (char c : bytes) {
      if (!isOut_) {
        entry.push_back(c);
        continue;
      }
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(c));
      entry.append(hex);
    }
    t_.writes.push_back(entry);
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
    support::Progress().SetWriter(&err_);
    support::Progress().SetClock(fixedClock);
  }
  void TearDown() override {
    support::Progress().Flush();
    support::Progress().SetWriter(&realStderr_);
  }
  static std::string source(std::string_view text) {
    std::string path = testing::TempDir() + "cli_test.asm";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
  }

  Transcript transcript_;
  Recorder out_{transcript_, true};
  Recorder err_{transcript_, false};
  support::FdWriter realStderr_{2, "/dev/stderr"};
};

TEST_F(CliTest, ProgressLinesComeBeforeTheBytesTheyAnnounce) {
  std::string path = source("LOAD foo 32\nMOVE bar\nHALT\n");
  const std::vector<std::string_view> args = {"asm", path};
  EXPECT_EQ(cli::Run(args, out_, err_), 0);
  unlink(path.c_str());
  const std::vector<std::string> expected = {
      "err: 1970/01/01 00:00:00 preprocessor done\n"
      "1970/01/01 00:00:00 parsing line LOAD: [Arg] Sym: foo Size: 32\n"
      "1970/01/01 00:00:00 have size LOAD [Arg] Sym: foo Size: 32 (32)\n",
      "out: 00 03 03 66 6f 6f 01 20",
      "err: 1970/01/01 00:00:00 wrote 8 bytes for [Arg] Sym: foo Size: 32\n"
      "1970/01/01 00:00:00 parsing line MOVE: [Arg] Sym: bar\n",
      "out: 00 06 03 62 61 72",
      "err: 1970/01/01 00:00:00 wrote 6 bytes for [Arg] Sym: bar\n"
      "1970/01/01 00:00:00 parsing line HALT: [Arg]\n",
      "out: 00 07",
      "err: 1970/01/01 00:00:00 wrote 2 bytes for [Arg]\n"
      "1970/01/01 00:00:00 parsed total 16 bytes\n",
  };
  EXPECT_EQ(transcript_.writes, expected);
}

TEST_F(CliTest, NoArgumentsAtAllIsAQuietFailure) {
  // execve allows an empty argv; there is then not even a program name.
  EXPECT_EQ(cli::Run({}, out_, err_), 1);
  EXPECT_EQ(cli::Run(std::vector<std::string_view>{"asm"}, out_, err_), 1);
  EXPECT_TRUE(transcript_.writes.empty());
}

}  // namespace
