// Whole-file reading: exact bytes from regular files of any size and from a
// pipe, which reports no size, and the texts of the failures.
#include "support/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"

namespace {

// Checks that support::ReadFile returns a file's bytes unchanged and names the path when it fails.
// The fixture gives each test its own temporary directory, where write puts a file and returns its
// path; SetUp stops a test whose directory could not be made.
class ReadFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(tmp_.path().empty()) << errno; }
  std::string write(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(testsupport::WriteBytes(tmp_ / name, bytes));
    return tmp_ / name;
  }

  testsupport::TempDir tmp_{"readfile"};
};

// Bytes that a text-minded reader would lose: NUL, CR, bytes above 127.
std::string sample(std::size_t size) {
  std::string s(size, '\0');
  // 7 and 256 share no factor, so each full run of 256 bytes holds every byte value once.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 % 256);
  return s;
}

TEST_F(ReadFileTest, RegularFilesWhole) {
  for (std::size_t size : {0u, 1u, 4096u, 65536u, 65537u, 300001u}) {
    SCOPED_TRACE(size);
    std::string bytes = sample(size);
    support::Result<std::string> text = support::ReadFile(write("f", bytes));
    ASSERT_TRUE(text) << text.error().Message();
    EXPECT_EQ(*text, bytes);
  }
}

TEST_F(ReadFileTest, PipeToItsEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string bytes = sample(300001);
  // 300001 bytes are more than a pipe holds by default, so writing needs its own thread: here it
  // would block before ReadFile began.
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fds[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // The reader sees the end only once the write end is closed; without this ReadFile would keep
    // waiting.
    close(fds[1]);
  });
  support::Result<std::string> text = support::ReadFile("/dev/fd/" + std::to_string(fds[0]));
  writer.join();
  close(fds[0]);
  ASSERT_TRUE(text) << text.error().Message();
  EXPECT_EQ(text->size(), bytes.size());
  EXPECT_TRUE(*text == bytes);
}

TEST_F(ReadFileTest, FailuresNameThePath) {
  struct Case {
    std::string path;
    std::string error;
  };
  // The directory opens but fails at the read. The last path holds a NUL, so path and message are
  // given lengths, 3 and 26, to carry past it.
  const Case cases[] = {
      {tmp_ / "missing.asm", "open " + (tmp_ / "missing.asm") + ": no such file or directory"},
      {tmp_.path().string(), "read " + tmp_.path().string() + ": is a directory"},
      {std::string("a\0b", 3), std::string("open a\0b: invalid argument", 26)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    support::Result<std::string> text = support::ReadFile(c.path);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().Message(), c.error);
  }
}

}  // namespace
