// The driver: options, reading the source, the -f stage, assembling, and
// the one message of a failed step. Every message first flushes the
// progress log, so that the lines on standard error keep their order.
#include "cli.h"

#include <string>

#include "asm/parse.h"
#include "asm/pre/processor.h"
#include "support/file.h"
#include "support/options.h"
#include "support/progress.h"
#include "support/text.h"

namespace cli {
namespace {

// Progress lines gathered during a step reach standard error by the time
// the step is over, whichever way Run returns.
class FlushOnExit {
 public:
  FlushOnExit() = default;
  FlushOnExit(const FlushOnExit&) = delete;
  FlushOnExit& operator=(const FlushOnExit&) = delete;
  ~FlushOnExit() { support::Progress().Flush(); }
};

void report(support::Writer& err, std::string_view text) {
  support::Progress().Flush();
  // A failed write to standard error leaves nowhere to report it.
  (void)err.Write(text);
}

int fail(support::Writer& err, std::string_view prefix, const support::Error& error) {
  report(err, support::Concat(prefix, error.Message(), "\n"));
  return 1;
}

}  // namespace

support::Result<std::size_t> OutputWriter::Write(std::string_view bytes) {
  support::Progress().Flush();
  if (fd_ != nullptr) return fd_->Write(bytes);
  return out_.Write(bytes);
}

int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err) {
  FlushOnExit flushOnExit;
  std::string_view program = args.empty() ? std::string_view() : args[0];
  support::Options options;
  options.AddString("f", "preprocessor data to load");
  support::Result<support::ParsedOptions> parsed =
      options.Parse(args.empty() ? args : args.subspan(1));
  if (!parsed) {
    report(err, support::Concat(parsed.error().Message(), "\n", options.Usage(program)));
    return 2;
  }
  if (parsed->Help) {
    report(err, options.Usage(program));
    return 0;
  }
  if (parsed->Positional.empty()) return 1;

  support::Result<std::string> read = support::ReadFile(parsed->Positional[0]);
  if (!read) return fail(err, "read error: ", read.error());
  // The records that Parse reads are views into this text, which is why it
  // stays in this frame for the whole run.
  std::string source = std::move(*read);

  // An empty -f value means no preprocessing, as if -f were not given.
  if (std::string_view table = parsed->Value("f"); !table.empty()) {
    support::Result<assembler::pre::processor> preprocessor =
        assembler::pre::processor::newProcessor(table);
    if (!preprocessor) return fail(err, "preprocessor load error: ", preprocessor.error());
    support::Result<std::string> rewritten = preprocessor->run(source);
    if (!rewritten) return fail(err, "preprocess error: ", rewritten.error());
    source = std::move(*rewritten);
  }
  support::Progress().Line("preprocessor done");

  support::Result<std::size_t> total = assembler::Parse(source, out);
  if (!total) return fail(err, "parse error: ", total.error());
  support::Progress().Line("parsed total ", support::Decimal(*total), " bytes");
  return 0;
}

}  // namespace cli
