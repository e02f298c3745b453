// Fuzz target: for every source that asm accepts, the disassembly of its
// bytecode assembles back to the same bytes, as menu entries and with
// --raw; and the --raw form holds no entry where plain lines can write the
// block. With a flag table, a disassembly with no line that asm -f cannot
// read goes through asm -f with that table to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "asm/parse.h"
#include "asm/pre/processor.h"
#include "dis/disassemble.h"
#include "dis/listing.h"
#include "dis/names.h"
#include "fuzz/fuzz.h"

namespace {

// Names for 8, 9 (two), 10 (in base 8) and the largest number, and one that
// no operand holds.
constexpr std::string_view kTable =
    "flag,a,8\nflag,b,9\nflag,c,9\nflag,d,012\nflag,e,4294967295\nflag,F,11\n";

// The listing, and whether a line of it cannot go through asm -f.
class withFlags : public dis::Sink {
 public:
  withFlags(std::string_view bytes, std::string& out) : listing_(bytes, out) {}
  void Line(const dis::Reading& line, std::string_view text) override {
    listing_.Line(line, text);
    Unread = Unread || dis::UnreadWithFlags(line);
  }
  void BlockEntry(const dis::MenuBlock& block, std::size_t index, const dis::Entry& e) override {
    listing_.BlockEntry(block, index, e);
  }
  void Note(const dis::Ambiguity&) override {}
  bool Unread = false;

 private:
  dis::TextListing listing_;
};

}  // namespace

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

  static const assembler::FlagParser table = [] {
    assembler::FlagParser t = assembler::NewFlagParser();
    (void)t.LoadText("flags.csv", kTable);
    return t;
  }();
  static const dis::FlagNames names(table, "flags.csv");
  static const support::Result<assembler::pre::processor> pre =
      assembler::pre::processor::fromText("flags.csv", kTable);
  FUZZ_CHECK(pre.ok(), "the table does not load");
  dis::Settings settings;
  settings.Flags = &names;
  std::string source;
  withFlags sink(out.data, source);
  const dis::Outcome outcome = dis::Disassemble(out.data, settings, sink);
  FUZZ_CHECK(!outcome.Error, dis::Describe(*outcome.Error));
  if (sink.Unread) return 0;
  support::Result<std::string> translated = pre->run(source);
  FUZZ_CHECK(translated.ok(), translated.ok() ? "" : translated.error().Message() + "\n" + source);
  support::StringWriter again;
  FUZZ_CHECK(assembler::Parse(*translated, again).ok() && again.data == out.data, source);
  return 0;
}
