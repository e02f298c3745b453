// The domain logger: thresholds, the record format, the rendering of values
// and context pairs, the caller's position, and the order of records and
// progress lines on standard error.
#include "logging/logging.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "logging/vanilla.h"
#include "support/progress.h"
#include "support/streams.h"
#include "support/writer.h"

namespace {

using logging::Vanilla;

// Points LogWriter at a recorder and sets LogLevel for one test.
class LoggingTest : public ::testing::Test {
 protected:
  // Saves both globals but replaces the writer alone. The level keeps its old value until madeAt
  // or the test body sets it, and TearDown puts it back.
  void SetUp() override {
    savedWriter_ = logging::LogWriter;
    savedLevel_ = logging::LogLevel;
    logging::LogWriter = &log;
  }
  // Runs after a failed assertion too, so one test's level does not reach the next. The writer
  // must be put back here, because LogWriter would otherwise go on pointing at the log member of a
  // fixture that is about to be destroyed.
  void TearDown() override {
    logging::LogWriter = savedWriter_;
    logging::LogLevel = savedLevel_;
  }
  // The level must be set before NewVanilla, which copies it into the logger as its threshold. The
  // global keeps the new value afterwards, yet two calls in one test give two loggers with
  // thresholds of their own. The domain given here is the "test:" that the expected records carry.
  static Vanilla madeAt(int level) {
    logging::LogLevel = level;
    return logging::WithDomain(logging::NewVanilla(), "test");
  }

  // Collects what goes to LogWriter. Tests that loop over cases clear its data before each call,
  // so that a check sees the record of its own case.
  support::StringWriter log;

 private:
  support::Writer* savedWriter_ = nullptr;
  int savedLevel_ = 0;
};

// A context backed by a map. An absent key gives nullopt instead of an empty value, which lets the
// logger leave the pair out altogether.
class mapContext : public logging::Context {
 public:
  explicit mapContext(std::map<std::string, logging::Value> values) : values_(std::move(values)) {}
  std::optional<logging::Value> Lookup(std::string_view key) const override {
    // The map is ordered by std::string keys with the default comparison, so the view has to be
    // copied into a string for the search.
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, logging::Value> values_;
};

// Replaces the line number of each record by N, for tables whose calls sit on
// lines of their own.
std::string maskLines(std::string text) {
  std::size_t at = 0;
  while ((at = text.find("logging_test.cc:", at)) != std::string::npos) {
    // Steps over the 16 characters of "logging_test.cc:" to the first digit. The next search
    // starts from here, so a masked record is not matched twice: "logging_test.cc:52 loud" becomes
    // "logging_test.cc:N loud" and the loop moves on to the following record.
    at += 16;
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    text.replace(at, end - at, "N");
  }
  return text;
}

TEST(Levels, LettersAndNames) {
  struct Case {
    int level;
    std::string_view letter;
  };
  // The last two cases lie just outside the range of levels, on either side, and give the same
  // empty text as LVL_NONE.
  const Case cases[] = {{logging::LVL_NONE, ""},
                        {logging::LVL_ERROR, "E"},
                        {logging::LVL_WARN, "W"},
                        {logging::LVL_INFO, "I"},
                        {logging::LVL_DEBUG, "D"},
                        {logging::LVL_TRACE, "T"},
                        {-1, ""},
                        {6, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(logging::AsString(c.level), c.letter);
  }
}

TEST_F(LoggingTest, WritesUpToTheThreshold) {
  // Both loops run one step past LVL_TRACE. A level without a letter is still written when the
  // threshold reaches it, so the decision rests on comparing numbers and not on whether the level
  // has a name.
  for (int threshold = logging::LVL_NONE; threshold <= logging::LVL_TRACE + 1; ++threshold) {
    Vanilla logger = madeAt(threshold);
    for (int level = logging::LVL_NONE - 1; level <= logging::LVL_TRACE + 1; ++level) {
      SCOPED_TRACE(testing::Message() << "threshold " << threshold << " level " << level);
      log.data.clear();
      logger.Printf(level, "m");
      // LVL_NONE and below are never written, so threshold 0 stays silent.
      bool written = level > logging::LVL_NONE && level <= threshold;
      EXPECT_EQ(!log.data.empty(), written) << log.data;
    }
  }
}

// Each logger is tried after the global has moved the opposite way: raising it to LVL_TRACE does
// not wake the quiet one even for an error, and lowering it to LVL_NONE does not silence the loud
// one.
TEST_F(LoggingTest, ThresholdIsCopiedWhenMade) {
  Vanilla loud = madeAt(logging::LVL_DEBUG);
  Vanilla quiet = madeAt(logging::LVL_NONE);
  logging::LogLevel = logging::LVL_TRACE;
  quiet.Errorf("quiet");
  logging::LogLevel = logging::LVL_NONE;
  loud.Debugf("loud");
  EXPECT_EQ(maskLines(log.data), "[D] test:logging_test.cc:N loud\t\n");
}

TEST_F(LoggingTest, RecordFormat) {
  const std::uint8_t bytes[] = {0x01, 0xab};
  const std::uint8_t raw[] = {'r', 'a', 'w'};
  struct Case {
    std::string_view label;
    std::function<void(support::Writer&, const Vanilla&)> call;
    std::string_view record;
  };
  // A message that is not empty is followed by a tab even when no pairs come after it, while an
  // empty message drops the tab, so its pairs start right after the space.
  const Case cases[] = {
      {"message, no values", [](auto& w, auto& l) { l.Writef(w, logging::LVL_INFO, "hello"); },
       "[I] test:logging_test.cc:N hello\t\n"},
      {"empty message, no values", [](auto& w, auto& l) { l.Writef(w, logging::LVL_INFO, ""); },
       "[I] test:logging_test.cc:N \n"},
      {"empty message with values",
       [](auto& w, auto& l) {
         l.Writef(w, logging::LVL_INFO, "", {"a", 1});
       },
       "[I] test:logging_test.cc:N a=1\n"},
      {"pairs",
       [](auto& w, auto& l) {
         // The list is read as alternating keys and values, so these four texts make two pairs.
         l.Writef(w, logging::LVL_WARN, "added flag translation", {"from", "blocked", "to", "9"});
       },
       "[W] test:logging_test.cc:N added flag translation\tfrom=blocked, to=9\n"},
      {"lone last key",
       [](auto& w, auto& l) {
         l.Writef(w, logging::LVL_WARN, "m", {"a", 1, "b"});
       },
       "[W] test:logging_test.cc:N m\ta=1, b=??\n"},
      {"numbers",
       [](auto& w, auto& l) {
         // The two extremes need separate signed and unsigned handling: the largest unsigned
         // value, read as a signed 64-bit number, would print as -1.
         l.Writef(w, logging::LVL_ERROR, "m",
                  {"min", std::numeric_limits<std::int64_t>::min(), "max",
                   std::numeric_limits<std::uint64_t>::max(), "zero", 0, "neg", -7});
       },
       "[E] test:logging_test.cc:N m\tmin=-9223372036854775808, max=18446744073709551615, "
       "zero=0, neg=-7\n"},
      {"byte list as hex",
       [&](auto& w, auto& l) {
         // Each byte gives two hex digits, so 0x01 keeps its leading zero and the two bytes read
         // "01ab".
         l.Writef(w, logging::LVL_TRACE, "m", {"key", logging::Value::Bytes(bytes)});
       },
       "[T] test:logging_test.cc:N m\tkey=01ab\n"},
      {"byte-list key as its bytes",
       [&](auto& w, auto& l) {
         l.Writef(w, logging::LVL_TRACE, "m", {logging::Value::Bytes(raw), "v"});
       },
       "[T] test:logging_test.cc:N m\traw=v\n"},
      {"number as key",
       [](auto& w, auto& l) {
         l.Writef(w, logging::LVL_TRACE, "m", {3, 4});
       },
       "[T] test:logging_test.cc:N m\t3=4\n"},
  };
  // The highest threshold, so that each level used in the table gets through and a mismatch can
  // come from the format alone.
  Vanilla logger = madeAt(logging::LVL_TRACE);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    support::StringWriter out;
    c.call(out, logger);
    EXPECT_EQ(maskLines(out.data), c.record);
    // The record must reach the writer in a single call. Built from several writes, it could be
    // split by other output to the same stream.
    EXPECT_EQ(out.writes, 1u);
  }
  EXPECT_EQ(log.data, "") << "Writef must not use LogWriter";
}

TEST_F(LoggingTest, NamesTheCallersFileAndLine) {
  logging::LogLevel = logging::LVL_DEBUG;
  Vanilla logger = logging::NewVanilla();
  const logging::Logger& asInterface = logger;
  // The call to Debugf must stay on the very next line, or the expected number is wrong. The
  // position has to be that of this call even though it goes through a reference to the interface.
  int line = __LINE__ + 1;
  asInterface.Debugf("here", {"k", "v"});
  EXPECT_EQ(log.data, "[D] main:logging_test.cc:" + std::to_string(line) + " here\tk=v\n");
}

// Each named operation writes at its own level: silent below it, one record
// with its letter from it on; the Ctx forms add the context's pairs and the
// Write forms go to the writer given, never to LogWriter.
TEST_F(LoggingTest, EachOperationWritesAtItsLevel) {
  mapContext ctx({{"user", logging::Value("ann")}});
  support::StringWriter other;
  struct Case {
    std::string_view label;
    int level;
    bool withContext;
    bool toOther;
    std::function<void(const logging::Logger&)> call;
  };
  const Case cases[] = {
      {"Errorf", logging::LVL_ERROR, false, false, [&](auto& l) { l.Errorf("m"); }},
      {"ErrorCtxf", logging::LVL_ERROR, true, false, [&](auto& l) { l.ErrorCtxf(ctx, "m"); }},
      {"Warnf", logging::LVL_WARN, false, false, [&](auto& l) { l.Warnf("m"); }},
      {"WarnCtxf", logging::LVL_WARN, true, false, [&](auto& l) { l.WarnCtxf(ctx, "m"); }},
      {"Infof", logging::LVL_INFO, false, false, [&](auto& l) { l.Infof("m"); }},
      {"InfoCtxf", logging::LVL_INFO, true, false, [&](auto& l) { l.InfoCtxf(ctx, "m"); }},
      {"Debugf", logging::LVL_DEBUG, false, false, [&](auto& l) { l.Debugf("m"); }},
      {"DebugCtxf", logging::LVL_DEBUG, true, false, [&](auto& l) { l.DebugCtxf(ctx, "m"); }},
      {"Tracef", logging::LVL_TRACE, false, false, [&](auto& l) { l.Tracef("m"); }},
      {"TraceCtxf", logging::LVL_TRACE, true, false, [&](auto& l) { l.TraceCtxf(ctx, "m"); }},
      {"Printf", logging::LVL_WARN, false, false,
       [&](auto& l) { l.Printf(logging::LVL_WARN, "m"); }},
      {"PrintCtxf", logging::LVL_INFO, true, false,
       [&](auto& l) { l.PrintCtxf(ctx, logging::LVL_INFO, "m"); }},
      {"Writef", logging::LVL_DEBUG, false, true,
       [&](auto& l) { l.Writef(other, logging::LVL_DEBUG, "m"); }},
      {"WriteCtxf", logging::LVL_ERROR, true, true,
       [&](auto& l) { l.WriteCtxf(ctx, other, logging::LVL_ERROR, "m"); }},
  };
  for (const auto& c : cases) {
    for (int threshold = logging::LVL_NONE; threshold <= logging::LVL_TRACE; ++threshold) {
      SCOPED_TRACE(testing::Message() << c.label << " at threshold " << threshold);
      // The context key is set on the logger for all cases, so the forms without a context also
      // show that a key alone adds no pair.
      const Vanilla logger = logging::WithContextKey(madeAt(threshold), "user");
      log.data.clear();
      other.data.clear();
      c.call(logger);
      const std::string& written = c.toOther ? other.data : log.data;
      // The writer that the operation does not use must stay empty, at thresholds where the record
      // is written as well as where it is held back.
      EXPECT_EQ((c.toOther ? log : other).data, "");
      if (c.level > threshold) {
        EXPECT_EQ(written, "");
        continue;
      }
      const std::string letter(logging::AsString(c.level));
      EXPECT_EQ(maskLines(written), "[" + letter + "] test:logging_test.cc:N m\t" +
                                        (c.withContext ? "x-user=ann" : "") + "\n");
    }
  }
}

// The threshold that loggers copy starts at LVL_NONE, so the tool writes no
// records. Other tests set it, so it is read in a fresh run of this binary.
TEST(LogLevel, StartsSilentInAFreshProcess) {
  // The threadsafe style starts the binary again for the child. The fast style only forks, so the
  // child would inherit whatever level the tests before it had left.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The result travels as the exit code, and _Exit ends the child at once without running exit
  // handlers or static destructors.
  EXPECT_EXIT(std::_Exit(logging::LogLevel == logging::LVL_NONE ? 0 : 1),
              testing::ExitedWithCode(0), "");
}

TEST_F(LoggingTest, ContextPairs) {
  struct Case {
    std::string_view label;
    std::vector<std::string_view> keys;
    std::function<void(const Vanilla&, const logging::Context&)> call;
    std::string_view args;
  };
  // The values cover what a lookup can return: two texts that are printed, and the number 7 under
  // "id", which is found but left out because it is not a text.
  mapContext ctx({{"user", logging::Value("ann")},
                  {"id", logging::Value(7)},
                  {"session", logging::Value("s1")}});
  const Case cases[] = {
      {"after the caller's pairs, in key order",
       {"session", "user"},
       [](auto& l, auto& c) {
         l.InfoCtxf(c, "m", {"a", 1});
       },
       "a=1, x-session=s1, x-user=ann"},
      {"only texts, absent keys add nothing",
       {"id", "missing", "user"},
       [](auto& l, auto& c) { l.InfoCtxf(c, "m"); },
       "x-user=ann"},
      {"a lone caller key stays lone",
       {"user"},
       [](auto& l, auto& c) {
         l.InfoCtxf(c, "m", {"a", 1, "b"});
       },
       "a=1, b=??, x-user=ann"},
      {"no keys, no context pairs",
       {},
       [](auto& l, auto& c) {
         l.InfoCtxf(c, "m", {"a", 1});
       },
       "a=1"},
      {"keys without a context call",
       {"user"},
       [](auto& l, auto&) {
         l.Infof("m", {"a", 1});
       },
       "a=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Vanilla logger = madeAt(logging::LVL_INFO);
    // WithContextKey returns a new logger, so its result is assigned back and the keys add up over
    // the loop.
    for (std::string_view key : c.keys) logger = logging::WithContextKey(logger, key);
    log.data.clear();
    c.call(logger, ctx);
    EXPECT_EQ(maskLines(log.data), "[I] test:logging_test.cc:N m\t" + std::string(c.args) + "\n");
  }
}

// The first logger writes after the second was made from it, and still under "main".
TEST_F(LoggingTest, WithDomainCopies) {
  logging::LogLevel = logging::LVL_INFO;
  Vanilla fresh = logging::NewVanilla();
  Vanilla vm = logging::WithDomain(fresh, "vm");
  fresh.Infof("a");
  vm.Infof("b");
  EXPECT_EQ(maskLines(log.data),
            "[I] main:logging_test.cc:N a\t\n"
            "[I] vm:logging_test.cc:N b\t\n");
}

std::int64_t fixedClock() { return 0; }

// A record written through the run's standard error, where asm points
// LogWriter, must follow the progress lines made before it, so that the
// stream keeps the call order.
TEST(RunWriter, RecordsFollowPendingProgressLines) {
  // The global is raised just while the logger copies it. This test has no fixture, so it saves
  // and restores both globals itself.
  int savedLevel = logging::LogLevel;
  logging::LogLevel = logging::LVL_INFO;
  Vanilla logger = logging::NewVanilla();
  logging::LogLevel = savedLevel;
  ::setenv("TZ", "UTC", 1);
  support::StringWriter out, err;
  support::Writer* savedWriter = logging::LogWriter;
  {
    // The block ends the streams before err is checked, by which time the last progress line, with
    // no record after it, has to have come out too.
    support::Streams streams(out, err, fixedClock);
    logging::LogWriter = &streams.Err();
    streams.Log().Line("before");
    logger.Infof("record");
    streams.Log().Line("after");
  }
  logging::LogWriter = savedWriter;
  EXPECT_EQ(maskLines(err.data),
            "1970/01/01 00:00:00 before\n"
            "[I] main:logging_test.cc:N record\t\n"
            "1970/01/01 00:00:00 after\n");
  // Two progress lines and one record, each in a write of its own.
  EXPECT_EQ(err.writes, 3u);
}

}  // namespace
