// The flag preprocessor: which operands are translated and how lines are
// rewritten, every error with its position and which one wins, the progress
// lines of translations, and loading the table.
#include "asm/pre/processor.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "asm/pre/syntax.h"
#include "support/progress.h"
#include "support/writer.h"
#include "tests/support/files.h"
#include "tests/support/stamps.h"

namespace {

std::int64_t fixedClock() { return 0; }

// A directory for the tables of this test binary, gone when it ends.
const testsupport::TempDir& tables() {
  static const testsupport::TempDir dir("processor-test");
  return dir;
}

std::string writeFile(std::string_view name, std::string_view text) {
  EXPECT_TRUE(testsupport::WriteBytes(tables() / name, text));
  return tables() / name;
}

// 12 and the 20-digit name show that a number is never looked up while a
// number too large for 64 bits is. The long name and value make places and
// lengths that take more than a byte to keep.
const std::string kLongName = "flag_" + std::string(150, 'n');
const std::string kLongValue = std::string(140, '0') + "15";
const std::string kShortLongValue = std::string(20, '0') + "16";
const std::string kTable = std::string(
                               "name,value,description\n"
                               "flag,blocked,9,user is blocked\n"
                               "flag,retry,10\n"
                               "flag,9lives,11\n"
                               "flag,plus,+9\n"
                               "flag,12,13\n"
                               "flag,99999999999999999999,14\n") +
                           "flag," + kLongName + "," + kLongValue + "\n" + "flag,s," +
                           kShortLongValue + "\n";

class ProcessorTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    support::Result<assembler::pre::processor> made =
        assembler::pre::processor::newProcessor(writeFile("processor_test_flags.csv", kTable));
    ASSERT_TRUE(made) << made.error().Message();
    processor_.emplace(std::move(*made));
  }
  static void TearDownTestSuite() { processor_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(processor_.has_value());
    setenv("TZ", "UTC", 1);
    tzset();
  }

  // The progress messages written since the last call, one per line,
  // without their timestamps.
  std::string progress() {
    log_.Flush();
    std::string messages = testsupport::DropStamps(progress_.data);
    progress_.data.clear();
    return messages;
  }

  static std::optional<assembler::pre::processor> processor_;
  support::StringWriter progress_;
  support::ProgressLog log_{progress_, fixedClock};
};

std::optional<assembler::pre::processor> ProcessorTest::processor_;

TEST_F(ProcessorTest, RewritesFlagOperandsOfCatchAndCroak) {
  struct Case {
    std::string source, rewritten, progress;
  };
  const std::string farAway(20000, 'a');
  const Case cases[] = {
      {"MOVE start\n"
       "CATCH locked blocked 1   # leave when blocked\n"
       "\n"
       "CROAK retry 0\n"
       "CATCH other 12 0\n"
       "HALT\n",
       "MOVE start\nCATCH locked 9 1\nCROAK 10 0\nCATCH other 12 0\nHALT\n",
       "translated flag blocked to 9\ntranslated flag retry to 10\n"},
      {"", "", ""},
      {" \t ", "", ""},
      {"HALT\n# end", "HALT\n", ""},
      // Only CATCH's second and CROAK's first operand are flags.
      {"CATCH blocked retry blocked\n", "CATCH blocked 10 blocked\n",
       "translated flag retry to 10\n"},
      {"CROAK blocked retry\n", "CROAK 9 retry\n", "translated flag blocked to 9\n"},
      {"MOVE blocked retry\nINCMP blocked 1 retry\n", "MOVE blocked retry\nINCMP blocked 1 retry\n",
       ""},
      {"CROAK blocked 0 extra\n", "CROAK 9 0\n", "translated flag blocked to 9\n"},
      {"CATCH\nCROAK   # none\n", "CATCH\nCROAK\n", ""},
      // Digits are not looked up, even where a record has them as its name;
      // more digits than 64 bits hold can only be a name.
      {"CATCH a 12 0\nCROAK 0009 1\n", "CATCH a 12 0\nCROAK 0009 1\n", ""},
      {"CROAK 99999999999999999999 0\n", "CROAK 14 0\n",
       "translated flag 99999999999999999999 to 14\n"},
      {"CATCH a 9lives 1\n", "CATCH a 11 1\n", "translated flag 9lives to 11\n"},
      // The value text goes out exactly as the table holds it.
      {"CROAK plus 1\n", "CROAK +9 1\n", "translated flag plus to +9\n"},
      {"HALT\rMOVE a\r\n\r\nCATCH x blocked 1\r\n", "HALT\nMOVE a\nCATCH x 9 1\n",
       "translated flag blocked to 9\n"},
      {"\tMOVE\ta\t1\tb \t\n", "MOVE a 1 b\n", ""},
      {"HALT#x\nLOAD a 1#x\n", "HALT\nLOAD a 1\n", ""},
      // Words split where the tokens do, but a digit-led word stays whole.
      {"MOVE foo.bar\nMOVE **\nMOVE 1abc\n", "MOVE foo .bar\nMOVE * *\nMOVE 1abc\n", ""},
      // Long names and values, far into the source, logged as written.
      {"MOVE " + farAway + "\nCROAK " + kLongName + " 1\nCATCH x retry 0\nCATCH y " + kLongName +
           " 1\n",
       "MOVE " + farAway + "\nCROAK " + kLongValue + " 1\nCATCH x 10 0\nCATCH y " + kLongValue +
           " 1\n",
       "translated flag " + kLongName + " to " + kLongValue +
           "\ntranslated flag retry to 10\ntranslated flag " + kLongName + " to " + kLongValue +
           "\n"},
      // A value longer than its name, which cannot stay in the source's room.
      {"MOVE a   # x\nCROAK s 1\nCROAK retry 1\n",
       "MOVE a\nCROAK " + kShortLongValue + " 1\nCROAK 10 1\n",
       "translated flag s to " + kShortLongValue + "\ntranslated flag retry to 10\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 60));
    support::Result<std::string> rewritten = processor_->run(c.source, &log_);
    ASSERT_TRUE(rewritten) << rewritten.error().Message();
    EXPECT_EQ(*rewritten, c.rewritten);
    EXPECT_EQ(progress(), c.progress);
    // Without a log the same text, and no line.
    support::Result<std::string> quiet = processor_->run(c.source);
    ASSERT_TRUE(quiet) << quiet.error().Message();
    EXPECT_EQ(*quiet, c.rewritten);
    EXPECT_EQ(progress(), "");
    // In the source's own buffer, the same.
    support::Result<std::string> inPlace = processor_->runInPlace(c.source, &log_);
    ASSERT_TRUE(inPlace) << inPlace.error().Message();
    EXPECT_EQ(*inPlace, c.rewritten);
    EXPECT_EQ(progress(), c.progress);
  }
}

TEST_F(ProcessorTest, ReportsTheOneErrorThatWins) {
  struct Case {
    std::string_view source, error, progress;
  };
  const Case cases[] = {
      {"MOVE a-b\n", "preprocessor:1:7: invalid input text \"-b\\n\"", ""},
      // A tokenising error anywhere wins, then the first bad line; both
      // come before any lookup, so an unknown name earlier goes unreported.
      {"HALT\nbad\n$", "preprocessor:3:1: invalid input text \"$\"", ""},
      {"CATCH x blocked 1\nCROAK nosuch 0\nload\n", "preprocessor:3:1: unexpected token \"load\"",
       ""},
      {"CATCH x blocked 1\nCROAK nosuch 0\nHALT\nCROAK retry 0\n",
       "no flag registered under key: nosuch", "translated flag blocked to 9\n"},
      {"CROAK 88888888888888888888 0\n", "no flag registered under key: 88888888888888888888", ""},
      {"CATCH foo Blocked 1\n", "preprocessor:1:11: unexpected token \"B\" (expected <eol>)", ""},
      {"MOVE a 1 2 b c\n", "preprocessor:1:12: unexpected token \"b\" (expected <eol>)", ""},
      {"LOAD1\n", "preprocessor:1:5: unexpected token \"1\" (expected <eol>)", ""},
      {"MOUT \"x\" 0\n", "preprocessor:1:6: unexpected token \"\\\"\" (expected <eol>)", ""},
      {"HALT", "preprocessor:1:5: unexpected token \"<EOF>\" (expected <eol>)", ""},
      {"\nHALT\n", "preprocessor:1:1: unexpected token \"\\n\"", ""},
      {"HALT\n  \nHALT\n", "preprocessor:2:3: unexpected token \"\\n\"", ""},
      {"HALT\n# end\n", "preprocessor:2:6: unexpected token \"\\n\"", ""},
      // A CATCH or CROAK line without the operand after its flag is refused
      // at its mnemonic when the rewriting gets there.
      {"  CATCH x\n", "preprocessor:1:3: CATCH needs a flag and a value after its symbol", ""},
      {"HALT # \xc3\xa9\n\nCATCH x blocked\n",
       "preprocessor:3:1: CATCH needs a value after its flag", ""},
      {"CATCH x blocked 1\r\tCROAK retry\n",
       "preprocessor:1:20: CROAK needs a value after its flag", "translated flag blocked to 9\n"},
      // A syntax error later still wins over both, and no translation is told.
      {"CATCH x blocked 1\nCATCH x\nHALT\nload\n", "preprocessor:4:1: unexpected token \"load\"",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    support::Result<std::string> rewritten = processor_->run(c.source, &log_);
    ASSERT_FALSE(rewritten) << *rewritten;
    EXPECT_EQ(rewritten.error().Message(), c.error);
    EXPECT_EQ(progress(), c.progress);
    support::Result<std::string> inPlace = processor_->runInPlace(std::string(c.source), &log_);
    ASSERT_FALSE(inPlace) << *inPlace;
    EXPECT_EQ(inPlace.error().Message(), c.error);
    EXPECT_EQ(progress(), c.progress);
  }
}

// Lines and columns go on counting across the lines before an error, in
// the source as read: CR LF, a comment with a two-byte character, an empty
// line, a tab.
TEST_F(ProcessorTest, PlacesAnErrorAfterEarlierLines) {
  struct Case {
    std::string_view source, error;
  };
  const Case cases[] = {
      {"MOVE a\r\nHALT # \xc3\xa9\n\n\tMOVE a 1 2 b c\n",
       "preprocessor:4:13: unexpected token \"b\" (expected <eol>)"},
      {"MOVE a\r\nHALT # x\n\tMOVE a-b\n", "preprocessor:3:8: invalid input text \"-b\\n\""},
      {"MOVE a\r\nHALT\n\n  CROAK blocked\n",
       "preprocessor:4:3: CROAK needs a value after its flag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    support::Result<std::string> rewritten = processor_->run(c.source);
    ASSERT_FALSE(rewritten) << *rewritten;
    EXPECT_EQ(rewritten.error().Message(), c.error);
  }
}

TEST_F(ProcessorTest, AcceptsAtMost999999Instructions) {
  std::string source;
  for (int i = 0; i < 999999; ++i) source.append("HALT\n");
  support::Result<std::string> rewritten = processor_->run(source);
  ASSERT_TRUE(rewritten) << rewritten.error().Message();
  EXPECT_EQ(*rewritten, source);
  source.append("HALT\n");
  rewritten = processor_->run(source);
  ASSERT_FALSE(rewritten);
  EXPECT_EQ(rewritten.error().Message(),
            "preprocessor:1000001:1: too many iterations of Instruction* (> 1000000)");
}

TEST(NewProcessor, ReturnsTheErrorOfLoadingTheTable) {
  const std::string missing = tables() / "missing.csv";
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {missing, "open " + missing + ": no such file or directory"},
      {writeFile("processor_test_broken.csv", "flag,blocked,9\nflag,low,7\n"),
       "Minimum flag value is FLAG_USERSTART (8)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    support::Result<assembler::pre::processor> made =
        assembler::pre::processor::newProcessor(c.path);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().Message(), c.error);
  }
}

}  // namespace
