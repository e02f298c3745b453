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

struct settings {
  std::string_view table;
  bool json = false;
  bool check = false;
  bool listWarnings = false;
  bool color = false;
  WarningPolicy warnings;
  std::vector<std::string_view> sources;
  // asm reads no option after its source: the -f that it would ignore.
  bool tableAfterSource = false;
};

// "Warnings: a, b, ..." in lines of at most 80 columns.
std::string warningList() {
  std::string out = "Warnings:";
  std::size_t column = out.size();
  for (std::size_t i = 0; i < kWarningNames.size(); ++i) {
    const std::string_view name = kWarningNames[i];
    const std::size_t width = name.size() + 2;  // the blank before, the mark after
    if (column + width > 80) {
      out.append("\n");
      column = 0;
    } else {
      out.push_back(' ');
      ++column;
    }
    out.append(name).push_back(i + 1 == kWarningNames.size() ? '.' : ',');
    column += width - 1;
  }
  return out.append("\n");
}

}  // namespace

support::CommandLine CommandLine() {
  support::CommandLine line(
      "asm-list", std::string(kVersion), "[OPTION]... SOURCE...",
      "Lists each assembly SOURCE (- for standard input): every instruction with its\n"
      "position, byte offset, bytes and source text, and every error and warning,\n"
      "without stopping at the first.\n");
  line.AddValue("f", "TABLE", "read the flag names of CATCH and CROAK lines from TABLE");
  line.AddSwitch("check", "print the diagnostics only, without the listing");
  line.AddSwitch("json", "print the listing and the diagnostics as one JSON document");
  line.AddFamily("W", "-WNAME, -Wno-NAME", "turn the warning NAME on or off; all are on");
  line.AddForm("-Werror", "count every warning as an error");
  line.AddForm("-Werror=NAME", "count the warning NAME as an error");
  line.AddSwitch("werror", "the same as -Werror");
  line.AddValue("color", "WHEN",
                "colour diagnostics: auto (on a terminal unless NO_COLOR\n"
                "is set), always or never");
  line.AddSwitch("list-warnings",
                 "print each warning's name, whether it is on, and what it\ncatches");
  line.AddEpilogue(warningList());
  return line;
}

namespace {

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

// The settings, or the fault of a command line that the parser accepted.
support::Result<settings> settingsOf(const support::ParsedOptions& parsed, const Host& host) {
  settings s;
  std::string_view color = "auto";
  for (std::size_t i = 0; i < parsed.Given.size(); ++i) {
    const auto& [name, value] = parsed.Given[i];
    if (name == "f") {
      s.table = value;
      s.tableAfterSource = parsed.OperandsBefore[i] > 0;
    }
    if (name == "json") s.json = true;
    if (name == "check") s.check = true;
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
  s.sources = parsed.Positional;
  if (s.sources.empty() && !s.listWarnings) return support::Error("no source named");
  return s;
}

// The same command line given to asm would assemble `source` without the
// table: asm reads no option after its source.
Diagnostic asmReadsOtherwise(const settings& s, std::string_view source) {
  Diagnostic d = Diagnostic::Warn(
      Warning::AsmCommandLine, 0,
      support::Concat("asm would ignore '-f ", s.table, "' after its source; write 'asm -f ",
                      s.table, " ", source, "'"));
  d.Positioned = false;
  return d;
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
    if (i == 0 && s.tableAfterSource) {
      std::vector<Diagnostic> line{asmReadsOtherwise(s, standardInput ? "/dev/stdin" : path)};
      checker.Keep(line);
      found.insert(found.begin(), line.begin(), line.end());
    }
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
  const support::CommandLine line = CommandLine();
  support::ParsedOptions parsed;
  if (std::optional<int> done =
          line.Read(args.empty() ? args : args.subspan(1), parsed, out, err)) {
    return *done;
  }
  support::Result<settings> s = settingsOf(parsed, host);
  if (!s) {
    (void)err.Write(line.Fault(s.error().Message()));
    return 2;
  }
  if (s->listWarnings) {
    std::string list;
    AppendWarningList(list);
    (void)out.Write(list);
    return 0;
  }
  return listAll(*s, out, err);
}

}  // namespace asmlist
