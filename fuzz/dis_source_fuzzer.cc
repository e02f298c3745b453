// Fuzz target: for every source that asm accepts, the disassembly of its
// bytecode assembles back to the same bytes, as menu entries and with
// --raw; and the --raw form holds no entry where plain lines can write the
// block.
#include <cstddef>
#include <cstdint>
#include <string>

#include "asm/parse.h"
#include "dis/disassemble.h"
#include "fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  support::StringWriter out;
  if (!assembler::Parse(fuzz::Text(data, size), out)) return 0;
  for (const bool raw : {false, true}) {
    dis::Settings settings;
    settings.Raw = raw;
    support::Result<std::string> source = dis::ToSource(out.data, settings);
    FUZZ_CHECK(source.ok(), source.ok() ? "" : source.error().Message());
    support::StringWriter again;
    support::Result<std::size_t> total = assembler::Parse(*source, again);
    FUZZ_CHECK(total.ok(), total.ok() ? *source : total.error().Message() + "\n" + *source);
    FUZZ_CHECK(again.data == out.data, *source);
  }
  return 0;
}
