// The command-line option parser. Options take one or two dashes and their
// value after "=" or as the next argument; parsing ends at the first argument
// that is not an option, or after "--". Outcomes are values: the caller
// prints the message and the usage summary and picks the exit status.
//
//   support::Options options;
//   options.AddString("f", "preprocessor data to load");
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
  // Registers a switch: it takes no value of its own (only "=true" or
  // "=false"), and its value is "true" when given alone.
  void AddBool(std::string name, std::string help);

  // Reads `args`, the arguments without the program name. The error texts
  // are "flag provided but not defined: -NAME", "flag needs an argument:
  // -NAME" and "bad flag syntax: ARG".
  Result<ParsedOptions> Parse(std::span<const std::string_view> args) const;

  // "Usage of PROGRAM:\n", then per option "  -NAME string\n" ("  -NAME\n"
  // for a switch) and "    \tHELP\n".
  std::string Usage(std::string_view program) const;

 private:
  struct Option {
    std::string name;
    std::string help;
    bool isSwitch = false;
  };
  const Option* find(std::string_view name) const;

  std::vector<Option> options_;
};

}  // namespace support
