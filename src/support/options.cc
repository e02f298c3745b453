// Command-line option parsing: one pass over the arguments, stopping at the
// first positional one, with the first fault as the outcome.
#include "support/options.h"

#include <utility>

#include "support/text.h"

namespace support {
namespace {

Error optionError(ErrorKind kind, std::string_view text, std::string_view detail = {}) {
  ErrorFields f;
  f.Text.assign(text);
  f.Detail.assign(detail);
  return Error(kind, std::move(f));
}

}  // namespace

std::string_view ParsedOptions::Value(std::string_view name) const {
  for (auto it = Given.rbegin(); it != Given.rend(); ++it) {
    if (it->first == name) return it->second;
  }
  return {};
}

void Options::AddString(std::string name, std::string help) {
  options_.push_back(Option{std::move(name), std::move(help), kind::text});
}

void Options::AddBool(std::string name, std::string help) {
  options_.push_back(Option{std::move(name), std::move(help), kind::flag});
}

void Options::AddPrefix(std::string prefix, std::string help) {
  options_.push_back(Option{std::move(prefix), std::move(help), kind::prefix});
}

const Options::Option* Options::find(std::string_view name) const {
  for (const Option& option : options_) {
    if (option.takes != kind::prefix && option.name == name) return &option;
  }
  return nullptr;
}

const Options::Option* Options::findPrefix(std::string_view name) const {
  for (const Option& option : options_) {
    if (option.takes == kind::prefix && name.size() > option.name.size() &&
        name.starts_with(option.name)) {
      return &option;
    }
  }
  return nullptr;
}

Result<ParsedOptions> Options::Parse(std::span<const std::string_view> args) const {
  ParsedOptions parsed;
  std::size_t i = 0;
  while (i < args.size()) {
    std::string_view arg = args[i];
    // A lone "-" is an operand by convention, never an option.
    if (arg.size() < 2 || arg[0] != '-') {
      if (!interleave_) break;
      parsed.Positional.push_back(arg);
      ++i;
      continue;
    }
    std::size_t dashes = arg[1] == '-' ? 2 : 1;
    if (dashes == 2 && arg.size() == 2) {
      ++i;  // "--" ends the options and is not itself positional
      break;
    }
    std::string_view name = arg.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return optionError(ErrorKind::OptionSyntax, arg);
    }
    std::string_view value;
    bool hasValue = false;
    if (std::size_t eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    ++i;
    const Option* option = find(name);
    if (option == nullptr) {
      // A family's word may hold "=" itself: -Werror=octal.
      const std::string_view whole = arg.substr(dashes);
      if (const Option* family = findPrefix(whole)) {
        // Both texts are views into the argument, as every other given one.
        const std::size_t n = family->name.size();
        parsed.Given.emplace_back(whole.substr(0, n), whole.substr(n));
        continue;
      }
      // Help is built in unless an option of that name takes its place.
      if (name == "h" || name == "help") {
        parsed.Help = true;
        return parsed;
      }
      return optionError(ErrorKind::OptionUndefined, name, arg);
    }
    if (option->takes == kind::flag) {
      if (hasValue) return optionError(ErrorKind::OptionSyntax, arg, "takes no value");
      value = "true";
    } else if (!hasValue) {
      // The next argument is the value even when it starts with a dash, so
      // that -f -table.csv names a file.
      if (i == args.size()) return optionError(ErrorKind::OptionNeedsValue, name, arg);
      value = args[i++];
    }
    parsed.Given.emplace_back(name, value);
  }
  parsed.Positional.insert(parsed.Positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i),
                           args.end());
  return parsed;
}

std::string Options::Usage(std::string_view program) const {
  std::string out = Concat("Usage of ", program, ":\n");
  for (const Option& option : options_) {
    out.append("  -").append(option.name);
    out.append(option.takes == kind::text ? " string\n" : "\n");
    out.append("    \t").append(option.help).append("\n");
  }
  return out;
}

}  // namespace support
