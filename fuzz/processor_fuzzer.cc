// Fuzz target: the flag preprocessor's rewriting of arbitrary sources
// against a small fixed table. A rewritten text is in the preprocessor's own
// plain form, so rewriting it again must succeed and change nothing; a
// failure must be a positioned syntax error or a failed lookup. The reader
// of common lines and the token rules must read every text alike.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz.h"
#include "processor.h"

namespace {

// Only values that are tokens of the preprocessor's grammar: a value such as
// +9 is written out as it stands and would not read back.
constexpr std::string_view kTable =
    "name,value,description\n"
    "flag,blocked,9,user is blocked\n"
    "flag,retry,10\n"
    "flag,9lives,12\n"
    "flag,wide,4294967299\n"
    "flag,octal,010\n"
    "flag,99999999999999999999,11\n"
    "flag,retry,13\n";

const cli::processor& fixedProcessor() {
  static const std::optional<cli::processor> loaded = [] {
    std::string path = "/tmp/processor-fuzz-XXXXXX";
    int fd = mkstemp(path.data());
    FUZZ_CHECK(fd >= 0, "cannot make the table file");
    FUZZ_CHECK(write(fd, kTable.data(), kTable.size()) == static_cast<ssize_t>(kTable.size()),
               "cannot write the table file");
    close(fd);
    support::Result<cli::processor> made = cli::processor::newProcessor(path);
    unlink(path.c_str());
    FUZZ_CHECK(made.ok(), made.error().Message());
    return std::optional<cli::processor>(std::move(*made));
  }();
  return *loaded;
}

// The lines of the common shape are read straight from their bytes, the
// rest by the token rules: both must read every text alike.
void checkSameByRules(std::string_view text) {
  support::Result<cli::asmAsm> quick = cli::parsePreprocessorSource(text);
  support::Result<cli::asmAsm> byRules = cli::internal::parsePreprocessorSourceByRules(text);
  FUZZ_CHECK(quick.ok() == byRules.ok(), "one reader failed");
  if (!quick) {
    FUZZ_CHECK(quick.error().Message() == byRules.error().Message(), quick.error().Message());
    return;
  }
  FUZZ_CHECK(quick->Instructions.size() == byRules->Instructions.size(), "line counts differ");
  for (std::size_t i = 0; i < quick->Instructions.size(); ++i) {
    const cli::instruction& a = quick->Instructions[i];
    const cli::instruction& b = byRules->Instructions[i];
    FUZZ_CHECK(a.OpCode == b.OpCode && a.OpArg.has_value() == b.OpArg.has_value(), a.OpCode);
    if (a.OpArg) {
      FUZZ_CHECK(a.OpArg->One == b.OpArg->One && a.OpArg->Two == b.OpArg->Two &&
                     a.OpArg->Three == b.OpArg->Three,
                 a.OpCode);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Quiet();
  const cli::processor& processor = fixedProcessor();
  const std::string_view text = fuzz::Text(data, size);
  checkSameByRules(text);
  support::Result<std::string> once = processor.run(text);
  if (!once) {
    const std::string& message = once.error().Message();
    FUZZ_CHECK(message.starts_with("preprocessor:") ||
                   message.starts_with("no flag registered under key: "),
               message);
    return 0;
  }
  FUZZ_CHECK(once->empty() || once->back() == '\n', "the last line has no line feed");
  FUZZ_CHECK(once->find("\n\n") == std::string::npos && !once->starts_with("\n"),
             "an empty line in the rewritten text");
  support::Result<std::string> twice = processor.run(*once);
  FUZZ_CHECK(twice.ok(), twice.error().Message());
  FUZZ_CHECK(*twice == *once, *once);
  return 0;
}
