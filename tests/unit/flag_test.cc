// The flag translation table: the comma-separated reading of its file (or
// of the same records in memory), the flag record rules and their errors,
// lookups, the debug record of each translation, and that the file is closed
// whatever happens.
#include "asm/flag/flag.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "asm/flag/csv.h"
#include "logging/logging.h"
#include "support/writer.h"
#include "tests/support/files.h"

namespace {

// The asm package's logger copies the threshold on first use, so debug
// records are switched on before any test runs; they go to this recorder.
support::StringWriter debugLog;

// Registered at namespace scope, so SetUp runs once, before the first test of the program;
// GoogleTest takes ownership of the object, so the bare new needs no delete. LogWriter holds a
// plain pointer to debugLog, which therefore has to stay at namespace scope and outlive the tests.
class debugOn : public ::testing::Environment {
 public:
  void SetUp() override {
    logging::LogLevel = logging::LVL_DEBUG;
    logging::LogWriter = &debugLog;
  }
};
::testing::Environment* const debugEnvironment = ::testing::AddGlobalTestEnvironment(new debugOn);

using Flags = std::map<std::string, std::string>;

// The descriptors this process has open now.
std::size_t openDescriptors() {
  // With the error code given, neither the constructor nor increment throws; an error ends the
  // walk with the count so far. The iterator's own descriptor on /proc/self/fd is counted too, in
  // each call alike, so only the difference between two counts means something.
  std::error_code ec;
  std::size_t n = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
       it.increment(ec)) {
    ++n;
  }
  return n;
}

// GoogleTest builds a new fixture for each test, so files written by one test are not in the
// directory of another.
class FlagTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp skips the test body, so no path is built from an empty directory
  // name.
  void SetUp() override { ASSERT_FALSE(tmp_.path().empty()); }

  // EXPECT and not ASSERT, because ASSERT can only return from a void function. Loops over cases
  // reuse the default name and count on the new text replacing the old; a test that needs two
  // files passes its own names.
  std::string write(const std::string& text, const std::string& name = "flags.csv") {
    EXPECT_TRUE(testsupport::WriteBytes(tmp_ / name, text));
    return tmp_ / name;
  }
  std::string dir() const { return tmp_.path().string(); }

  // Copies the entries into a sorted map, so comparisons don't depend on the table's order.
  // emplace keeps the first of two equal names: if the table still listed a replaced record, its
  // old value would show up here.
  static Flags flagsOf(const assembler::FlagParser& table) {
    Flags flags;
    for (auto [name, value] : table.flag) flags.emplace(name, value);
    return flags;
  }

 private:
  testsupport::TempDir tmp_{"flag_test"};
};

// The two endings of a parse error. With kBare the column is that of the stray quote: in
// flag,bl"ocked it is 8. With kQuote it is that of the quote closed too early, or, for a field
// still open at the end of the file, one past the last character.
const std::string kBare = "bare \" in non-quoted-field";
const std::string kQuote = "extraneous or missing \" in quoted-field";

TEST_F(FlagTest, LoadsRecords) {
  // The count takes in records that are not flags but not empty lines, so a heading and two flags
  // give 3. On an error records is not looked at, and flags holds what was stored before the bad
  // record.
  struct Case {
    std::string label;
    std::string text;
    std::int64_t records;  // when error is empty
    std::string error;
    Flags flags;  // the table afterwards, also after an error
  };
  const Case cases[] = {
      {"empty file", "", 0, "", {}},
      {"empty lines only", "\n\n\r\n\n", 0, "", {}},
      {"heading counted",
       "name,value,description\nflag,a,8\nflag,b,9\n",
       3,
       "",
       {{"a", "8"}, {"b", "9"}}},
      {"value text kept as written",
       "flag,zero,08\nflag,plus,+9\nflag,max,9223372036854775807",
       3,
       "",
       {{"zero", "08"}, {"plus", "+9"}, {"max", "9223372036854775807"}}},
      {"later record replaces", "flag,a,9\nflag,a,12\n", 2, "", {{"a", "12"}}},
      {"not flag records", "FLAG,a,9\nflag ,b,9\n flag,c,9\n#flag,d,9\nflags,e,9\n", 5, "", {}},
      {"empty name", "flag,,9\n", 1, "", {{"", "9"}}},
      {"quoted fields",
       "flag,\"blocked\",9\nflag,\"a \"\"b\"\", c\",10\nflag,q,\"11\"\n",
       3,
       "",
       {{"blocked", "9"}, {"a \"b\", c", "10"}, {"q", "11"}}},
      {"line ends inside quotes",
       "flag,\"a\r\nb\nc\",9\nflag,d,10\n",
       2,
       "",
       {{"a\nb\nc", "9"}, {"d", "10"}}},
      {"fields after a multi-line field", "flag,\"a\nb\",10,\"d\ne\"\n", 1, "", {{"a\nb", "10"}}},
      {"doubled quote, then a line end", "flag,\"x\"\"y\nz\",9\n", 1, "", {{"x\"y\nz", "9"}}},
      {"byte-order mark is part of the field",
       "\xEF\xBB\xBF"
       "flag,a,9\nflag,b,9\n",
       2,
       "",
       {{"b", "9"}}},
      {"CRLF lines",
       "heading\r\n\r\nflag,a,9\r\nflag,b,10,d\r\n",
       3,
       "",
       {{"a", "9"}, {"b", "10"}}},
      {"CR before end of file", "flag,a,9\r", 1, "", {{"a", "9"}}},
      {"CR alone on the last line", "flag,a,9\n\r", 1, "", {{"a", "9"}}},
      {"CR not before LF is data", "flag,a\rb,9\nx,\"c\"\r\n", 2, "", {{"a\rb", "9"}}},
      {"quoted field closed at end of file", "flag,\"a\",\"9\"", 1, "", {{"a", "9"}}},

      {"blanks are kept", "flag, blocked, 9\n", 0, "Flag translation value must be numeric", {}},
      {"empty value", "flag,a,\n", 0, "Flag translation value must be numeric", {}},
      {"too many digits",
       "flag,a,9223372036854775808\n",
       0,
       "Flag translation value must be numeric",
       {}},
      {"base prefix", "flag,a,0x10\n", 0, "Flag translation value must be numeric", {}},
      {"below the user flags",
       "flag,a,9\nflag,b,7\nflag,c,10\n",
       0,
       "Minimum flag value is FLAG_USERSTART (8)",
       {{"a", "9"}}},
      {"negative", "flag,a,-9\n", 0, "Minimum flag value is FLAG_USERSTART (8)", {}},
      {"too few fields", "flag,blocked\n", 0, "Not enough fields for flag setting in line 0", {}},
      {"too few fields after blank lines",
       "\n\r\n\nflag,blocked\n",
       0,
       "Not enough fields for flag setting in line 0",
       {}},
      {"too few fields after a record",
       "heading\nflag,blocked\n",
       0,
       "Not enough fields for flag setting in line 1",
       {}},
      {"a multi-line record counts once",
       "\"a\nb\",c\nflag,blocked\n",
       0,
       "Not enough fields for flag setting in line 1",
       {}},

      {"bare quote", "flag,bl\"ocked,9\n", 0, "parse error on line 1, column 8: " + kBare, {}},
      {"bare quote in a long field",
       "flag,abcdefghijkl\"m,9\n",
       0,
       "parse error on line 1, column 18: " + kBare,
       {}},
      {"bare quote on a later line",
       "flag,a,9\n\nx,y\"\n",
       0,
       "parse error on line 3, column 4: " + kBare,
       {{"a", "9"}}},
      {"bare quote after a blank",
       "flag, \"a\",9\n",
       0,
       "parse error on line 1, column 7: " + kBare,
       {}},
      {"text after the closing quote",
       "flag,\"bl\"ocked,9\n",
       0,
       "parse error on line 1, column 9: " + kQuote,
       {}},
      {"blank after the closing quote",
       "flag,\"a\" ,9\n",
       0,
       "parse error on line 1, column 8: " + kQuote,
       {}},
      {"quote open at end of file",
       "flag,\"blocked,9\n",
       0,
       "parse error on line 1, column 17: " + kQuote,
       {}},
      {"quote open at end of file, no line feed",
       "x\n\"abc",
       0,
       "parse error on line 2, column 5: " + kQuote,
       {}},
      {"doubled quote ending the file, still open",
       "flag,x,1,\"d\"\"",
       0,
       "parse error on line 1, column 14: " + kQuote,
       {}},
      {"bad quote in a multi-line field",
       "x\nflag,\"a\nb\"c,9\n",
       0,
       "record on line 2; parse error on line 3, column 2: " + kQuote,
       {}},
      {"bare quote in a multi-line record",
       "flag,\"a\r\nb\",c\"d\n",
       0,
       "record on line 1; parse error on line 2, column 5: " + kBare,
       {}},
      {"multi-line field open at end of file",
       "flag,\"a\n\nb\r\n",
       0,
       "record on line 1; parse error on line 3, column 3: " + kQuote,
       {}},
  };
  for (const auto& c : cases) {
    // A failed ASSERT leaves the whole test, not just this case, so the label is what tells where
    // it stopped.
    SCOPED_TRACE(c.label);
    const std::string path = write(c.text);
    // Taken after write has returned, so that only descriptors left by the loads can change the
    // count.
    const std::size_t open = openDescriptors();
    // The file, and the same records held in memory (the playground's table).
    for (bool inMemory : {false, true}) {
      SCOPED_TRACE(inMemory ? "in memory" : "from the file");
      // A new table for each way of loading, since a load adds to what the table already holds.
      assembler::FlagParser table = assembler::NewFlagParser();
      support::Result<std::int64_t> records =
          inMemory ? table.LoadText(path, c.text) : table.Load(path);
      // The file is closed on every way out, the errors' included.
      EXPECT_EQ(openDescriptors(), open);
      if (c.error.empty()) {
        ASSERT_TRUE(records) << records.error().Message();
        EXPECT_EQ(*records, c.records);
      } else {
        ASSERT_FALSE(records) << *records;
        EXPECT_EQ(records.error().Message(), c.error);
        // A quote fault as data says what its words say.
        if (records.error().Kind() == support::ErrorKind::FlagSyntax) {
          // Only the ending is compared, because the message puts the line and column before the
          // words. CsvFaultOf is asked only about errors of the FlagSyntax kind.
          EXPECT_TRUE(
              c.error.ends_with(assembler::CsvFaultText(assembler::CsvFaultOf(records.error()))));
        }
      }
      // Checked after failures as well: with 9, 7 and 10 as values, the load stops at 7 and the
      // table keeps only the first.
      EXPECT_EQ(flagsOf(table), c.flags);
    }
  }
}

// Where a checker places a field: only behind plain fields, as the reader
// cuts them.
TEST(PlainFieldStart, FindsAFieldBehindPlainOnes) {
  struct Case {
    std::string_view text;
    std::size_t field;
    std::optional<std::size_t> at;
  };
  // Offsets are bytes from 0: in flag,blocked,9 the first comma is at 4 and the second at 12, so
  // field 2 starts at 13. A quoted field before the one sought, a line end before it, or too few
  // fields gives no offset.
  const Case cases[] = {
      {"flag,blocked,9\n", 0, 0},
      {"flag,blocked,9\n", 2, 13},
      {"flag,\"a,b\",9\n", 2, std::nullopt},
      {"flag\nblocked,9", 1, std::nullopt},
      {"flag,blocked", 2, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(assembler::PlainFieldStart(c.text, c.field), c.at);
  }
}

TEST_F(FlagTest, HighestValueAndDescriptions) {
  assembler::FlagParser table = assembler::NewFlagParser();
  EXPECT_EQ(table.hi, 0u);
  ASSERT_TRUE(
      table.Load(write("flag,blocked,9,user is blocked,extra\n"
                       "flag,big,4294967299,low bits count\n"
                       "flag,blocked,12\n"
                       "flag,retry,10,first\n"
                       "flag,again,10,second\n")));
  // Highest of the values as stored in 32 bits: 9, 3, 12, 10 and 10. The 3 comes from 4294967299,
  // which is 2^32 + 3.
  EXPECT_EQ(table.hi, 12u);
  // Descriptions hang on the value, not the name. So 9 keeps its text after blocked has moved to
  // 12, which has none, and the second text for 10 replaces the first. Fields after the
  // description are left out.
  const std::map<std::uint32_t, std::string> want = {
      {3, "low bits count"}, {9, "user is blocked"}, {10, "second"}};
  std::map<std::uint32_t, std::string> seen;
  for (auto [value, text] : table.flagDescription) seen.emplace(value, text);
  EXPECT_EQ(seen, want);
  // The value's text keeps its full digits, though its number was cut to 32 bits for the
  // description.
  EXPECT_EQ(*table.GetAsString("big"), "4294967299");

  // A second load adds to the table.
  ASSERT_TRUE(table.Load(write("flag,late,4294967295\n", "more.csv")));
  // The largest 32-bit value, so hi must be held and compared as unsigned.
  EXPECT_EQ(table.hi, 4294967295u);
  EXPECT_EQ(*table.GetAsString("blocked"), "12");
  EXPECT_EQ(*table.GetAsString("late"), "4294967295");
}

// A second load adds to the table, replacing names it has already; its
// index grows around the entries of the first.
TEST_F(FlagTest, LoadsAddUp) {
  std::string first, second;
  Flags want;
  // Names f0 to f29 with the values 8 to 37.
  for (int i = 0; i < 30; ++i) {
    first += "flag,f" + std::to_string(i) + "," + std::to_string(8 + i) + "\n";
    want["f" + std::to_string(i)] = std::to_string(8 + i);
  }
  // Names f20 to f199 with the values 1020 to 1199. The ten names f20 to f29 overlap the first
  // file, so f25 goes from 33 to 1025, and the table ends with 30 + 180 - 10 = 200 names.
  for (int i = 20; i < 200; ++i) {
    second += "flag,f" + std::to_string(i) + "," + std::to_string(1000 + i) + ",d\n";
    want["f" + std::to_string(i)] = std::to_string(1000 + i);
  }
  assembler::FlagParser table = assembler::NewFlagParser();
  ASSERT_TRUE(table.Load(write(first, "first.csv")));
  ASSERT_TRUE(table.Load(write(second, "second.csv")));
  EXPECT_EQ(flagsOf(table), want);
  EXPECT_EQ(table.flag.size(), 200u);
  // flagsOf above only walks the entries; looking up each name also tests that the index still
  // finds old, replaced and new ones.
  for (const auto& [name, value] : want) {
    SCOPED_TRACE(name);
    support::Result<std::string_view> got = table.GetAsString(name);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, value);
  }
  EXPECT_EQ(table.hi, 1199u);
}

TEST_F(FlagTest, GetAsString) {
  assembler::FlagParser table = assembler::NewFlagParser();
  ASSERT_TRUE(table.Load(write("flag,blocked,09\nflag,,10\n")));
  struct Case {
    std::string_view name, value, error;
  };
  // Names match byte for byte: case and a trailing blank make another name, and the empty name is
  // a key like the others. The value comes back as written, with its leading zero.
  const Case cases[] = {
      {"blocked", "09", ""},
      {"", "10", ""},
      {"Blocked", "", "no flag registered under key: Blocked"},
      {"blocked ", "", "no flag registered under key: blocked "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::Result<std::string_view> value = table.GetAsString(c.name);
    if (c.error.empty()) {
      ASSERT_TRUE(value) << value.error().Message();
      EXPECT_EQ(*value, c.value);
    } else {
      ASSERT_FALSE(value);
      EXPECT_EQ(value.error().Message(), c.error);
    }
  }
  // Failed lookups must not add entries.
  EXPECT_EQ(table.flag.size(), 2u);
}

TEST_F(FlagTest, FileErrors) {
  std::string missing = dir() + "/missing.csv";
  struct Case {
    std::string path, error;
  };
  // The two paths fail at different steps. The missing file has no descriptor to give back; the
  // directory can be opened and fails only on reading, so it shows that the descriptor is closed
  // after a read error.
  const Case cases[] = {
      {missing, "open " + missing + ": no such file or directory"},
      {dir(), "read " + dir() + ": is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    assembler::FlagParser table = assembler::NewFlagParser();
    const std::size_t open = openDescriptors();
    support::Result<std::int64_t> records = table.Load(c.path);
    // Compared before the ASSERT below, so a leaked descriptor is reported even if the load
    // unexpectedly succeeds.
    EXPECT_EQ(openDescriptors(), open);
    ASSERT_FALSE(records);
    EXPECT_EQ(records.error().Message(), c.error);
  }
}

// Lines and records that run past the 4096-byte read buffer.
TEST_F(FlagTest, LongRecordsAcrossTheBuffer) {
  const std::string longName(10000, 'n');
  // One quoted field of 2000 six-byte lines and two quotes, 12002 bytes, so it spans several
  // buffers. Inside quotes CR LF is read as LF, hence the five-byte lines of expectLines.
  std::string manyLines = "\"";
  for (int i = 0; i < 2000; ++i) manyLines += "line\r\n";
  manyLines += "\"";
  std::string expectLines;
  for (int i = 0; i < 2000; ++i) expectLines += "line\n";
  // A CR LF split by the buffer's end, and a line feed just past it.
  std::string splitCrlf = std::string(4095, '#') + "\r\nflag,s,9\r\n";
  // Index 4095 is the last byte of the first buffer. The check makes sure that the CR is really
  // there, as the case would otherwise pass without testing the split.
  ASSERT_EQ(splitCrlf[4095], '\r');
  // Here the line feed itself is the buffer's last byte, so the flag record starts with the next
  // read.
  std::string boundaryLf = std::string(4095, '#') + "\nflag,b,10";
  // An empty CR LF line whose CR ends the buffer: still no record.
  std::string emptyCrlf = std::string(4094, '#') + "\n\r\nflag,e,9\n";
  // The CR at 4095 ends the first buffer and its LF starts the next one, so the reader can't tell
  // that the line is empty until it has refilled.
  ASSERT_EQ(emptyCrlf[4095], '\r');

  struct Case {
    std::string label, text;
    std::int64_t records;
    Flags flags;
  };
  // A run of # is a record of one field, counted but not stored, which is why the last three cases
  // give 2 records and one flag.
  const Case cases[] = {
      {"long name", "flag," + longName + ",9\n", 1, {{longName, "9"}}},
      {"long name at end of file", "x\nflag," + longName + ",9", 2, {{longName, "9"}}},
      {"long quoted field", "flag," + manyLines + ",10\n", 1, {{expectLines, "10"}}},
      {"CR LF across a refill", splitCrlf, 2, {{"s", "9"}}},
      {"line feed at the buffer's end", boundaryLf, 2, {{"b", "10"}}},
      {"empty CR LF line across a refill", emptyCrlf, 2, {{"e", "9"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = write(c.text);
    for (bool inMemory : {false, true}) {
      SCOPED_TRACE(inMemory ? "in memory" : "from the file");
      assembler::FlagParser table = assembler::NewFlagParser();
      support::Result<std::int64_t> records =
          inMemory ? table.LoadText(path, c.text) : table.Load(path);
      ASSERT_TRUE(records) << records.error().Message();
      EXPECT_EQ(*records, c.records);
      EXPECT_EQ(flagsOf(table), c.flags);
    }
  }

  // Positions keep counting across refills.
  assembler::FlagParser table = assembler::NewFlagParser();
  support::Result<std::int64_t> records = table.Load(write("flag," + manyLines + "x,9\n"));
  ASSERT_FALSE(records);
  EXPECT_EQ(records.error().Message(),
            "record on line 1; parse error on line 2001, column 1: " + kQuote);
}

TEST_F(FlagTest, DebugRecordOfEachTranslation) {
  assembler::FlagParser table = assembler::NewFlagParser();
  // The recorder is shared by the tests of this program, so what earlier ones logged has to go
  // first.
  debugLog.data.clear();
  debugLog.writes = 0;
  ASSERT_TRUE(table.Load(write("flag,a,9\nFLAG,x,9\nflag,b,10,user is blocked,extra\n")));
  std::string seen = debugLog.data;
  // The line numbers are those of the calls in flag.cc.
  for (std::size_t at = 0; (at = seen.find("flag.cc:", at)) != std::string::npos;) {
    // Steps over the 8 characters of "flag.cc:" and puts N for the digits up to the next blank, so
    // edits to flag.cc don't break the test. The next search starts behind the match, which lets
    // the loop end.
    at += 8;
    std::size_t end = seen.find(' ', at);
    seen.replace(at, end - at, "N");
  }
  // The FLAG record leaves no trace, a flag without a description has no description key, and the
  // field after the description is not logged.
  EXPECT_EQ(seen,
            "[D] asm:flag.cc:N added flag translation\tfrom=a, to=9\n"
            "[D] asm:flag.cc:N added flag translation\tfrom=b, to=10, "
            "description=user is blocked\n");
  // One write for each debug record, not one for each piece of it.
  EXPECT_EQ(debugLog.writes, 2u);
}

// A file of many records; a hang or a quadratic load is caught by the
// test's timeout, the speed is measured in bench/.
TEST_F(FlagTest, LargeFileLoadsWhole) {
  std::string text = "name,value,description\n";
  for (int i = 0; i < 100000; ++i) {
    text += "flag,flag_" + std::to_string(i) + "," + std::to_string(8 + i) + ",description " +
            std::to_string(i) + "\n";
  }
  std::string path = write(text);
  assembler::FlagParser table = assembler::NewFlagParser();
  // Without a writer the debug records are dropped before they are built,
  // as at the tool's threshold.
  logging::LogWriter = nullptr;
  support::Result<std::int64_t> records = table.Load(path);
  // Put back before the first ASSERT: a failure there leaves the test, and later tests would then
  // run without the recorder.
  logging::LogWriter = &debugLog;
  ASSERT_TRUE(records) << records.error().Message();
  // The heading makes it one more than the flags. Values run from 8 to 99999 + 8 = 100007, which
  // is also hi.
  EXPECT_EQ(*records, 100001);
  EXPECT_EQ(table.flag.size(), 100000u);
  EXPECT_EQ(table.hi, 100007u);
  support::Result<std::string_view> last = table.GetAsString("flag_99999");
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, "100007");
}

}  // namespace

// The notes a tool asks for: the file line each record began on (empty
// lines and a quoted line end counted as lines), what was ignored, and the
// line of the record that stopped the load.
TEST_F(FlagTest, LoadNotesNameFileLines) {
  assembler::FlagParser table = assembler::NewFlagParser();
  assembler::LoadNotes notes;
  ASSERT_TRUE(table.Load(
      write("name,value\n\nflag,a,8\nFLAG,b,9\nflag,\"c\nd\",10\nflag;e;11\nflag,a,12\n"), &notes));
  std::vector<std::tuple<std::string, int, std::string>> flags;
  for (const assembler::LoadNotes::Flag& f : notes.Flags)
    flags.emplace_back(f.Name, f.Line, f.Value);
  EXPECT_EQ(flags, (std::vector<std::tuple<std::string, int, std::string>>{
                       {"a", 3, "8"}, {"c\nd", 5, "10"}, {"a", 8, "12"}}));
  std::vector<std::pair<int, std::string>> ignored;
  for (const assembler::LoadNotes::Record& r : notes.Ignored) ignored.emplace_back(r.Line, r.First);
  EXPECT_EQ(ignored,
            (std::vector<std::pair<int, std::string>>{{1, "name"}, {4, "FLAG"}, {7, "flag;e;11"}}));
  // File lines start at 1, so 0 can stand for a load that did not fail.
  EXPECT_EQ(notes.FailedLine, 0);

  for (std::string_view bad :
       {"\nname\n\nflag,x\n", "x\n\n\nflag,x,7\n", "a\nb\n\nflag,x\"y,9\n"}) {
    SCOPED_TRACE(bad);
    assembler::LoadNotes failed;
    assembler::FlagParser other = assembler::NewFlagParser();
    EXPECT_FALSE(other.Load(write(std::string(bad)), &failed));
    EXPECT_EQ(failed.FailedLine, 4);
  }
}
