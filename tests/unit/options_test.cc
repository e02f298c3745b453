// Command-line option parsing: the accepted spellings, where options end,
// help, the three error texts and the usage summary.
#include "support/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Args = std::vector<std::string_view>;

// Registers a single option that takes a value. The usage test compares the description word for
// word, so changing it here changes the text expected there.
support::Options toolOptions() {
  support::Options options;
  options.AddString("f", "preprocessor data to load");
  return options;
}

// The brackets keep argument boundaries and empty arguments visible in a failure trace: {"-f", "",
// "prog.asm"} becomes [-f][][prog.asm].
std::string joined(const Args& args) {
  std::string out;
  for (std::string_view a : args) out.append("[").append(a).append("]");
  return out;
}

TEST(Options, ValuesPositionalsAndHelp) {
  struct Case {
    Args args;
    std::string_view f;  // value of -f after parsing
    Args positional;
    // Defaults to false so that only the rows about help need to spell it out.
    bool help = false;
  };
  // One dash and two mean the same, and only the first '=' separates name from value, so "-f=a=b"
  // yields "a=b". When an option is repeated, Value returns the last one given: "-f a --f=b" reads
  // as "b".
  const Case cases[] = {
      {{}, "", {}},
      {{"prog.asm"}, "", {"prog.asm"}},
      {{"-f", "t.csv", "prog.asm", "more"}, "t.csv", {"prog.asm", "more"}},
      {{"-f=t.csv", "prog.asm"}, "t.csv", {"prog.asm"}},
      {{"--f", "t.csv", "prog.asm"}, "t.csv", {"prog.asm"}},
      {{"--f=t.csv", "prog.asm"}, "t.csv", {"prog.asm"}},
      {{"-f=a=b"}, "a=b", {}},
      {{"-f=", "prog.asm"}, "", {"prog.asm"}},
      {{"-f", "", "prog.asm"}, "", {"prog.asm"}},
      // The value is the next argument whatever it looks like.
      {{"-f", "-x", "prog.asm"}, "-x", {"prog.asm"}},
      {{"-f", "--", "prog.asm"}, "--", {"prog.asm"}},
      {{"-f", "-h"}, "-h", {}},
      {{"-f", "a", "--f=b", "prog.asm"}, "b", {"prog.asm"}},
      // Options end at the first operand, a lone dash, or after "--".
      {{"prog.asm", "-f", "t.csv"}, "", {"prog.asm", "-f", "t.csv"}},
      {{"prog.asm", "-h"}, "", {"prog.asm", "-h"}},
      {{"-", "-f", "t.csv"}, "", {"-", "-f", "t.csv"}},
      {{"--", "-f", "t.csv"}, "", {"-f", "t.csv"}},
      {{"-f", "t.csv", "--", "--"}, "t.csv", {"--"}},
      // Help stops the reading, whatever follows.
      {{"-h"}, "", {}, true},
      {{"-help"}, "", {}, true},
      {{"--help"}, "", {}, true},
      {{"--h"}, "", {}, true},
      {{"-h=1"}, "", {}, true},
      {{"--help=no", "-x"}, "", {}, true},
      {{"-f", "t.csv", "-h", "---"}, "", {}, true},
  };
  const support::Options options = toolOptions();
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    support::Result<support::ParsedOptions> parsed = options.Parse(c.args);
    ASSERT_TRUE(parsed) << parsed.error().Message();
    EXPECT_EQ(parsed->Help, c.help);
    // After help only the flag is compared, so the other columns of those rows are placeholders.
    // The row with "-f t.csv -h" lists an empty f without claiming that the value was dropped.
    if (c.help) continue;
    // Value is empty both when -f was absent and when it was given as "-f=", so this comparison
    // cannot tell the two apart.
    EXPECT_EQ(parsed->Value("f"), c.f);
    EXPECT_EQ(parsed->Positional, c.positional);
  }
}

TEST(Options, FirstFaultIsTheError) {
  struct Case {
    Args args;
    std::string_view error;
  };
  // Names must match exactly, in case and in length: -F is not -f, and -hh is not help. The
  // undefined and missing-value messages name the option with one dash and without its value, so
  // "--x=1" is reported as -x, while a syntax error repeats the argument as written.
  const Case cases[] = {
      {{"-x"}, "flag provided but not defined: -x"},
      {{"--x=1", "prog.asm"}, "flag provided but not defined: -x"},
      {{"-hh"}, "flag provided but not defined: -hh"},
      {{"-F", "t.csv"}, "flag provided but not defined: -F"},
      {{"-f=t.csv", "-x", "-h"}, "flag provided but not defined: -x"},
      {{"-f"}, "flag needs an argument: -f"},
      {{"--f"}, "flag needs an argument: -f"},
      {{"---f", "prog.asm"}, "bad flag syntax: ---f"},
      {{"-=x"}, "bad flag syntax: -=x"},
      {{"--=x"}, "bad flag syntax: --=x"},
      {{"-="}, "bad flag syntax: -="},
  };
  const support::Options options = toolOptions();
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    support::Result<support::ParsedOptions> parsed = options.Parse(c.args);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().Message(), c.error);
  }
}

TEST(Options, RegisteredHelpNameIsAnOrdinaryOption) {
  support::Options options;
  options.AddString("h", "host");
  // The argument vector is a temporary, but its views refer to string literals, so text taken from
  // them stays valid for the checks below.
  support::Result<support::ParsedOptions> parsed = options.Parse(Args{"-h", "example", "x"});
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->Help);
  EXPECT_EQ(parsed->Value("h"), "example");
  EXPECT_EQ(parsed->Positional, Args{"x"});
  // -help is still built in.
  EXPECT_TRUE(options.Parse(Args{"-help"})->Help);
}

// The companion tools' options: switches without a value, a glued family
// (-Wname, -Werror=name), options after the operands, a lone dash as an
// operand; "--" still ends the options.
TEST(Options, SwitchesFamiliesAndInterleavedOperands) {
  support::Options options;
  options.AddString("f", "table");
  options.AddBool("json", "json");
  // Everything after the W is the value, a later '=' included: "--Werror=octal" is recorded as W
  // with "error=octal".
  options.AddPrefix("W", "warnings");
  // Without this call reading would stop at the first operand, and in the row starting with
  // "a.asm" the --json would become an operand.
  options.Interleave();
  using Given = std::vector<std::pair<std::string_view, std::string_view>>;
  struct Case {
    Args args;
    Given given;
    Args positional;
  };
  const Case cases[] = {
      {{"a.asm", "--json", "-", "-f", "t.csv", "b.asm"},
       {{"json", "true"}, {"f", "t.csv"}},
       {"a.asm", "-", "b.asm"}},
      {{"-Wno-octal", "--Werror=octal", "-Werror", "x"},
       {{"W", "no-octal"}, {"W", "error=octal"}, {"W", "error"}},
       {"x"}},
      {{"a", "--", "--json", "-Wx"}, {}, {"a", "--json", "-Wx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    support::Result<support::ParsedOptions> parsed = options.Parse(c.args);
    ASSERT_TRUE(parsed) << parsed.error().Message();
    // Given is an ordered list, not a map: repeated options keep an entry each, as the three W
    // entries show, and a switch is recorded with the value "true".
    EXPECT_EQ(parsed->Given, c.given);
    EXPECT_EQ(parsed->Positional, c.positional);
  }
  // Where each option stood among the operands: what asm-list needs to tell
  // an -f that asm, reading no option after its source, would not see.
  const Args mixed{"-f", "a.csv", "src.asm", "--json", "--", "-f"};
  support::Result<support::ParsedOptions> counted = options.Parse(mixed);
  ASSERT_TRUE(counted);
  // One entry per option given, holding the number of operands seen before it: 0 for the leading
  // -f, 1 for --json after src.asm. The -f after "--" is an operand and adds no entry.
  EXPECT_EQ(counted->OperandsBefore, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(counted->Positional, (Args{"src.asm", "-f"}));
  // What was given points into the arguments, so it outlives the table.
  const Args glued{"-Wno-octal"};
  // The table is destroyed when the lambda returns, so a result that still referred to its storage
  // would dangle in the checks below.
  support::Result<support::ParsedOptions> alone = [&] {
    support::Options table;
    table.AddPrefix("W", "warnings");
    return table.Parse(glued);
  }();
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->Given, (Given{{"W", "no-octal"}}));
  struct Bad {
    Args args;
    support::ErrorKind kind;
    std::string_view detail;
  };
  // Detail keeps the dashes as typed, "--f", where the message for the same fault says -f. A bare
  // -W counts as undefined because a prefix option needs something glued to it.
  const Bad bad[] = {
      {{"--json=1"}, support::ErrorKind::OptionSyntax, "takes no value"},
      {{"-W"}, support::ErrorKind::OptionUndefined, "-W"},
      {{"x", "--f"}, support::ErrorKind::OptionNeedsValue, "--f"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(joined(b.args));
    support::Result<support::ParsedOptions> parsed = options.Parse(b.args);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().Kind(), b.kind);
    EXPECT_EQ(parsed.error().Fields().Detail, b.detail);
  }
}

TEST(Options, UsageSummary) {
  EXPECT_EQ(toolOptions().Usage("./asm"),
            "Usage of ./asm:\n"
            "  -f string\n"
            "    \tpreprocessor data to load\n");
  // A table without options still prints the heading line.
  EXPECT_EQ(support::Options().Usage("asm"), "Usage of asm:\n");
}

}  // namespace
