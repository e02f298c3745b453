// The driver: options, reading the source, the -f stage, assembling, and
// the one message of a failed step. Both streams go through one
// support::Streams, so that messages and bytecode follow the progress lines
// made before them.
#include "cli.h"

#include <string>

#include "asm/parse.h"
#include "asm/pre/processor.h"
#include "logging/logging.h"
#include "support/file.h"
#include "support/options.h"
#include "support/progress.h"
#include "support/streams.h"
#include "support/text.h"

namespace cli {
namespace {

// Domain log records go to the run's standard error, behind the progress
// lines, and back to where they went once the run is over.
class logToRun {
 public:
  explicit logToRun(support::Writer& err) : previous_(logging::LogWriter) {
    logging::LogWriter = &err;
  }
  logToRun(const logToRun&) = delete;
  logToRun& operator=(const logToRun&) = delete;
  ~logToRun() { logging::LogWriter = previous_; }

 private:
  support::Writer* previous_;
};

int fail(support::Writer& err, std::string_view prefix, const support::Error& error) {
  // A failed write to standard error leaves nowhere to report it.
  (void)err.Write(support::Concat(prefix, error.Message(), "\n"));
  return 1;
}

}  // namespace

int Run(std::span<const std::string_view> args, support::Writer& rawOut, support::Writer& rawErr,
        support::ProgressLog::Clock clock) {
  support::Streams streams(rawOut, rawErr, clock);
  support::ProgressLog& log = streams.Log();
  support::Writer& out = streams.Out();
  support::Writer& err = streams.Err();
  logToRun records(err);
  std::string_view program = args.empty() ? std::string_view() : args[0];
  support::Options options;
  options.AddString("f", "preprocessor data to load");
  support::Result<support::ParsedOptions> parsed =
      options.Parse(args.empty() ? args : args.subspan(1));
  if (!parsed) {
    (void)err.Write(support::Concat(parsed.error().Message(), "\n", options.Usage(program)));
    return 2;
  }
  if (parsed->Help) {
    (void)err.Write(options.Usage(program));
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
    support::Result<std::string> rewritten = preprocessor->runInPlace(std::move(source), &log);
    if (!rewritten) return fail(err, "preprocess error: ", rewritten.error());
    source = std::move(*rewritten);
  }
  log.Line("preprocessor done");

  support::Result<std::size_t> total = assembler::Parse(source, out, &log);
  if (!total) return fail(err, "parse error: ", total.error());
  log.Line("parsed total ", support::Decimal(*total), " bytes");
  return 0;
}

}  // namespace cli
