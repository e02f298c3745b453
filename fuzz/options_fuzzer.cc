// Fuzz target: the command-line option parser on argument lists made by
// splitting the input at NUL bytes. A failure must be one of its three
// messages about an argument actually given; a success must leave the
// operands as the untouched tail of the list, and reading back the options
// it found, written in one fixed form, must find the same again. The
// companions' CommandLine on the same list must answer a fault in its two
// lines, and otherwise keep the operands in order and know where each
// option stood among them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz.h"
#include "support/options.h"

namespace {

std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> args;
  if (text.empty()) return args;
  for (;;) {
    std::size_t nul = text.find('\0');
    args.push_back(text.substr(0, nul));
    if (nul == std::string_view::npos) return args;
    text.remove_prefix(nul + 1);
  }
}

// "bad flag syntax: ARG" shows a whole argument.
bool namesArgument(std::string_view message, const std::vector<std::string_view>& args) {
  constexpr std::string_view prefix = "bad flag syntax: ";
  if (!message.starts_with(prefix)) return false;
  for (std::string_view arg : args) {
    if (arg == message.substr(prefix.size())) return true;
  }
  return false;
}

// "flag provided but not defined: -NAME" shows the name of an argument
// -NAME, --NAME, -NAME=VALUE or --NAME=VALUE.
bool namesOption(std::string_view message, const std::vector<std::string_view>& args) {
  constexpr std::string_view prefix = "flag provided but not defined: -";
  if (!message.starts_with(prefix)) return false;
  const std::string_view name = message.substr(prefix.size());
  for (std::string_view arg : args) {
    for (std::string_view dashes : {"-", "--"}) {
      if (!arg.starts_with(dashes)) continue;
      std::string_view rest = arg.substr(dashes.size());
      if (rest.starts_with(name) && (rest.size() == name.size() || rest[name.size()] == '=')) {
        return true;
      }
    }
  }
  return false;
}

// The companions' reading of the same arguments.
void companion(const std::vector<std::string_view>& args) {
  support::CommandLine line("asm-x", "1", "[OPTION]... FILE...", "");
  line.AddValue("f", "TABLE", "table");
  line.AddValue("color", "WHEN", "colour");
  line.AddSwitch("check", "check");
  line.AddFamily("W", "-WNAME", "warnings");
  const support::Reading r = line.Read(args);
  if (r.Exit) {
    FUZZ_CHECK(*r.Exit == 0 || *r.Exit == 2, "exit status");
    if (*r.Exit == 2) {
      FUZZ_CHECK(r.Text.starts_with("asm-x: ") && r.Text.ends_with("\ntry 'asm-x --help'\n"),
                 r.Text);
    } else {
      FUZZ_CHECK(r.Text == "asm-x 1\n" || r.Text.starts_with("usage: asm-x "), r.Text);
    }
    return;
  }
  const support::ParsedOptions& p = r.Options;
  FUZZ_CHECK(p.OperandsBefore.size() == p.Given.size(), "a place per option");
  std::size_t next = 0;  // operands are arguments, in their order
  for (std::string_view operand : p.Positional) {
    while (next < args.size() && args[next].data() != operand.data()) ++next;
    FUZZ_CHECK(next < args.size(), "an operand that is no argument");
    ++next;
  }
  for (std::size_t i = 0; i < p.Given.size(); ++i) {
    FUZZ_CHECK(p.OperandsBefore[i] <= p.Positional.size(), "more operands before than there are");
    FUZZ_CHECK(i == 0 || p.OperandsBefore[i - 1] <= p.OperandsBefore[i], "places out of order");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> args = split(fuzz::Text(data, size));
  support::Options options;
  options.AddString("f", "preprocessor data to load");
  FUZZ_CHECK(options.Usage("asm").starts_with("Usage of asm:\n  -f string\n"), "usage summary");

  companion(args);
  support::Result<support::ParsedOptions> parsed = options.Parse(args);
  if (!parsed) {
    const std::string& message = parsed.error().Message();
    FUZZ_CHECK(message == "flag needs an argument: -f" || namesArgument(message, args) ||
                   namesOption(message, args),
               message);
    return 0;
  }
  if (parsed->Help) return 0;

  // Operands are the last arguments, as given.
  const std::size_t first = args.size() - parsed->Positional.size();
  FUZZ_CHECK(parsed->Positional.size() <= args.size(), "more operands than arguments");
  for (std::size_t i = 0; i < parsed->Positional.size(); ++i) {
    FUZZ_CHECK(parsed->Positional[i].data() == args[first + i].data(), "an operand was changed");
  }
  for (const auto& [name, value] : parsed->Given) FUZZ_CHECK(name == "f", name);

  std::vector<std::string> rebuilt;
  for (const auto& given : parsed->Given) rebuilt.push_back("-f=" + std::string(given.second));
  rebuilt.push_back("--");
  for (std::string_view operand : parsed->Positional) rebuilt.emplace_back(operand);
  const std::vector<std::string_view> again(rebuilt.begin(), rebuilt.end());
  support::Result<support::ParsedOptions> reparsed = options.Parse(again);
  FUZZ_CHECK(reparsed.ok() && !reparsed->Help, "the options found do not read back");
  FUZZ_CHECK(reparsed->Given == parsed->Given, "the option values read back differently");
  FUZZ_CHECK(reparsed->Positional == parsed->Positional, "the operands read back differently");
  return 0;
}
