// The command-line option parser shared by the tools. Options take one or two
// dashes and their value after "=" or as the next argument; parsing ends at
// the first argument that is not an option, or after "--", unless the options
// are interleaved with the operands. Outcomes are values: the caller prints
// the message and the usage summary and picks the exit status.
//
//   support::Options options;
//   options.AddString("f", "preprocessor data to load");
//   options.AddBool("json", "print one JSON document");  // given as "true"
//   options.AddPrefix("W", "warning switches");          // -Wno-octal: "no-octal"
//   support::Result<support::ParsedOptions> parsed = options.Parse(args);
//   if (!parsed) return usageError(parsed.error(), options.Usage(argv0));
//   if (parsed->Help) return showUsage(options.Usage(argv0));
//   std::string_view table = parsed->Value("f");  // "" unless given
//
// The companion tools read theirs through CommandLine, below: the same
// parser with options among the operands, help and version built in, and
// faults answered in two lines in the tool's own words.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.h"
#include "support/writer.h"

namespace support {

// What the command line asked for. Texts are views into the arguments.
struct ParsedOptions {
  bool Help = false;  // -h or -help: nothing else was read
  // Each option given, in command-line order, as name and value.
  std::vector<std::pair<std::string_view, std::string_view>> Given;
  // For each of Given, how many operands came before it.
  std::vector<std::size_t> OperandsBefore;
  // The arguments from the first one that is not an option on.
  std::vector<std::string_view> Positional;

  // The last value given for `name`, or the empty text.
  std::string_view Value(std::string_view name) const;
};

class Options {
 public:
  // Registers an option with a text value, empty by default.
  void AddString(std::string name, std::string help);
  // Registers an option that takes no value; it is given with the value
  // "true", and "-NAME=..." is refused.
  void AddBool(std::string name, std::string help);
  // Registers a family of options written as `prefix` with a word glued to
  // it ("-Wname"), given under `prefix` with the word as the value. An
  // option of exactly that name wins over the family.
  void AddPrefix(std::string prefix, std::string help);
  // Lets options stand anywhere before "--", between the operands; a lone
  // "-" is an operand.
  void Interleave() { interleave_ = true; }

  // Reads `args`, the arguments without the program name. The error texts
  // are "flag provided but not defined: -NAME", "flag needs an argument:
  // -NAME" and "bad flag syntax: ARG"; the argument as written is the
  // error's Detail for the first two, and for the third the Detail "takes no
  // value" tells a value given to an option without one.
  Result<ParsedOptions> Parse(std::span<const std::string_view> args) const;

  // "Usage of PROGRAM:\n", then per option "  -NAME string\n" ("  -NAME\n"
  // without a value) and "    \tHELP\n".
  std::string Usage(std::string_view program) const;

 private:
  enum class kind { text, flag, prefix };
  struct Option {
    std::string name;
    std::string help;
    kind takes = kind::text;
  };
  const Option* find(std::string_view name) const;
  const Option* findPrefix(std::string_view name) const;

  std::vector<Option> options_;
  bool interleave_ = false;
};

// What a companion's command line came to. When Exit is set the run ends
// there: 0 after --help or --version, with Text for standard output; 2 for a
// malformed command line, with Text (two lines) for standard error.
struct Reading {
  ParsedOptions Options;
  std::optional<int> Exit;
  std::string Text;
};

// The command line of asm-list, asm-fmt, asm-dis and asm-lsp, as LLVM's and
// GNU's tools read theirs: options anywhere before "--" (after it everything
// is an operand), "-" an operand (standard input), -h/--help and --version
// built in, an option written with one dash or two. A fault is answered as
//
//   asm-fmt: unknown option '--chek'; did you mean '--check'?
//   try 'asm-fmt --help'
//
//   support::CommandLine line("asm-fmt", "1.0.0", "[-w | --check] FILE...", "Writes ...");
//   line.AddSwitch("check", "only list the files that would change");
//   support::ParsedOptions options;
//   if (std::optional<int> done = line.Read(args, options, out, err)) return *done;
//   if (options.Value("check") == "true") ...  // args were without the program name
class CommandLine {
 public:
  // `synopsis` follows "usage: TOOL " in the summary; `about` is its
  // paragraph, lines ended by line feeds.
  CommandLine(std::string tool, std::string version, std::string synopsis, std::string about);

  // An option without a value: --NAME (-N for a one-letter name).
  void AddSwitch(std::string name, std::string help);
  // An option with a value, shown as "-f TABLE" or "--color=WHEN".
  void AddValue(std::string name, std::string value, std::string help);
  // A family of options glued to `prefix` ("-Wname"), shown as `shown`.
  void AddFamily(std::string prefix, std::string shown, std::string help);
  // A line of the summary for a form of an option shown above it
  // ("-Werror=NAME").
  void AddForm(std::string shown, std::string help);
  // Text after the options in the summary.
  void AddEpilogue(std::string text);

  Reading Read(std::span<const std::string_view> args) const;
  // Read, with the answer of a run that ends there written where it goes
  // (help and version to `out`, a fault to `err`): the exit status then,
  // nothing when the run goes on with `options`.
  std::optional<int> Read(std::span<const std::string_view> args, ParsedOptions& options,
                          Writer& out, Writer& err) const;

  // A fault found after reading ("no file named"), as a two-line answer.
  std::string Fault(std::string_view message) const;
  // The --help summary: usage, the paragraph, one line per option (a help
  // text's further lines indented under the first).
  std::string Help() const;

 private:
  struct shownOption {
    std::string shown;
    std::string help;
  };
  std::string problem(const Error& error) const;
  std::optional<std::string> suggestion(std::string_view arg) const;

  Options options_;
  std::string tool_;
  std::string version_;
  std::string synopsis_;
  std::string about_;
  std::string epilogue_;
  std::vector<shownOption> shown_;
  std::vector<std::string> names_;  // switches and values, for suggestions
  std::string shortValues_;         // one-letter options that take a value
};

}  // namespace support
