// Fuzz target: any bytes either fail to disassemble, with an error at an
// offset inside them, or disassemble to a source that assembles back to
// exactly those bytes, in both forms; --strict fails or agrees.
#include <cstddef>
#include <cstdint>
#include <string>

#include "asm/parse.h"
#include "dis/disassemble.h"
#include "dis/listing.h"
#include "fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Quiet();
  const std::string_view bytes = fuzz::Text(data, size);
  for (const bool raw : {false, true}) {
    dis::Settings settings;
    settings.Raw = raw;
    std::string source;
    dis::TextListing listing(bytes, source);
    const dis::Outcome outcome = dis::Disassemble(bytes, settings, listing);
    if (outcome.Error) {
      FUZZ_CHECK(outcome.Error->Offset <= bytes.size() && outcome.Decoded <= outcome.Error->Offset,
                 outcome.Error->Message);
      FUZZ_CHECK(!outcome.Error->Message.empty(), "an error without a message");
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
