// The driver: options, then each file read, formatted and written where the
// options say. A file that cannot be read or formatted is reported and the
// run goes on with the next one, so that one run reports them all.
#include "driver.h"

#include <optional>
#include <string>
#include <utility>

#include "check/check.h"
#include "check/explain.h"
#include "layout/format.h"
#include "support/file.h"
#include "support/options.h"
#include "support/rewrite.h"
#include "support/text.h"

namespace asmfmt {
namespace {

// The name standard input is shown under.
constexpr std::string_view kStdinName = "<stdin>";

enum class mode { print, write, check };

class run {
 public:
  run(mode how, support::Writer& out, support::Writer& err) : how_(how), out_(out), err_(err) {}

  // False when standard output failed, which ends the run.
  bool file(std::string_view path) {
    const bool stdinput = path == "-";
    const std::string_view shown = stdinput ? kStdinName : path;
    // A file to write back is read only once it is known to be a regular
    // file, which also keeps a FIFO from holding the run up.
    std::optional<support::RewriteTarget> target;
    support::Result<std::string> text = support::Error("");
    if (how_ == mode::write && !stdinput) {
      support::Result<support::RewriteTarget> opened = support::OpenForRewrite(path);
      if (opened) {
        text = std::move(opened->Text);
        target = std::move(*opened);
      } else {
        text = std::move(opened).error();
      }
    } else {
      text = support::ReadFile(stdinput ? "/dev/stdin" : path);
    }
    if (!text)
      return report(
          support::Concat(shown, ": error: ", check::ExplainFileProblem(text.error()), "\n"));
    support::Result<std::string> formatted = layout::Format(*text);
    if (!formatted) return report(check::FirstError(shown, *text, formatted.error()));
    switch (how_) {
      case mode::check:
        if (*formatted == *text) return true;
        status_ = 1;
        return print(support::Concat(shown, "\n"));
      case mode::write:
        // Standard input has no file to go back to.
        if (stdinput) return print(*formatted);
        if (*formatted == *text) return true;
        if (support::Status done = support::Rewrite(*target, *formatted); !done.ok()) {
          return report(support::Concat(path, ": error: ", done.error().Message(), "\n"));
        }
        return true;
      case mode::print:
        return print(*formatted);
    }
    return true;
  }

  int status() const { return status_; }

 private:
  // A file that failed: the run goes on with the next one.
  bool report(const std::string& message) {
    (void)err_.Write(message);
    status_ = 1;
    return true;
  }
  bool print(std::string_view bytes) {
    support::Result<std::size_t> wrote = out_.Write(bytes);
    if (wrote) return true;
    (void)err_.Write(support::Concat("asm-fmt: error: ", wrote.error().Message(), "\n"));
    status_ = 1;
    return false;
  }

  mode how_;
  support::Writer& out_;
  support::Writer& err_;
  int status_ = 0;
};

}  // namespace

support::CommandLine CommandLine() {
  support::CommandLine line(
      "asm-fmt", MENUASM_VERSION, "[-w | --check] FILE...",
      "Writes each assembly FILE (- for standard input) in the canonical layout,\n"
      "to standard output unless told otherwise. A file with a syntax error is left\n"
      "as it is and its first error reported.\n");
  line.AddSwitch("w", "write the result back into each file that changes");
  line.AddSwitch("check", "only list the files that would change; exit status 1 if any");
  return line;
}

int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err) {
  const support::CommandLine line = CommandLine();
  support::ParsedOptions parsed;
  if (std::optional<int> done =
          line.Read(args.empty() ? args : args.subspan(1), parsed, out, err)) {
    return *done;
  }
  const bool write = parsed.Value("w") == "true";
  const bool check = parsed.Value("check") == "true";
  std::string_view fault;
  if (write && check)
    fault = "-w and --check cannot be used together";
  else if (parsed.Positional.empty())
    fault = "no file named";
  if (!fault.empty()) {
    (void)err.Write(line.Fault(fault));
    return 2;
  }
  run files(write ? mode::write : check ? mode::check : mode::print, out, err);
  for (std::string_view path : parsed.Positional) {
    if (!files.file(path)) break;
  }
  return files.status();
}

}  // namespace asmfmt
