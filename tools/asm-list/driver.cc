// The driver: options, the flag table, then for each source its reading,
// listing and diagnostics, rendered as text or as one JSON document. A
// source that cannot be read is reported and the run goes on with the next.
#include "driver.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/check.h"
#include "check/report.h"
#include "check/suggest.h"
#include "support/file.h"
#include "support/options.h"
#include "support/text.h"

namespace asmlist {
using namespace check;
namespace {

constexpr std::string_view kVersion = MENUASM_VERSION;

constexpr std::string_view kUsage =
    "usage: asm-list [OPTION]... SOURCE...\n"
    "\n"
    "Lists each assembly SOURCE (- for standard input): every instruction with its\n"
    "position, byte offset, bytes and source text, and every error and warning,\n"
    "without stopping at the first.\n"
    "\n"
    "  -f TABLE          translate the flag names of CATCH and CROAK lines with TABLE\n"
    "  --check           print the diagnostics only, without the listing\n"
    "  --json            print the listing and the diagnostics as one JSON document\n"
    "  -WNAME, -Wno-NAME turn the warning NAME on or off; all are on\n"
    "  -Werror           count every warning as an error (also --werror)\n"
    "  -Werror=NAME      count the warning NAME as an error\n"
    "  --color=WHEN      colour diagnostics: auto (on a terminal unless NO_COLOR is\n"
    "                    set), always or never\n"
    "  --list-warnings   print each warning's name, whether it is on, and what it\n"
    "                    catches\n"
    "  --version         print the version\n"
    "  -h, --help        print this summary\n";

struct settings {
  std::string_view table;
  bool json = false;
  bool check = false;
  bool help = false;
  bool version = false;
  bool listWarnings = false;
  bool color = false;
  WarningPolicy warnings;
  std::vector<std::string_view> sources;
};

support::Options optionTable() {
  support::Options options;
  options.AddString("f", "the flag table");
  options.AddBool("json", "one JSON document");
  options.AddBool("check", "diagnostics only");
  options.AddBool("werror", "warnings are errors");
  options.AddBool("version", "the version");
  options.AddBool("list-warnings", "the warnings");
  options.AddString("color", "auto, always or never");
  options.AddPrefix("W", "warning switches");
  options.Interleave();
  return options;
}

// The -W option nearest to `word`, its prefix kept: -Wno-leading-zero for
// -Wno-leading-zeros.
std::optional<std::string> nearestWarning(std::string_view word) {
  std::string_view prefix;
  for (std::string_view p : {"no-error=", "error=", "no-"}) {
    if (word.starts_with(p)) {
      prefix = p;
      break;
    }
  }
  std::optional<std::string_view> near = Nearest(word.substr(prefix.size()), kWarningNames);
  if (!near) return std::nullopt;
  return support::Concat("-W", prefix, *near);
}

// The options' faults in this tool's words, from the parser's fields.
std::string optionProblem(const support::Error& error) {
  const support::ErrorFields& f = error.Fields();
  switch (error.Kind()) {
    case support::ErrorKind::OptionUndefined:
      return support::Concat("unknown option '", f.Detail, "'");
    case support::ErrorKind::OptionNeedsValue:
      return support::Concat("option '", f.Detail, "' needs a value");
    case support::ErrorKind::OptionSyntax:
      if (!f.Detail.empty()) {
        return support::Concat("option '", std::string_view(f.Text).substr(0, f.Text.find('=')),
                               "' takes no value");
      }
      return support::Concat("malformed option '", f.Text, "'");
    default:
      return error.Message();
  }
}

support::Result<settings> parseArgs(std::span<const std::string_view> args, const Host& host) {
  support::Result<support::ParsedOptions> parsed = optionTable().Parse(args);
  if (!parsed) return support::Error(optionProblem(parsed.error()));
  settings s;
  s.help = parsed->Help;
  if (s.help) return s;
  std::string_view color = "auto";
  for (const auto& [name, value] : parsed->Given) {
    if (name == "f") s.table = value;
    if (name == "json") s.json = true;
    if (name == "check") s.check = true;
    if (name == "version") s.version = true;
    if (name == "list-warnings") s.listWarnings = true;
    if (name == "werror") s.warnings.Set("error");
    if (name == "color") color = value;
    if (name == "W" && !s.warnings.Set(value)) {
      std::string message = support::Concat("unknown warning '-W", value, "'");
      if (std::optional<std::string> near = nearestWarning(value)) {
        message.append(support::Concat("; did you mean '", *near, "'?"));
      }
      return support::Error(std::move(message));
    }
  }
  if (color == "always") {
    s.color = true;
  } else if (color == "auto") {
    // NO_COLOR speaks for the user's default; an explicit choice wins.
    s.color = host.ErrIsTerminal && !host.NoColor;
  } else if (color != "never") {
    return support::Error(
        support::Concat("option '--color' takes auto, always or never, not '", color, "'"));
  }
  s.sources = std::move(parsed->Positional);
  if (!s.version && !s.listWarnings && s.sources.empty()) return support::Error("no source named");
  return s;
}

// The sources one after the other, each read, checked and reported as the
// options say; one that cannot be read is reported and the run goes on.
int listAll(const settings& s, support::Writer& out, support::Writer& err) {
  Checker checker(s.warnings);
  Output output(out);
  TextReport text(output, err, {s.color}, !s.check);
  JsonReport json(output, kVersion, !s.check);
  Report& report = s.json ? static_cast<Report&>(json) : text;
  if (!s.table.empty()) checker.LoadTable(s.table);
  report.Begin(checker);
  for (std::size_t i = 0; i < s.sources.size() && !checker.TableFailed(); ++i) {
    const std::string_view path = s.sources[i];
    const bool standardInput = path == "-";
    const std::string_view shown = standardInput ? std::string_view("<stdin>") : path;
    support::Result<std::string> read = support::ReadFile(standardInput ? "/dev/stdin" : path);
    const std::string_view source = read ? std::string_view(*read) : std::string_view();
    Positions positions(source);
    RowSink& rows = report.Rows(shown, positions);
    std::vector<Diagnostic> found =
        read ? checker.Check(source, rows) : checker.Unreadable(read.error());
    report.Diagnostics(found, checker.PlacesOf(shown, read ? &positions : nullptr));
  }
  report.End(checker);
  // Writes out what is left; an output that failed on the way fails the run.
  output.Flush();
  if (output.Failed()) {
    (void)err.Write(support::Concat("asm-list: error: ", output.Failed()->Message(), "\n"));
    return 1;
  }
  return checker.Errors() > 0 ? 1 : 0;
}

}  // namespace

int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err,
        const Host& host) {
  support::Result<settings> parsed = parseArgs(args.empty() ? args : args.subspan(1), host);
  if (!parsed) {
    (void)err.Write(support::Concat("asm-list: error: ", parsed.error().Message(), "\n", kUsage));
    return 2;
  }
  if (parsed->help) {
    (void)out.Write(kUsage);
    return 0;
  }
  if (parsed->version) {
    (void)out.Write(support::Concat("asm-list ", kVersion, "\n"));
    return 0;
  }
  if (parsed->listWarnings) {
    std::string list;
    AppendWarningList(list);
    (void)out.Write(list);
    return 0;
  }
  return listAll(*parsed, out, err);
}

}  // namespace asmlist
