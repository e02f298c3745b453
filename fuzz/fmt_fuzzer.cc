// Fuzz target: the canonical layout changes nothing that a run of asm shows.
// For every source s with f = Format(s): Parse gives the same writes, the
// same progress lines (under a fixed clock) and the same outcome for f as
// for s, an error differing at most in its place; the flag preprocessor,
// with a small fixed table, gives the same rewritten text and progress
// lines, or fails alike; Format(f) is f. A source that Format refuses is
// one that asm refuses, with the same first error.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "asm/parse.h"
#include "asm/pre/processor.h"
#include "fuzz/fuzz.h"
#include "fuzz/processor.h"
#include "layout/format.h"
#include "support/progress.h"
#include "tests/support/writers.h"

namespace {

// Names in every place a flag can stand, digit-led ones among them, and
// values of every form the assembler reads differently (octal, too wide).
constexpr std::string_view kTable =
    "name,value,description\n"
    "flag,blocked,9,user is blocked\n"
    "flag,retry,10\n"
    "flag,9lives,12\n"
    "flag,octal,010\n"
    "flag,wide,4294967299\n";

const assembler::pre::processor& fixedProcessor() {
  static const assembler::pre::processor loaded = fuzz::LoadProcessor(kTable);
  return loaded;
}

std::int64_t fixedClock() { return 0; }

// What a run shows: its writes, its progress lines, and its outcome.
struct shown {
  std::vector<std::string> writes;
  std::string progress;
  bool ok = false;
  std::string outcome;  // the rewritten text, the byte total, or the error without its place
};

support::StringWriter& progressLog() {
  static support::StringWriter log;
  return log;
}

support::ProgressLog& progress() {
  static support::ProgressLog log(progressLog(), fixedClock);
  return log;
}

std::string takeProgress() {
  progress().Flush();
  std::string lines = std::move(progressLog().data);
  progressLog().data.clear();
  return lines;
}

template <typename T>
void settle(shown& run, const support::Result<T>& result) {
  run.progress = takeProgress();
  run.ok = result.ok();
  if (!result.ok()) {
    run.outcome = result.error().Description();
  } else if constexpr (std::is_same_v<T, std::string>) {
    run.outcome = *result;
  } else {
    run.outcome = std::to_string(*result);
  }
}

shown assemble(std::string_view text) {
  testsupport::RecordingWriter out;
  support::Result<std::size_t> total = assembler::Parse(text, out, &progress());
  shown run;
  settle(run, total);
  run.writes = std::move(out.writes);
  return run;
}

shown preprocess(std::string_view text) {
  shown run;
  settle(run, fixedProcessor().run(text, &progress()));
  return run;
}

bool same(const shown& a, const shown& b) {
  return a.writes == b.writes && a.progress == b.progress && a.ok == b.ok && a.outcome == b.outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)fixedProcessor();
  takeProgress();
  const std::string_view source = fuzz::Text(data, size);

  support::Result<std::string> formatted = layout::Format(source);
  if (!formatted) {
    // Refused: asm's own first error, place and all.
    testsupport::RecordingWriter out;
    support::Result<std::size_t> total = assembler::Parse(source, out, &progress());
    takeProgress();
    FUZZ_CHECK(!total.ok(), "a source that asm assembles was refused");
    FUZZ_CHECK(total.error().Message() == formatted.error().Message(),
               formatted.error().Message() + " | " + total.error().Message());
    FUZZ_CHECK(!preprocess(source).ok, "a source that the preprocessor reads was refused");
    return 0;
  }
  const std::string& f = *formatted;
  FUZZ_CHECK(same(assemble(source), assemble(f)), "asm shows something else after formatting");
  FUZZ_CHECK(same(preprocess(source), preprocess(f)),
             "asm -f shows something else after formatting");

  support::Result<std::string> again = layout::Format(f);
  FUZZ_CHECK(again.ok(), again.error().Message());
  FUZZ_CHECK(*again == f, "formatting a formatted source changed it");
  return 0;
}
