// The steps of asm's run after its command line: the -f stage, assembling,
// and the one message of a failed step. Both streams go through one
// support::Streams, so that messages and bytecode follow the progress lines
// made before them.
#include "assemble/assemble.h"

#include <utility>

#include "asm/parse.h"
#include "asm/pre/processor.h"
#include "logging/logging.h"
#include "support/progress.h"
#include "support/streams.h"
#include "support/text.h"

namespace assemble {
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

support::Result<assembler::pre::processor> load(const Table& table) {
  if (table.Text) return assembler::pre::processor::fromText(table.Path, *table.Text);
  return assembler::pre::processor::newProcessor(table.Path);
}

}  // namespace

int Run(std::string source, const Table& table, support::Writer& rawOut, support::Writer& rawErr,
        support::ProgressLog::Clock clock) {
  support::Streams streams(rawOut, rawErr, clock);
  support::ProgressLog& log = streams.Log();
  support::Writer& out = streams.Out();
  support::Writer& err = streams.Err();
  logToRun records(err);
  // The records that Parse reads are views into `source`, which is why it
  // stays in this frame for the whole run.
  if (!table.Path.empty() || table.Text) {
    support::Result<assembler::pre::processor> preprocessor = load(table);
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

}  // namespace assemble
