// Result/Status plumbing, the system error text, the decimal builder, JSON
// strings, the progress log's line format and buffering, and the order of
// the two streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "support/json.h"
#include "support/progress.h"
#include "support/result.h"
#include "support/streams.h"
#include "support/text.h"
#include "support/writer.h"

namespace {

support::Status failsWhen(bool fail) {
  if (fail) return support::Error("boom");
  return support::Status::Ok();
}

support::Status forwards(bool fail) {
  SUPPORT_RETURN_IF_ERROR(failsWhen(fail));
  return support::Status::Ok();
}

TEST(Result, CarriesValueOrFirstError) {
  support::Result<int> good = 7;
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 7);
  support::Result<int> bad = support::Error("no");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "no");
  EXPECT_TRUE(forwards(false).ok());
  support::Status st = forwards(true);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(), "boom");
}

TEST(Text, DecimalAndSystemErrors) {
  struct Case {
    std::uint64_t value;
    std::string_view text;
  };
  const Case cases[] = {{0, "0"},
                        {7, "7"},
                        {10, "10"},
                        {99, "99"},
                        {100, "100"},
                        {1000001, "1000001"},
                        {4294967295u, "4294967295"},
                        {18446744073709551615u, "18446744073709551615"}};
  for (const auto& c : cases) {
    EXPECT_EQ(support::UintText(c.value), c.text);
    EXPECT_EQ(std::string_view(support::Decimal(c.value)), c.text);
  }
  EXPECT_EQ(support::SystemError("open", "missing.asm", ENOENT).Message(),
            "open missing.asm: no such file or directory");
}

// The listings' hex: bytes in pairs with one blank between, appended after
// what the text holds; offsets with at least four digits.
TEST(Text, HexBytesAndOffsets) {
  std::string out = "at ";
  support::AppendHexOffset(out, 0x12);
  out.push_back(' ');
  support::AppendHexOffset(out, 0x1c2a5);
  out.push_back(' ');
  support::AppendHexOffset(out, 0);
  out.append(": ");
  support::AppendHexBytes(out, "");
  support::AppendHexBytes(out, std::string_view("\x00\x06\xff\x0a", 4));
  EXPECT_EQ(out, "at 0x0012 0x1c2a5 0x0000: 00 06 ff 0a");
}

// Every length through the word-sized copies and past them, with the bytes
// around the copy left alone.
TEST(Text, CopyBytesCopiesExactlyThePiece) {
  const std::string source = "abcdefghijklmnopqrstuvwxyz";
  for (std::size_t n = 0; n <= 20; ++n) {
    SCOPED_TRACE(n);
    std::string to(24, '.');
    char* end = support::CopyBytes(to.data() + 1, std::string_view(source).substr(0, n));
    EXPECT_EQ(end, to.data() + 1 + n);
    EXPECT_EQ(to, "." + source.substr(0, n) + std::string(23 - n, '.'));
  }
  EXPECT_EQ(support::CopyBytes(nullptr, std::string_view()), nullptr);
}

std::int64_t fixedClock() { return 86400 + 3600 + 61; }

TEST(Json, EscapesEveryByteAReaderNeeds) {
  struct Case {
    std::string_view text, json;
  };
  const Case cases[] = {
      {"plain.asm", "\"plain.asm\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\t\n\r\b\f", "\"\\t\\n\\r\\b\\f\""},
      {std::string_view("\x01\x1f\x7f\0", 4), "\"\\u0001\\u001f\x7f\\u0000\""},
      {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},  // valid UTF-8 stays
      {"\xff\xc3(", "\"\\ufffd\\ufffd(\""},                          // invalid bytes, one each
      {"\xe2\x82", "\"\\ufffd\\ufffd\""},                            // a cut sequence
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},                 // a surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string out;
    support::AppendJsonString(out, c.text);
    EXPECT_EQ(out, c.json);
  }
}

TEST(ProgressLog, FormatsLocalTimeAndWritesOnFlushOnly) {
  setenv("TZ", "UTC", 1);
  tzset();
  support::StringWriter out;
  {
    support::ProgressLog log(out, fixedClock);
    log.Line("preprocessor done");
    log.Line("parsed total ", support::Decimal(16));
    const std::string arg = "[Arg] Sym: foo";
    log.Line("wrote ", support::Decimal(0), " bytes for ", arg, std::string_view());
    EXPECT_EQ(out.writes, 0u);
    log.Flush();
    log.Flush();  // nothing left: no empty write
    EXPECT_EQ(out.writes, 1u);
    EXPECT_EQ(out.data,
              "1970/01/02 01:01:01 preprocessor done\n"
              "1970/01/02 01:01:01 parsed total 16\n"
              "1970/01/02 01:01:01 wrote 0 bytes for [Arg] Sym: foo\n");
    log.Line("last");
  }
  // A log that goes writes what it still holds.
  EXPECT_EQ(out.writes, 2u);
  EXPECT_TRUE(out.data.ends_with("01:01:01 last\n"));
}

// Both streams into one transcript, one entry per write call.
class Transcript {
 public:
  class Side : public support::Writer {
   public:
    Side(std::vector<std::string>& writes, std::string_view tag) : writes_(writes), tag_(tag) {}
    support::Result<std::size_t> Write(std::string_view bytes) override {
      writes_.push_back(support::Concat(tag_, bytes));
      return bytes.size();
    }

   private:
    std::vector<std::string>& writes_;
    std::string_view tag_;
  };
  std::vector<std::string> writes;
  Side out{writes, "out: "}, err{writes, "err: "};
};

// The pending progress lines go out, in one write, ahead of each write to
// either stream and when the streams are done with; nothing pending, no
// write.
TEST(Streams, ProgressLinesGoOutAheadOfEachWrite) {
  setenv("TZ", "UTC", 1);
  tzset();
  Transcript t;
  {
    support::Streams streams(t.out, t.err, fixedClock);
    support::ProgressLog& log = streams.Log();
    log.Line("one");
    log.Line("two");
    ASSERT_TRUE(streams.Out().Write("A"));
    ASSERT_TRUE(streams.Out().Write("B"));
    log.Line("three");
    ASSERT_TRUE(streams.Err().Write("message\n"));
    log.Line("four");
  }
  const std::vector<std::string> want = {
      "err: 1970/01/02 01:01:01 one\n1970/01/02 01:01:01 two\n",
      "out: A",
      "out: B",
      "err: 1970/01/02 01:01:01 three\n",
      "err: message\n",
      "err: 1970/01/02 01:01:01 four\n",
  };
  EXPECT_EQ(t.writes, want);
}

// A failed write is reported as the stream's own, after the lines went out.
TEST(Streams, AFailedWriteIsTheCallersError) {
  class failing : public support::Writer {
   public:
    support::Result<std::size_t> Write(std::string_view) override {
      return support::Error("write /dev/stdout: broken pipe");
    }
  } out;
  support::StringWriter err;
  support::Streams streams(out, err);
  streams.Log().Line("pending");
  support::Result<std::size_t> wrote = streams.Out().Write("A");
  ASSERT_FALSE(wrote);
  EXPECT_EQ(wrote.error().Message(), "write /dev/stdout: broken pipe");
  EXPECT_EQ(err.writes, 1u);
}

// A pipe that another process left non-blocking fills up long before a large
// write is done; the writer must wait for the reader, not fail part-way.
TEST(FdWriter, WaitsOnAFullNonBlockingPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
  const std::string bytes(1 << 20, 'x');
  std::string got;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
  });
  support::FdWriter out(fds[1], "/dev/stdout");
  support::Result<std::size_t> n = out.Write(bytes);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  ASSERT_TRUE(n) << n.error().Message();
  EXPECT_EQ(*n, bytes.size());
  EXPECT_EQ(got, bytes);
}

}  // namespace
