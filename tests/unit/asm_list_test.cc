// asm-list's own pieces: positions and excerpts, the reading of whole
// sources with errors at the places where the reader changes how it reads
// (window edges, the instruction limit, a full batch interrupted by a bad
// line), and the checker's library calls against the tool.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "check/diagnostic.h"
#include "check/display.h"
#include "check/positions.h"
#include "check/report.h"
#include "check/suggest.h"
#include "driver.h"
#include "support/writer.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

// Suggestions: swaps and single slips are near, a short word gets no wild
// guess, and the first of equally near names wins.
TEST(AsmListSuggest, NearestKnownName) {
  const std::vector<std::string_view> known = {"MOVE", "LOAD", "DOWN", "NOOP", "locked", "lock"};
  struct Case {
    std::string_view word;
    std::optional<std::string_view> near;
  };
  const Case cases[] = {
      {"MOEV", "MOVE"},      {"DOWNN", "DOWN"},      {"LAOD", "LOAD"},   {"lockd", "locked"},
      {"FOO", std::nullopt}, {"X", std::nullopt},    {"", std::nullopt}, {"lockedd", "locked"},
      {"MOVEXY", "MOVE"},    {"NOPE", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(check::Nearest(c.word, known), c.near);
  }
  EXPECT_EQ(check::EditDistance("ab", "ba"), 1u);
  EXPECT_EQ(check::EditDistance("kitten", "sitting"), 3u);
}

// -W switches read in order, the last word on a warning winning; -Werror
// reaches only the warnings that no -Wno-error= exempts.
TEST(AsmListWarnings, PolicyFromSwitches) {
  using check::Diagnostic;
  using check::Warning;
  struct Case {
    std::vector<std::string_view> words;
    std::optional<Diagnostic::Level> octal, dropped;  // nothing: dropped
  };
  const auto E = Diagnostic::Level::Error;
  const auto W = Diagnostic::Level::Warning;
  const Case cases[] = {
      {{}, W, W},
      {{"no-leading-zero"}, std::nullopt, W},
      {{"no-leading-zero", "leading-zero"}, W, W},
      {{"error"}, E, E},
      {{"error", "no-error=leading-zero"}, W, E},
      {{"error=leading-zero"}, E, W},
      {{"no-leading-zero", "error=leading-zero"}, E, W},
      {{"error=leading-zero", "no-leading-zero"}, std::nullopt, W},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    check::WarningPolicy policy;
    for (std::string_view w : c.words) ASSERT_TRUE(policy.Set(w));
    Diagnostic octal = Diagnostic::Warn(Warning::LeadingZero, 0, "");
    Diagnostic dropped = Diagnostic::Warn(Warning::DroppedOperand, 0, "");
    EXPECT_EQ(policy.Apply(octal) ? std::optional(octal.Severity) : std::nullopt, c.octal);
    EXPECT_EQ(policy.Apply(dropped) ? std::optional(dropped.Severity) : std::nullopt, c.dropped);
  }
  check::WarningPolicy policy;
  EXPECT_FALSE(policy.Set("leading-zeros"));
  EXPECT_FALSE(policy.Set("error=nothing"));
}

// Colour follows the terminal unless NO_COLOR is set; an explicit choice
// wins over both.
TEST(AsmListColor, TerminalNoColorAndChoice) {
  struct Case {
    std::string_view option;
    bool terminal, noColor, coloured;
  };
  const Case cases[] = {
      {"", true, false, true},
      {"", false, false, false},
      {"", true, true, false},
      {"--color=always", false, true, true},
      {"--color=never", true, false, false},
      {"--color=auto", true, false, true},
  };
  const std::string path = ::testing::TempDir() + "/asm_list_color.asm";
  std::ofstream(path) << "MOVE foo 32\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + (c.terminal ? " terminal" : "") +
                 (c.noColor ? " NO_COLOR" : ""));
    support::StringWriter out, err;
    std::vector<std::string_view> args{"asm-list"};
    if (!c.option.empty()) args.push_back(c.option);
    args.push_back(path);
    EXPECT_EQ(asmlist::Run(args, out, err, {c.terminal, c.noColor}), 0);
    EXPECT_EQ(err.data.find("\x1b[") != std::string::npos, c.coloured) << err.data;
  }
}

TEST(AsmListPositions, CountsAsTheTokeniserDoes) {
  // A carriage return alone moves the column only; a tab and a multi-byte
  // character count one column each.
  const std::string text = "HALT\rMOVE\n\tx\xc3\xa9y\n\n";
  check::Positions where(text);
  struct Case {
    std::size_t offset, line, column;
  };
  const Case cases[] = {{0, 1, 1},  {5, 1, 6},  {9, 1, 10}, {10, 2, 1}, {11, 2, 2},
                        {14, 2, 4}, {15, 2, 5}, {16, 3, 1}, {17, 4, 1}, {99, 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    check::LineColumn at = where.At(c.offset);
    EXPECT_EQ(at.Line, c.line);
    EXPECT_EQ(at.Column, c.column);
  }
}

TEST(AsmListPositions, ExcerptKeepsTabsBlanksControlBytesAndCutsLongLines) {
  const std::string text = "A\tB\x1b[2Jx\nnext";
  EXPECT_EQ(check::Positions(text).Excerpt(7), "A\tB [2Jx\n \t     ^\n");
  // A long line shows 120 bytes on either side of the column, never half
  // of a character, and "..." where it was cut, the caret moving along.
  const std::string lineText = std::string(200, 'a') + "\xc3\xa9" + std::string(300, 'b') + "X";
  const std::string shown = check::Positions(lineText).Excerpt(lineText.size() - 1);
  EXPECT_EQ(shown, "..." + std::string(120, 'b') + "X\n" + std::string(123, ' ') + "^\n");
  // The cut 120 bytes after the column would fall inside é: it goes before.
  EXPECT_EQ(check::Positions(lineText).Excerpt(81),
            std::string(200, 'a') + "...\n" + std::string(81, ' ') + "^\n");
  // Cut on both sides; the caret counts é as one column.
  EXPECT_EQ(check::Positions(lineText).Excerpt(300), "..." + std::string(20, 'a') + "\xc3\xa9" +
                                                         std::string(218, 'b') + "...\n" +
                                                         std::string(3 + 20 + 1 + 98, ' ') + "^\n");
}

// Runs asm-list in-process on sources written to a fresh directory.
class AsmListRun : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(tmp_.path().empty()); }
  std::string write(const std::string& name, const std::string& text) {
    EXPECT_TRUE(testsupport::WriteBytes(tmp_ / name, text));
    return tmp_ / name;
  }
  int run(std::vector<std::string> args) {
    out_ = support::StringWriter();
    err_ = support::StringWriter();
    std::vector<std::string_view> views{"asm-list"};
    for (const std::string& a : args) views.push_back(a);
    return asmlist::Run(views, out_, err_);
  }
  // The "line:column: error: message" heads of the diagnostics.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    std::string_view text = err_.data;
    for (std::size_t at = text.find(": error: "); at != std::string_view::npos;
         at = text.find(": error: ", at + 1)) {
      const std::size_t start = text.rfind('\n', at) + 1;
      const std::size_t end = text.find('\n', at);
      out.emplace_back(text.substr(start, end - start));
    }
    return out;
  }
  std::size_t rows() const {
    std::size_t n = 0;
    for (char c : out_.data) n += c == '\n';
    return n;
  }

  testsupport::TempDir tmp_{"asm-list-unit"};
  support::StringWriter out_, err_;
};

// Bad lines at the start, on both sides of the first window's edge (65,536
// lines), in a run of them and at the very end: each is reported once, at
// its own line, and every other line is listed.
// Under -f, errors found in the rewritten text are shown where the source
// as written has them: runs of blanks and tabs kept, a flag word of another
// length, and CROAK's third word, which the rewritten line leaves out.
TEST_F(AsmListRun, TranslatedLinesKeepTheSourcePositions) {
  const std::string table = write("f.csv", "flag,blocked,9\nflag,retry,10\n");
  const std::string path = write("p.asm",
                                 "HALT\n"
                                 "CATCH   x   blocked    1   extra\n"
                                 "  CROAK\tretry  0   zz  yy\n"
                                 "MOVE a $\n");
  EXPECT_EQ(run({"-f", table, path}), 1);
  EXPECT_EQ(err_.data,
            path +
                ":2:28: error: 'extra' is one operand too many: a line takes a symbol, up "
                "to two numbers, then up to two symbols\n"
                "CATCH   x   blocked    1   extra\n"
                "                           ^\n" +
                path +
                ":3:24: error: 'yy' is one operand too many: a line takes a symbol, up to "
                "two numbers, then up to two symbols\n"
                "  CROAK\tretry  0   zz  yy\n"
                "       \t               ^\n" +
                path +
                ":4:8: error: invalid character '$': outside a comment only letters, "
                "digits, blanks and _ * . ^ < > may stand\n"
                "MOVE a $\n"
                "       ^\n");
}

TEST_F(AsmListRun, ReportsEveryBadLineOfALargeSource) {
  const std::size_t bad[] = {0, 65535, 65536, 65537, 100000, 100001, 100002, 140000};
  std::string text;
  std::size_t next = 0;
  std::vector<std::size_t> starts;  // of the bad lines
  for (std::size_t i = 0; i <= 140000; ++i) {
    if (next < std::size(bad) && bad[next] == i) {
      starts.push_back(text.size());
      text.append(i % 2 ? "load x\n" : "MOVE a-b\n");
      ++next;
    } else {
      text.append("HALT\n");
    }
  }
  const std::string path = write("big.asm", text);
  EXPECT_EQ(run({path}), 1);
  std::vector<std::string> expected;
  for (std::size_t k = 0; k < std::size(bad); ++k) {
    const std::size_t i = bad[k];
    if (i % 2) {
      expected.push_back(path + ":" + std::to_string(i + 1) +
                         ":1: error: mnemonics are written in capitals: 'LOAD'");
      continue;
    }
    expected.push_back(path + ":" + std::to_string(i + 1) +
                       ":7: error: invalid character '-' in '-b': outside a comment only "
                       "letters, digits, blanks and _ * . ^ < > may stand");
  }
  EXPECT_EQ(errors(), expected);
  EXPECT_EQ(rows(), 140001 - std::size(bad));
}

// asm reads at most 999,999 instructions; the limit counts the lines that
// are read, and is reported at the token after the last one.
TEST_F(AsmListRun, StopsAtTheInstructionLimit) {
  std::string text = "load\n";
  for (int i = 0; i < 1000000; ++i) text.append("HALT\n");
  const std::string over = write("over.asm", text + "  # end");
  EXPECT_EQ(run({over}), 1);
  // The millionth line read is line 1,000,001; after it come blanks and a
  // comment, so the next token is the end of input.
  EXPECT_EQ(errors(),
            (std::vector<std::string>{
                over + ":1:1: error: mnemonics are written in capitals: 'LOAD'",
                over + ":1000002:8: error: too many instructions: at most 999999 are read",
            }));
  EXPECT_EQ(rows(), 1000000u);
}

// A bad line inside a batch leaves the batch as it was: the block holds the
// good entries, and the offsets after it are those of the source without
// the bad line. A refused entry and a real instruction that parses but
// cannot be encoded must both leave the batch open.
TEST_F(AsmListRun, BadLineLeavesTheBatchAsItWas) {
  struct Case {
    std::string_view bad;
    int column;
    std::string_view message;
  };
  const Case cases[] = {
      {"UP foo 0 back", 4, "only DOWN takes a target; write UP CHOICE DISPLAY"},
      {"HALT 5", 1, "HALT cannot be written with the operands '5'; HALT takes no operands"},
      {"MOVE 1 foo", 1, "MOVE cannot be written with the operands '1 foo'; write MOVE TARGET"},
  };
  // Every row's offset and bytes, the menu block's own lines included.
  auto bytes = [](const std::string& text) {
    std::vector<std::string> out;
    auto add = [&out](const nlohmann::json& rows, auto& self) -> void {
      for (const nlohmann::json& row : rows) {
        out.push_back(std::to_string(row["offset"].get<int>()) + " " +
                      row.value("bytes", std::string()));
        if (row.contains("lines")) self(row["lines"], self);
      }
    };
    add(nlohmann::json::parse(text)["sources"][0]["instructions"], add);
    return out;
  };
  const std::string clean = write("clean.asm", "DOWN foo 1 to_foo\nUP 0 back\nHALT\n");
  ASSERT_EQ(run({"--json", clean}), 0);
  const std::vector<std::string> expected = bytes(out_.data);
  ASSERT_EQ(expected.size(), 9u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    const std::string path =
        write("menu.asm", "DOWN foo 1 to_foo\n" + std::string(c.bad) + "\nUP 0 back\nHALT\n");
    EXPECT_EQ(run({"--json", path}), 1);
    EXPECT_EQ(bytes(out_.data), expected);
    const nlohmann::json diagnostic = {
        {"severity", "error"}, {"line", 2}, {"column", c.column}, {"message", c.message}};
    EXPECT_EQ(nlohmann::json::parse(out_.data)["sources"][0]["diagnostics"],
              nlohmann::json::array({diagnostic}));
  }
}

// Each menu entry's row hands on its operands in its line's order, which
// is not the order the assembler keeps them in (UP's number is read before
// its symbol), so the choice, the display text and where it leads read as
// the machine shows the menu.
TEST(AsmListRows, MenuEntriesAsTheMachineShowsThem) {
  struct Recorded : check::RowSink {
    void Take(const check::Row& row) override {
      if (row.What != check::Row::Kind::MenuEntry) return;
      const check::MenuChoice c = check::ChoiceOf(row.Mnemonic, row.Operands);
      shown.push_back(std::string(c.Choice) + " " + std::string(c.Display) + " -> " +
                      std::string(c.Leads) + std::string(c.Target));
    }
    std::vector<std::string> shown;
  } rows;
  check::Checker checker;
  const std::string source =
      "DOWN account 1 my_account\nUP 0 back\nNEXT 11 more\nPREVIOUS x less\n"
      "DOWN shop x9 to_shop\nHALT\n";
  EXPECT_TRUE(checker.Check(source, rows).empty());
  EXPECT_EQ(rows.shown,
            (std::vector<std::string>{"1 my_account -> down to account", "0 back -> up",
                                      "11 more -> the next page", "x less -> the page before",
                                      "x9 to_shop -> down to shop"}));
}

}  // namespace

// The library's checker on texts in memory (the playground's way) prints
// what asm-list prints for the same files, as text and as JSON, for tables
// that load, that load with a warning, and that fail.
TEST_F(AsmListRun, CheckerInMemoryPrintsWhatTheToolPrints) {
  const std::string source =
      "CATCH x blocked 1\nCATCH y blockd 2\nMOVE a 07\nmove b\nDOWN m 1 to_m\nUP 0 back\nHALT\n";
  const std::string tables[] = {
      "flag,blocked,9\nflag,retry,10\n",
      "Flag,blocked,9\nflag,blocked,9\n",
      "flag,blocked,9\nflag,\"bad\"x,10\n",
      "flag,blocked,3\n",
  };
  const std::string path = write("m.asm", source);
  for (const std::string& table : tables) {
    SCOPED_TRACE(table);
    const std::string tablePath = write("t.csv", table);
    for (bool json : {false, true}) {
      std::vector<std::string> args = {"-f", tablePath, path};
      if (json) args.insert(args.begin(), "--json");
      const int status = run(args);

      check::Checker checker;
      support::StringWriter out, err;
      check::Output output(out);
      check::TextReport text(output, err, {}, true);
      check::JsonReport document(output, MENUASM_VERSION, true);
      check::Report& report = json ? static_cast<check::Report&>(document) : text;
      checker.UseTable(tablePath, table);
      report.Begin(checker);
      check::Positions positions(source);
      if (!checker.TableFailed()) {
        std::vector<check::Diagnostic> found = checker.Check(source, report.Rows(path, positions));
        report.Diagnostics(found, checker.PlacesOf(path, &positions));
      }
      report.End(checker);
      output.Flush();
      EXPECT_EQ(out.data, out_.data);
      EXPECT_EQ(err.data, err_.data);
      EXPECT_EQ(checker.Errors() > 0 ? 1 : 0, status);
    }
  }
}
