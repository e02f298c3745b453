// The tool's two streams on one channel, as a terminal or `2>&1` has them:
// the progress lines of an instruction reach standard error, in one write,
// before the instruction's bytes reach standard output, so that an ordinary
// instruction costs one write to each stream. A socket of sequenced packets
// keeps every write apart; a pipe shows the bytes as a reader gets them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "spawn.h"

namespace {

namespace fs = std::filesystem;

// Every "YYYY/MM/DD HH:MM:SS " becomes "T ": progress lines carry the time,
// and on a pipe they need not start after a line feed.
std::string maskStamps(std::string_view text) {
  constexpr std::string_view form = "dddd/dd/dd dd:dd:dd ";
  auto stampAt = [&](std::size_t at) {
    if (text.size() - at < form.size()) return false;
    for (std::size_t i = 0; i < form.size(); ++i) {
      const char c = text[at + i];
      if (form[i] == 'd' ? c < '0' || c > '9' : c != form[i]) return false;
    }
    return true;
  };
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (stampAt(at)) {
      out.append("T ");
      at += form.size();
    } else {
      out.push_back(text[at++]);
    }
  }
  return out;
}

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

class StreamsTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/asm-streams-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs asm on `source` with standard output and standard error both on
  // `channel`'s writing end; `read` drains the other end until the tool has
  // closed it. Returns the exit status.
  template <typename Read>
  int run(const std::string& source, const int channel[2], Read&& read) {
    { std::ofstream(dir_ / "prog.asm", std::ios::binary) << source; }
    std::string binary = ASM_BINARY;
    std::string name = "asm", file = "prog.asm";
    char* argv[] = {name.data(), file.data(), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open("/dev/null", O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0 || dup2(channel[1], 1) < 0 || dup2(channel[1], 2) < 0 ||
          chdir(dir_.c_str()) != 0) {
        _exit(126);
      }
      close(channel[0]);
      close(channel[1]);
      alarm(e2e::kTimeoutSeconds);
      execv(binary.c_str(), argv);
      _exit(127);
    }
    close(channel[1]);
    if (pid < 0) {
      close(channel[0]);
      ADD_FAILURE() << "fork: " << std::strerror(errno);
      return -1;
    }
    read(channel[0]);
    close(channel[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
};

struct Case {
  std::string source;
  std::vector<std::string> writes;  // stamps masked
  int status;
};

std::vector<Case> cases() {
  const std::string block = bytes({0x00, 0x0a, 0x06, 't', 'o',  '_', 's',  'u',  'b', 0x01, '1',  //
                                   0x00, 0x0a, 0x04, 'b', 'a',  'c', 'k',  0x01, '0',             //
                                   0x00, 0x07,                                                    //
                                   0x00, 0x08, 0x03, 's', 'u',  'b', 0x01, '1',                   //
                                   0x00, 0x08, 0x01, '_', 0x01, '0'});
  return {
      {"LOAD foo 32\nMOVE bar\nDOWN sub 1 to_sub\nUP 0 back\nHALT\n",
       {"T preprocessor done\n"
        "T parsing line LOAD: [Arg] Sym: foo Size: 32\n"
        "T have size LOAD [Arg] Sym: foo Size: 32 (32)\n",
        bytes({0x00, 0x03, 0x03, 'f', 'o', 'o', 0x01, 0x20}),
        "T wrote 8 bytes for [Arg] Sym: foo Size: 32\n"
        "T parsing line MOVE: [Arg] Sym: bar\n",
        bytes({0x00, 0x06, 0x03, 'b', 'a', 'r'}),
        "T wrote 6 bytes for [Arg] Sym: bar\n"
        "T parsing line DOWN: [Arg] Sym: sub Size: 1 Selector: to_sub\n"
        "T menu processor add DOWN '1' 'to_sub' 'sub'\n"
        "T parsing line UP: [Arg] Size: 0 Selector: back\n"
        "T menu processor add UP '0' 'back' ''\n"
        "T parsing line HALT: [Arg]\n",
        // The block closed by HALT, then HALT itself: nothing was logged
        // between the two writes.
        block, bytes({0x00, 0x07}),
        "T wrote 2 bytes for [Arg]\n"
        "T parsed total " +
            std::to_string(8 + 6 + block.size() + 2) + " bytes\n"},
       0},
      // The error message follows the progress lines logged before it.
      {"LOAD foo 32\nMOVE " + std::string(256, 'x') + "\n",
       {"T preprocessor done\n"
        "T parsing line LOAD: [Arg] Sym: foo Size: 32\n"
        "T have size LOAD [Arg] Sym: foo Size: 32 (32)\n",
        bytes({0x00, 0x03, 0x03, 'f', 'o', 'o', 0x01, 0x20}),
        "T wrote 8 bytes for [Arg] Sym: foo Size: 32\n"
        "T parsing line MOVE: [Arg] Sym: " +
            std::string(256, 'x') + "\n",
        "parse error: string size 256 too big\n"},
       1},
  };
}

TEST_F(StreamsTest, EachWriteComesInOrderAndWhole) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.source.substr(0, 40));
    int channel[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel), 0)
        << std::strerror(errno);
    std::vector<std::string> writes;
    const int status = run(c.source, channel, [&](int fd) {
      std::string packet(1 << 20, '\0');
      for (ssize_t n; (n = recv(fd, packet.data(), packet.size(), 0)) > 0;) {
        writes.push_back(maskStamps(std::string_view(packet.data(), static_cast<std::size_t>(n))));
      }
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(writes, c.writes);
  }
}

TEST_F(StreamsTest, APipeGetsTheSameBytesInTheSameOrder) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.source.substr(0, 40));
    int channel[2];
    ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0) << std::strerror(errno);
    std::string got;
    const int status = run(c.source, channel, [&](int fd) {
      char chunk[65536];
      for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
        got.append(chunk, static_cast<std::size_t>(n));
      }
    });
    std::string want;
    for (const std::string& w : c.writes) want.append(w);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(maskStamps(got), want);
  }
}

}  // namespace
