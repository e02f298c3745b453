// The companions' command line as a table: each tool's argv, and either what
// was read (options in order, operands) or the answer and exit status.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asm-dis/driver.h"
#include "asm-fmt/driver.h"
#include "asm-list/driver.h"
#include "support/options.h"
#ifdef ASM_TEST_LSP
#include "asm-lsp/cli.h"
#endif

namespace {

using Args = std::vector<std::string_view>;
using Given = std::vector<std::pair<std::string_view, std::string_view>>;

// A name that matches no branch falls through to asm-dis. Without ASM_TEST_LSP that includes
// "asm-lsp", so the tests ask built() before they call this; otherwise an asm-lsp row would be
// read against the options of asm-dis.
support::CommandLine lineOf(std::string_view tool) {
  if (tool == "asm-list") return asmlist::CommandLine();
  if (tool == "asm-fmt") return asmfmt::CommandLine();
#ifdef ASM_TEST_LSP
  if (tool == "asm-lsp") return asmlsp::CommandLine();
#endif
  return asmdis::CommandLine();
}

// asm-lsp is built only with ASM_BUILD_LSP.
bool built(std::string_view tool) {
#ifdef ASM_TEST_LSP
  (void)tool;
  return true;
#else
  // The asm-lsp rows stay in the tables in either build, and the loops skip them here when its
  // header is not included.
  return tool != "asm-lsp";
#endif
}

// Labels a failing row. The brackets keep the argument boundaries visible: asm-fmt with "ugly.asm"
// and "--check" becomes "asm-fmt [ugly.asm] [--check]".
std::string joined(std::string_view tool, const Args& args) {
  std::string out(tool);
  for (std::string_view a : args) out.append(" [").append(a).append("]");
  return out;
}

TEST(CommandLine, WhatEachToolReads) {
  struct Case {
    std::string_view tool;
    Args args;
    Given given;
    Args operands;
  };
  // The arguments start after the tool's name. In the expected pairs a switch without a value
  // carries "true", and names have lost their dashes. The -W forms share one name:
  // "-Wno-leading-zero" gives W with "no-leading-zero", and "--Werror" gives W with "error".
  const Case cases[] = {
      // Options after the operands, as a CI step writes them.
      {"asm-fmt", {"ugly.asm", "--check"}, {{"check", "true"}}, {"ugly.asm"}},
      {"asm-dis", {"menu.bin", "--raw"}, {{"raw", "true"}}, {"menu.bin"}},
      {"asm-dis",
       {"menu.bin", "--no-offsets", "-f", "flags.csv"},
       {{"no-offsets", "true"}, {"f", "flags.csv"}},
       {"menu.bin"}},
      {"asm-list",
       {"a.asm", "-f", "t.csv", "-", "-Wno-leading-zero", "--color=never"},
       {{"f", "t.csv"}, {"W", "no-leading-zero"}, {"color", "never"}},
       {"a.asm", "-"}},
      // One dash or two, the value glued with "=" or the next argument.
      {"asm-list",
       {"--f=t.csv", "-json", "--Werror", "x"},
       {{"f", "t.csv"}, {"json", "true"}, {"W", "error"}},
       {"x"}},
      {"asm-list", {"-f", "-odd.csv", "x"}, {{"f", "-odd.csv"}}, {"x"}},
      // After "--" everything is an operand.
      {"asm-fmt", {"-w", "--", "--check", "-"}, {{"w", "true"}}, {"--check", "-"}},
      {"asm-dis", {"--", "--raw"}, {}, {"--raw"}},
      {"asm-lsp", {"--stdio"}, {{"stdio", "true"}}, {}},
  };
  for (const Case& c : cases) {
    if (!built(c.tool)) continue;
    SCOPED_TRACE(joined(c.tool, c.args));
    const support::Reading r = lineOf(c.tool).Read(c.args);
    // A row that ends in an answer instead of a reading aborts the whole test, with that answer as
    // the message; the rows after it do not run.
    ASSERT_FALSE(r.Exit) << r.Text;
    // Both sides are sequences, so options read in another order than they were typed fail too.
    EXPECT_EQ(r.Options.Given, c.given);
    EXPECT_EQ(r.Options.Positional, c.operands);
  }
}

TEST(CommandLine, AnswersInTheToolsOwnWords) {
  struct Case {
    std::string_view tool;
    Args args;
    int status;
    std::string_view text;  // the whole answer for status 2, its start for 0
  };
  // A message quotes the option with the dashes as typed but without its glued value:
  // "--stirct=yes" is reported as '--stirct', and the suggestion is matched on the name alone.
  const Case cases[] = {
      {"asm-fmt",
       {"--chek", "a.asm"},
       2,
       "asm-fmt: unknown option '--chek'; did you mean '--check'?\ntry 'asm-fmt --help'\n"},
      {"asm-fmt",
       {"a.asm", "-check=1"},
       2,
       "asm-fmt: option '-check' takes no value\ntry 'asm-fmt --help'\n"},
      {"asm-dis",
       {"a.bin", "--bogus"},
       2,
       "asm-dis: unknown option '--bogus'\ntry 'asm-dis --help'\n"},
      {"asm-dis",
       {"--stirct=yes"},
       2,
       "asm-dis: unknown option '--stirct'; did you mean '--strict'?\ntry 'asm-dis --help'\n"},
      {"asm-dis",
       {"---raw"},
       2,
       "asm-dis: malformed option '---raw'; did you mean '--raw'?\ntry 'asm-dis --help'\n"},
      {"asm-list",
       {"a.asm", "-f"},
       2,
       "asm-list: option '-f' needs a value\ntry 'asm-list --help'\n"},
      {"asm-list",
       {"--color"},
       2,
       "asm-list: option '--color' needs a value\ntry 'asm-list --help'\n"},
      {"asm-list",
       {"-fflags.csv", "a.asm"},
       2,
       "asm-list: unknown option '-fflags.csv'; did you mean '-f flags.csv'?\n"
       "try 'asm-list --help'\n"},
      {"asm-list",
       {"--verison"},
       2,
       "asm-list: unknown option '--verison'; did you mean '--version'?\n"
       "try 'asm-list --help'\n"},
      {"asm-lsp",
       {"--hepl"},
       2,
       "asm-lsp: unknown option '--hepl'; did you mean '--help'?\ntry 'asm-lsp --help'\n"},
      // Help and version wherever they stand before "--".
      {"asm-fmt", {"a.asm", "-h"}, 0, "usage: asm-fmt [-w | --check] FILE...\n"},
      {"asm-dis", {"--help"}, 0, "usage: asm-dis [OPTION]... FILE.bin\n"},
      {"asm-list", {"x", "--version"}, 0, "asm-list " MENUASM_VERSION "\n"},
      {"asm-lsp", {"--version"}, 0, "asm-lsp " MENUASM_VERSION "\n"},
      {"asm-lsp", {"-h"}, 0, "usage: asm-lsp [--stdio]\n"},
  };
  for (const Case& c : cases) {
    if (!built(c.tool)) continue;
    SCOPED_TRACE(joined(c.tool, c.args));
    const support::Reading r = lineOf(c.tool).Read(c.args);
    // Presence is what counts here, not the value: help and version exit with status 0 and must
    // still pass. It has to be an ASSERT because the next line dereferences Exit.
    ASSERT_TRUE(r.Exit);
    EXPECT_EQ(*r.Exit, c.status);
    if (c.status == 2) {
      EXPECT_EQ(r.Text, c.text);
    } else {
      // A help row holds just the usage line; the option lines below it are checked by
      // SummaryListsEveryOption.
      EXPECT_TRUE(std::string_view(r.Text).starts_with(c.text)) << r.Text;
    }
  }
}

// Every option a tool reads is in its summary, and the summary fits in 80
// columns.
TEST(CommandLine, SummaryListsEveryOption) {
  struct Case {
    std::string_view tool;
    std::vector<std::string_view> shown;
  };
  // These lists are written by hand, so an option added to a tool is checked only once it is
  // entered here too.
  const Case cases[] = {
      {"asm-list",
       {"-f TABLE", "--check", "--json", "-WNAME", "-Werror=NAME", "--werror", "--color=WHEN",
        "-h, --help", "--version"}},
      {"asm-fmt", {"-w", "--check", "-h, --help", "--version"}},
      {"asm-dis",
       {"-f TABLE", "--raw", "--no-offsets", "--strict", "--json", "-h, --help", "--version"}},
      {"asm-lsp", {"--stdio", "-h, --help", "--version"}},
  };
  for (const Case& c : cases) {
    if (!built(c.tool)) continue;
    SCOPED_TRACE(c.tool);
    const std::string help = lineOf(c.tool).Help();
    for (std::string_view option : c.shown) {
      // The newline and two blanks tie the match to the start of an option's own line. Without
      // them "--check" would already be found in asm-fmt's usage line, "[-w | --check]".
      EXPECT_NE(help.find(std::string("\n  ").append(option)), std::string::npos) << option;
    }
    std::size_t start = 0;
    // The condition sets end before anything reads it, and start then steps over the newline. For
    // "ab\ncd\n" the lines are 0 to 2 and 3 to 5, and the search from 6 ends the loop. Text after
    // the last newline is not measured.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
      // The length leaves out the newline and counts bytes: 80 passes, 81 fails.
      EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    }
  }
}

}  // namespace
