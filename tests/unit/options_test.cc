// Command-line option parsing: the accepted spellings, where options end,
// help, the three error texts and the usage summary.
#include "support/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Args = std::vector<std::string_view>;

support::Options toolOptions() {
  support::Options options;
  options.AddString("f", "preprocessor data to load");
  return options;
}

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
    bool help = false;
  };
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
    if (c.help) continue;
    EXPECT_EQ(parsed->Value("f"), c.f);
    EXPECT_EQ(parsed->Positional, c.positional);
  }
}

TEST(Options, FirstFaultIsTheError) {
  struct Case {
    Args args;
    std::string_view error;
  };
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
  support::Result<support::ParsedOptions> parsed = options.Parse(Args{"-h", "example", "x"});
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->Help);
  EXPECT_EQ(parsed->Value("h"), "example");
  EXPECT_EQ(parsed->Positional, Args{"x"});
  // -help is still built in.
  EXPECT_TRUE(options.Parse(Args{"-help"})->Help);
}

// A switch never takes the next argument as its value, so the file after it
// stays an operand; only "=true" and "=false" may be written onto it.
TEST(Options, Switches) {
  support::Options options;
  options.AddBool("w", "write the result back");
  options.AddString("f", "preprocessor data to load");
  struct Case {
    Args args;
    std::string_view wOrError;  // value of -w, or the error
    Args positional;
  };
  const Case cases[] = {
      {{"-w", "a.asm"}, "true", {"a.asm"}},
      {{"--w", "-f", "t.csv", "a.asm"}, "true", {"a.asm"}},
      {{"-w=false", "a.asm"}, "false", {"a.asm"}},
      {{"-w", "-w=false", "-w"}, "true", {}},
      {{"a.asm"}, "", {"a.asm"}},
      {{"-w", "-", "-w"}, "true", {"-", "-w"}},
      {{"-w=yes", "a.asm"}, "bad flag syntax: -w=yes", {}},
      {{"-w="}, "bad flag syntax: -w=", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    support::Result<support::ParsedOptions> parsed = options.Parse(c.args);
    if (!parsed) {
      EXPECT_EQ(parsed.error().Message(), c.wOrError);
      continue;
    }
    EXPECT_EQ(parsed->Value("w"), c.wOrError);
    EXPECT_EQ(parsed->Positional, c.positional);
  }
  EXPECT_EQ(options.Usage("fmt"),
            "Usage of fmt:\n"
            "  -w\n"
            "    \twrite the result back\n"
            "  -f string\n"
            "    \tpreprocessor data to load\n");
}

TEST(Options, UsageSummary) {
  EXPECT_EQ(toolOptions().Usage("./asm"),
            "Usage of ./asm:\n"
            "  -f string\n"
            "    \tpreprocessor data to load\n");
  EXPECT_EQ(support::Options().Usage("asm"), "Usage of asm:\n");
}

}  // namespace
