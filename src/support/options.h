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
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.h"

namespace support {

// What the command line asked for. Texts are views into the arguments.
struct ParsedOptions {
  bool Help = false;  // -h or -help: nothing else was read
  // Each option given, in command-line order, as name and value.
  std::vector<std::pair<std::string_view, std::string_view>> Given;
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

}  // namespace support
