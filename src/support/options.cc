// Command-line option parsing: one pass over the arguments, stopping at the
// first positional one, with the first fault as the outcome; and the
// companions' convention on top of it, with their summary and answers.
#include "support/options.h"

#include <algorithm>
#include <utility>

#include "support/suggest.h"
#include "support/text.h"

namespace support {
namespace {

// What the fields hold depends on the kind. For OptionUndefined and OptionNeedsValue, `text` is
// the bare name and `detail` the argument as typed; for OptionSyntax, `text` is the argument and
// `detail` is empty unless a switch was given a value.
Error optionError(ErrorKind kind, std::string_view text, std::string_view detail = {}) {
  ErrorFields f;
  f.Text.assign(text);
  f.Detail.assign(detail);
  return Error(kind, std::move(f));
}

}  // namespace

// Searches from the back, so the last of several settings wins. An option that was not given and
// one given an empty value both answer an empty view.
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

// Families are skipped here, so a prefix does not count as an option's full name.
const Options::Option* Options::find(std::string_view name) const {
  for (const Option& option : options_) {
    if (option.takes != kind::prefix && option.name == name) return &option;
  }
  return nullptr;
}

// The name must be longer than the prefix: with the family "W", "-W" alone is no member. The first
// match in order of adding wins, so a longer prefix has to be added before a shorter one that
// begins it.
const Options::Option* Options::findPrefix(std::string_view name) const {
  for (const Option& option : options_) {
    if (option.takes == kind::prefix && name.size() > option.name.size() &&
        name.starts_with(option.name)) {
      return &option;
    }
  }
  return nullptr;
}

// Names, values and operands in the result are views into `args`, whose texts must outlive it.
Result<ParsedOptions> Options::Parse(std::span<const std::string_view> args) const {
  ParsedOptions parsed;
  std::size_t i = 0;
  while (i < args.size()) {
    std::string_view arg = args[i];
    // A lone "-" is an operand by convention, never an option.
    if (arg.size() < 2 || arg[0] != '-') {
      // Without interleaving, the first operand ends the options, and it and all that follows are
      // appended after the loop.
      if (!interleave_) break;
      parsed.Positional.push_back(arg);
      ++i;
      continue;
    }
    // One dash and two mean the same, so "-version" and "--version" find one option.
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
    // Only the first "=" splits, so a value may contain more of them.
    if (std::size_t eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    ++i;
    // An option's exact name is tried before the families, so it wins over a prefix that also
    // fits.
    const Option* option = find(name);
    if (option == nullptr) {
      // A family's word may hold "=" itself: -Werror=octal.
      const std::string_view whole = arg.substr(dashes);
      if (const Option* family = findPrefix(whole)) {
        // Both texts are views into the argument, as every other given one.
        const std::size_t n = family->name.size();
        // With the family "W", "-Werror=octal" is stored as "W" and "error=octal".
        parsed.Given.emplace_back(whole.substr(0, n), whole.substr(n));
        // Runs parallel to Given: the entry at an index tells how many operands came before that
        // option.
        parsed.OperandsBefore.push_back(parsed.Positional.size());
        continue;
      }
      // Help is built in unless an option of that name takes its place.
      if (name == "h" || name == "help") {
        // Returns at once, so arguments after the help option are not checked, while a fault
        // before it has already been reported.
        parsed.Help = true;
        return parsed;
      }
      return optionError(ErrorKind::OptionUndefined, name, arg);
    }
    if (option->takes == kind::flag) {
      // Any value is refused, even "=true".
      if (hasValue) return optionError(ErrorKind::OptionSyntax, arg, "takes no value");
      value = "true";
    } else if (!hasValue) {
      // The next argument is the value even when it starts with a dash, so
      // that -f -table.csv names a file.
      if (i == args.size()) return optionError(ErrorKind::OptionNeedsValue, name, arg);
      value = args[i++];
    }
    parsed.Given.emplace_back(name, value);
    parsed.OperandsBefore.push_back(parsed.Positional.size());
  }
  // What is left after "--" or after the first operand is taken as it is, dashes included; nothing
  // is left when the loop read every argument.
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

namespace {

// An option as the summary and the answers write it: one dash for a letter,
// two for a word.
std::string dashed(std::string_view name) { return Concat(name.size() == 1 ? "-" : "--", name); }

// The option's name in an argument as written: "--chek=1" is "--chek".
std::string_view written(std::string_view arg) { return arg.substr(0, arg.find('=')); }

}  // namespace

CommandLine::CommandLine(std::string tool, std::string version, std::string synopsis,
                         std::string about)
    : tool_(std::move(tool)),
      version_(std::move(version)),
      synopsis_(std::move(synopsis)),
      about_(std::move(about)) {
  // Options may follow operands on these command lines; "--" still ends them.
  options_.Interleave();
  options_.AddBool("version", "print the version");
  // The names that suggestion may propose. Help is listed although no option is added for it,
  // since Parse answers it by itself.
  names_ = {"help", "version"};
}

void CommandLine::AddSwitch(std::string name, std::string help) {
  // `help` is copied here and moved only in the next line; `name` is moved last, after its other
  // uses.
  shown_.push_back({dashed(name), help});
  options_.AddBool(name, std::move(help));
  names_.push_back(std::move(name));
}

void CommandLine::AddValue(std::string name, std::string value, std::string help) {
  // Shows the form to type: "-f FILE" for a letter, "--table=FILE" for a word.
  shown_.push_back({Concat(dashed(name), name.size() == 1 ? " " : "=", value), help});
  // Lets suggestion recognise a letter with its value glued on.
  if (name.size() == 1) shortValues_.push_back(name[0]);
  options_.AddString(name, std::move(help));
  names_.push_back(std::move(name));
}

// The prefix does not go into names_, so it is never proposed as a correction.
void CommandLine::AddFamily(std::string prefix, std::string shown, std::string help) {
  shown_.push_back({std::move(shown), help});
  options_.AddPrefix(std::move(prefix), std::move(help));
}

// Adds a line to the summary only; the parser learns nothing from it.
void CommandLine::AddForm(std::string shown, std::string help) {
  shown_.push_back({std::move(shown), std::move(help)});
}

void CommandLine::AddEpilogue(std::string text) { epilogue_ = std::move(text); }

// Either Exit is set and Text holds what to print, or Exit is empty and Options holds the parsed
// line.
Reading CommandLine::Read(std::span<const std::string_view> args) const {
  Reading reading;
  Result<ParsedOptions> parsed = options_.Parse(args);
  if (!parsed) {
    reading.Exit = 2;
    reading.Text = Fault(problem(parsed.error()));
  } else if (parsed->Help) {
    reading.Exit = 0;
    reading.Text = Help();
  } else if (parsed->Value("version") == "true") {
    reading.Exit = 0;
    reading.Text = Concat(tool_, " ", version_, "\n");
  } else {
    reading.Options = std::move(*parsed);
  }
  return reading;
}

// `options` is written only when the answer is empty and the tool should go on; otherwise the
// answer is the exit status, with the text on `out` for 0 and on `err` for a fault.
std::optional<int> CommandLine::Read(std::span<const std::string_view> args, ParsedOptions& options,
                                     Writer& out, Writer& err) const {
  Reading reading = Read(args);
  if (!reading.Exit) {
    options = std::move(reading.Options);
    return std::nullopt;
  }
  (void)(*reading.Exit == 0 ? out : err).Write(reading.Text);
  return reading.Exit;
}

std::string CommandLine::Fault(std::string_view message) const {
  return Concat(tool_, ": ", message, "\ntry '", tool_, " --help'\n");
}

// Words a parse error for the user. Cases that break go on to look for a suggestion; those that
// return are complete as they are.
std::string CommandLine::problem(const Error& error) const {
  const ErrorFields& f = error.Fields();
  std::string message;
  switch (error.Kind()) {
    case ErrorKind::OptionUndefined:
      message = Concat("unknown option '", written(f.Detail), "'");
      break;
    case ErrorKind::OptionNeedsValue:
      return Concat("option '", f.Detail, "' needs a value");
    case ErrorKind::OptionSyntax:
      if (!f.Detail.empty()) return Concat("option '", written(f.Text), "' takes no value");
      message = Concat("malformed option '", f.Text, "'");
      break;
    default:
      return error.Message();
  }
  // The argument as typed is in a different field for each of the two kinds that get here.
  const std::string_view arg = error.Kind() == ErrorKind::OptionUndefined ? f.Detail : f.Text;
  if (std::optional<std::string> near = suggestion(arg)) {
    message.append(Concat("; did you mean '", *near, "'?"));
  }
  return message;
}

std::optional<std::string> CommandLine::suggestion(std::string_view arg) const {
  // An argument of dashes alone finds no other character; the minimum turns that into its size,
  // which leaves the name empty.
  const std::size_t dashes = std::min(arg.find_first_not_of('-'), arg.size());
  const std::string_view name = written(arg.substr(dashes));
  if (name.empty()) return std::nullopt;
  const std::vector<std::string_view> known(names_.begin(), names_.end());
  // Exact for "---check"; near for "--chek".
  if (std::optional<std::string_view> near = Nearest(name, known)) return dashed(*near);
  if (std::find(known.begin(), known.end(), name) != known.end()) return dashed(name);
  // "-fflags.csv": a letter's value glued to it.
  if (dashes == 1 && name.size() > 1 && shortValues_.find(name[0]) != std::string::npos) {
    // Takes the value from `arg`, not `name`, which was cut at "=": "-fa=b" becomes "-f a=b".
    return Concat("-", name.substr(0, 1), " ", arg.substr(2));
  }
  return std::nullopt;
}

std::string CommandLine::Help() const {
  std::vector<shownOption> lines = shown_;
  lines.push_back({"-h, --help", "print this summary"});
  lines.push_back({"--version", "print the version"});
  std::size_t width = 0;
  for (const shownOption& line : lines) width = std::max(width, line.shown.size());
  // Two spaces part the widest form from its help text.
  width += 2;
  std::string out = Concat("usage: ", tool_, " ", synopsis_, "\n");
  if (!about_.empty()) out.append("\n").append(about_);
  out.append("\n");
  for (const shownOption& line : lines) {
    out.append("  ").append(line.shown).append(width - line.shown.size(), ' ');
    std::string_view help = line.help;
    for (std::size_t end; (end = help.find('\n')) != std::string_view::npos;) {
      // Further lines of a help text start under its first one. If the widest form is "-h, --help"
      // with 10 characters, `width` is 12 and the indent 14.
      out.append(help.substr(0, end)).append("\n").append(2 + width, ' ');
      help.remove_prefix(end + 1);
    }
    out.append(help).append("\n");
  }
  // No line end is added after the epilogue, so its text has to bring its own.
  if (!epilogue_.empty()) out.append("\n").append(epilogue_);
  return out;
}

}  // namespace support
