// The fixes the checker attaches to its diagnostics, over a table of the
// mistakes authors make: each fix, applied, takes its diagnostic away and
// brings no other, and the one plainly meant is marked preferred.
#include "check/fixes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check/check.h"

namespace {

struct mistake {
  std::string source;
  std::string table;  // empty: checked without one
  std::string fixed;  // the source (or, for a fix in the table, the table) the preferred fix gives
};

std::vector<check::Diagnostic> checked(const std::string& source, const std::string& table) {
  check::Checker checker;
  if (!table.empty()) checker.UseTable("flags.csv", table);
  check::Collect rows;
  return checker.Check(source, rows);
}

std::vector<std::string> messages(const std::vector<check::Diagnostic>& found) {
  std::vector<std::string> out;
  for (const check::Diagnostic& d : found) out.push_back(d.Message);
  std::sort(out.begin(), out.end());
  return out;
}

std::string applied(std::string text, const check::Fix& f) {
  return text.replace(f.Offset, f.Length, f.Text);
}

const std::vector<mistake> kMistakes = {
    {"MOEV main\nHALT\n", "", "MOVE main\nHALT\n"},
    {"move main\nHALT\n", "", "MOVE main\nHALT\n"},
    {"Move main\nHALT\n", "", "MOVE main\nHALT\n"},
    {"mvoe main\nHALT\n", "", "MOVE main\nHALT\n"},
    {"LOADgreeting 32\n", "", "LOAD greeting 32\n"},
    {"DOWNN a 1 to_a\nHALT\n", "", "DOWN a 1 to_a\nHALT\n"},
    {"UP 0 my books\nHALT\n", "", "UP 0 my_books\nHALT\n"},
    {"UP 0 \"go  back\"\nHALT\n", "", "UP 0 go_back\nHALT\n"},
    {"\xef\xbb\xbfHALT\n", "", "HALT\n"},
    {"HALT", "", "HALT\n"},
    {"LOAD greeting 032\n", "", "LOAD greeting 32\n"},
    {"LOAD greeting 09\n", "", "LOAD greeting 9\n"},
    {"LOAD greeting 0x20\n", "", "LOAD greeting 32\n"},
    {"LOAD greeting 0X20\n", "", "LOAD greeting 32\n"},
    {"UP 0 back\nUP 0 quit\nHALT\n", "", "UP 0 back\nUP 1 quit\nHALT\n"},
    {"UP 0 back\nUP 1 more\nUP 0 quit\nHALT\n", "", "UP 0 back\nUP 1 more\nUP 2 quit\nHALT\n"},
    {"CATCH locked blockd 1\n", "flag,blocked,9\n", "CATCH locked blocked 1\n"},
    // Near a name of the table, and near none: the record added, after a
    // last line without its line end, with the least value from 8 not taken.
    {"CATCH locked lockd 1\n", "flag,blocked,9\n", "CATCH locked blocked 1\n"},
    {"CATCH locked frozen 1\n", "flag,blocked,9\nflag,retry,8",
     "flag,blocked,9\nflag,retry,8\nflag,frozen,10\n"},
};

TEST(Fixes, EachFixRemovesItsDiagnosticAndAddsNone) {
  for (const mistake& m : kMistakes) {
    SCOPED_TRACE(m.source);
    const std::vector<check::Diagnostic> before = checked(m.source, m.table);
    ASSERT_EQ(messages(before).size(), 1u) << testing::PrintToString(messages(before));
    const check::Diagnostic& d = before[0];
    ASSERT_FALSE(d.Fixes.empty()) << d.Message;
    bool sawPreferred = false;
    for (const check::Fix& f : d.Fixes) {
      SCOPED_TRACE(f.Title);
      const bool inTable = f.File == check::In::Table;
      const std::string source = inTable ? m.source : applied(m.source, f);
      const std::string table = inTable ? applied(m.table, f) : m.table;
      EXPECT_EQ(messages(checked(source, table)), std::vector<std::string>{});
      if (f.Preferred && !sawPreferred) {
        sawPreferred = true;
        EXPECT_EQ(inTable ? table : source, m.fixed);
      }
    }
    if (!sawPreferred) {
      EXPECT_EQ(applied(m.table, d.Fixes[0]), m.fixed);
    }
  }
}

TEST(Fixes, TheBuildersTexts) {
  EXPECT_EQ(check::WithoutLeadingZeros("010"), "10");
  EXPECT_EQ(check::WithoutLeadingZeros("000"), "0");
  EXPECT_EQ(check::DecimalOfHex("xff"), "255");
  EXPECT_EQ(check::DecimalOfHex("xffffffff"), "4294967295");
  EXPECT_EQ(check::DecimalOfHex("x100000000"), std::nullopt);
  EXPECT_EQ(check::DecimalOfHex("xg"), std::nullopt);
  EXPECT_EQ(check::Joined(" my  long\tbooks "), "my_long_books");
  const std::vector<std::string> taken = {"1", "2", "back", "back2"};
  EXPECT_EQ(check::NextFreeChoice("1", taken), "3");
  EXPECT_EQ(check::NextFreeChoice("back", taken), "back3");
}

}  // namespace
