// Fuzz target: any bytes either fail to disassemble, with an error at the
// offset where the partial source ends, or disassemble to a source that assembles back to
// exactly those bytes, in both forms; --strict fails or agrees.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "asm/parse.h"
#include "dis/disassemble.h"
#include "dis/listing.h"
#include "fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Text(data, size);
  for (const bool raw : {false, true}) {
    dis::Settings settings;
    settings.Raw = raw;
    std::string source;
    dis::TextListing listing(bytes, source);
    const dis::Outcome outcome = dis::Disassemble(bytes, settings, listing);
    if (outcome.Error) {
      const dis::Failure& f = *outcome.Error;
      const std::string message = dis::Describe(f);
      // The partial source ends where the error is.
      FUZZ_CHECK(f.Offset <= bytes.size() && outcome.Decoded == f.Offset, message);
      FUZZ_CHECK(f.Why != dis::Stop::NoOpcode || f.Found == bytes.substr(f.Offset, 2), message);
      FUZZ_CHECK(f.Why != dis::Stop::PastEnd ||
                     (f.Asked > f.Left && f.Offset + 1 + f.Left == bytes.size()),
                 message);
    } else {
      FUZZ_CHECK(outcome.Decoded == bytes.size(), "bytes left over without an error");
    }
    // Whatever was printed, partial or not, writes the bytes it says it does.
    support::StringWriter again;
    support::Result<std::size_t> total = assembler::Parse(source, again);
    FUZZ_CHECK(total.ok(), total.ok() ? source : total.error().Message() + "\n" + source);
    FUZZ_CHECK(again.data == bytes.substr(0, outcome.Decoded), source);

    settings.Strict = true;
    support::Result<std::string> strict = dis::ToSource(bytes, settings);
    FUZZ_CHECK(!strict.ok() || (!outcome.Error && *strict == source),
               "--strict accepts what the default refuses, or prints it otherwise");
  }
  return 0;
}
