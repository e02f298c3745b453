// Fuzz target: any bytes either fail to disassemble, with an error at the
// offset where the partial source ends, or disassemble to a source that assembles back to
// exactly those bytes, in both forms; --strict fails or agrees; a menu
// block comes entry by entry, in order and in place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "asm/parse.h"
#include "dis/disassemble.h"
#include "dis/listing.h"
#include "fuzz/fuzz.h"

namespace {

// The listing, with a check that each block comes as its entries in order,
// each display line where the last one ended, each match line likewise from
// just past the HALT, the last one at the block's end.
class checkedListing : public dis::Sink {
 public:
  checkedListing(std::string_view bytes, std::string& out) : listing_(bytes, out) {}
  void Line(const dis::Reading& line, std::string_view text) override {
    FUZZ_CHECK(!inBlock_, "a line inside a block");
    listing_.Line(line, text);
  }
  void Block(const dis::MenuBlock& block) override {
    FUZZ_CHECK(!inBlock_ && block.Entries > 0, "a block inside a block, or an empty one");
    inBlock_ = true;
    next_ = 0;
    display_ = block.Offset;
    match_ = block.Halt + 2;
  }
  void BlockEntry(const dis::MenuBlock& block, std::size_t index, const dis::Entry& e) override {
    FUZZ_CHECK(inBlock_ && index == next_++, "entries out of order");
    FUZZ_CHECK(e.Display.Offset == display_ && e.Match.Offset == match_, e.Text);
    display_ = e.Display.End;
    match_ = e.Match.End;
    FUZZ_CHECK(index + 1 < block.Entries || (display_ == block.Halt && match_ == block.End),
               "the last entry does not end the block");
    listing_.BlockEntry(block, index, e);
  }
  void BlockEnd(const dis::MenuBlock& block) override {
    FUZZ_CHECK(inBlock_ && next_ == block.Entries, "a block ended short");
    inBlock_ = false;
  }
  void Note(const dis::Ambiguity& note) override { listing_.Note(note); }

 private:
  dis::TextListing listing_;
  bool inBlock_ = false;
  std::size_t next_ = 0, display_ = 0, match_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Text(data, size);
  for (const bool raw : {false, true}) {
    dis::Settings settings;
    settings.Raw = raw;
    std::string source;
    checkedListing listing(bytes, source);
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
      FUZZ_CHECK(f.Why != dis::Stop::BadNumber || (f.Asked >= 2 && f.Asked <= 8 &&
                                                   f.Found == bytes.substr(f.Offset + 1, f.Asked)),
                 message);
      FUZZ_CHECK(f.Why != dis::Stop::Source || (f.Offset == 0 && dis::LooksLikeSource(bytes)),
                 message);
    } else {
      FUZZ_CHECK(outcome.Decoded == bytes.size(), "bytes left over without an error");
    }
    // Whatever was printed, partial or not, writes the bytes it says it does.
    support::StringWriter again;
    support::Result<std::size_t> total = assembler::Parse(source, again);
    FUZZ_CHECK(total.ok(), total.ok() ? source : total.error().Message() + "\n" + source);
    FUZZ_CHECK(again.data == bytes.substr(0, outcome.Decoded), source);

    // Without offsets, the same lines without their comments.
    settings.Offsets = false;
    support::Result<std::string> bare = dis::ToSource(bytes, settings);
    if (bare.ok()) {
      std::string stripped;
      for (std::size_t at = 0; at < source.size();) {
        const std::size_t end = source.find('\n', at);
        std::string_view line = std::string_view(source).substr(at, end - at);
        line = line.substr(0, line.find("  # "));
        stripped.append(line.substr(0, line.find_last_not_of(' ') + 1)).push_back('\n');
        at = end + 1;
      }
      FUZZ_CHECK(*bare == stripped, "--no-offsets prints other lines:\n" + *bare);
    }
    settings.Offsets = true;

    settings.Strict = true;
    support::Result<std::string> strict = dis::ToSource(bytes, settings);
    FUZZ_CHECK(!strict.ok() || (!outcome.Error && *strict == source),
               "--strict accepts what the default refuses, or prints it otherwise");
  }
  return 0;
}
