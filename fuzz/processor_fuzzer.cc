// Fuzz target: the flag preprocessor's rewriting of arbitrary sources
// against a small fixed table. A rewritten text is in the preprocessor's own
// plain form, so rewriting it again must succeed and change nothing; a
// failure must be a positioned syntax error or a failed lookup; rewriting
// in the source's own buffer must give the same outcome.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "asm/pre/processor.h"
#include "fuzz/fuzz.h"
#include "fuzz/processor.h"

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

const assembler::pre::processor& fixedProcessor() {
  static const assembler::pre::processor loaded = fuzz::LoadProcessor(kTable);
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const assembler::pre::processor& processor = fixedProcessor();
  const std::string_view text = fuzz::Text(data, size);
  support::Result<std::string> once = processor.run(text);
  // Rewriting in the source's own buffer changes nothing of the outcome.
  support::Result<std::string> inPlace = processor.runInPlace(std::string(text));
  FUZZ_CHECK(inPlace.ok() == once.ok(), "in place, another outcome");
  FUZZ_CHECK(inPlace.ok() ? *inPlace == *once
                          : inPlace.error().Description() == once.error().Description(),
             "in place, another text or error");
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
