// The assembly loop: the whole text is parsed into compact line records
// first, then each real instruction is encoded and written in turn, and each
// run of menu lines as one block when the run ends.
#include "asm/parse.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "asm/batcher.h"
#include "asm/encoder.h"
#include "asm/parser.h"
#include "support/pages.h"
#include "support/progress.h"
#include "support/text.h"
#include "vm/opcodes.h"

namespace assembler {
namespace {

class encodingSink : public InstructionSink {
 public:
  explicit encodingSink(support::Writer& out) : out_(out) {}

  support::Status Take(const Instruction& instruction) override {
    // Made once: up to three progress lines of the instruction print it. In
    // place when it fits, as it nearly always does.
    std::string_view argText;
    if (std::optional<std::size_t> n = instruction.OpArg.TextInto(argBytes_, sizeof argBytes_)) {
      argText = std::string_view(argBytes_, *n);
    } else {
      argText_.clear();
      instruction.OpArg.AppendText(argText_);
      argText = argText_;
    }
    support::ProgressLog& log = support::Progress();
    log.Line("parsing line ", instruction.OpCode, ": ", argText);

    std::optional<vm::Opcode> opcode = vm::OpcodeIndex(instruction.OpCode);
    if (!opcode) {
      support::Result<std::size_t> added =
          batcher_.MenuAdd(out_, instruction.OpCode, instruction.OpArg);
      if (!added) return std::move(added).error();
      total_ += *added;
      return support::Status::Ok();
    }
    support::Result<std::size_t> block = batcher_.MenuExit(out_);
    if (!block) return std::move(block).error();
    total_ += *block;
    support::Result<std::size_t> wrote = parseOne(*opcode, instruction, argText, out_);
    if (!wrote) return std::move(wrote).error();
    total_ += *wrote;

    log.Line("wrote ", support::Decimal(*wrote), " bytes for ", argText);
    return support::Status::Ok();
  }

  support::Result<std::size_t> Finish() {
    support::Result<std::size_t> block = batcher_.Exit(out_);
    if (!block) return block;
    return total_ + *block;
  }

 private:
  support::Writer& out_;
  Batcher batcher_;
  std::size_t total_ = 0;
  // The Arg text form of the line at hand; the string, kept for its room,
  // holds one too long for the array.
  char argBytes_[1024];
  std::string argText_;
};

// One parsed line from the parse to its encoding: the texts as offsets into
// the source and lengths, the numbers by value and a bit per present operand
// field. With 32-bit offsets a record takes 40 bytes, a third of an
// Instruction, so that the lines of a large source fit in memory beside it.
template <typename Offset>
struct storedLine {
  enum : std::uint8_t { hasSym = 1, hasSize = 2, hasFlag = 4, hasSelector = 8, hasDesc = 16 };
  Offset at[4];  // OpCode, Sym, Selector, Desc
  Offset length[4];
  std::uint32_t size;
  std::uint8_t flag;
  std::uint8_t present;
};
static_assert(sizeof(storedLine<std::uint32_t>) == 40);

// Memory for line records in blocks of 2 MiB, aligned so that the system
// can back a block with one huge page when `huge` asks for it: tens of MB of
// records faulted in 4 KiB at a time cost more system time than their
// parsing. Small sources stay on ordinary pages, which are only touched as
// records fill them.
class recordBlock {
 public:
  static constexpr std::size_t BYTES = std::size_t{2} << 20;

  explicit recordBlock(bool huge)
      : data_(static_cast<std::byte*>(::operator new(BYTES, std::align_val_t(BYTES)))) {
    if (huge) support::PreferHugePages(data_.get(), BYTES);
  }
  std::byte* data() const { return data_.get(); }

 private:
  struct release {
    void operator()(std::byte* p) const { ::operator delete(p, std::align_val_t(BYTES)); }
  };
  std::unique_ptr<std::byte, release> data_;
};

// The lines of one text, kept in blocks so that growing never copies them.
template <typename Offset>
class lineStore : public InstructionSink {
 public:
  explicit lineStore(std::string_view text) : text_(text), huge_(text.size() >= kHugeText) {}

  support::Status Take(const Instruction& instruction) override {
    if (next_ == end_) {
      next_ = first(blocks_.emplace_back(huge_));
      end_ = next_ + kBlock;
    }
    line& l = *next_++;
    ++count_;
    const Arg& arg = instruction.OpArg;
    l.present = 0;
    put(l, 0, instruction.OpCode);
    putIf(l, 1, line::hasSym, arg.Sym);
    putIf(l, 2, line::hasSelector, arg.Selector);
    putIf(l, 3, line::hasDesc, arg.Desc);
    if (arg.Size) {
      l.size = *arg.Size;
      l.present |= line::hasSize;
    }
    if (arg.Flag) {
      l.flag = *arg.Flag;
      l.present |= line::hasFlag;
    }
    return support::Status::Ok();
  }

  // Hands each line to `take` in order, as an Instruction; the first error
  // ends the walk and is returned.
  template <typename Take>
  support::Status forEach(Take&& take) const {
    Instruction instruction;
    std::size_t left = count_;
    for (const recordBlock& block : blocks_) {
      const std::size_t n = left < kBlock ? left : kBlock;
      left -= n;
      for (const line *l = first(block), *end = l + n; l != end; ++l) {
        load(*l, instruction);
        SUPPORT_RETURN_IF_ERROR(take(instruction));
      }
    }
    return support::Status::Ok();
  }

 private:
  using line = storedLine<Offset>;
  static constexpr std::size_t kBlock = recordBlock::BYTES / sizeof(line);
  // A text this large holds enough lines to fill a block.
  static constexpr std::size_t kHugeText = std::size_t{4} << 20;

  static line* first(const recordBlock& block) { return reinterpret_cast<line*>(block.data()); }

  // Line `l` as an Instruction, written over `out`.
  void load(const line& l, Instruction& out) const {
    Arg& arg = out.OpArg;
    out.OpCode = view(l, 0);
    arg.Sym = l.present & line::hasSym ? std::optional(view(l, 1)) : std::nullopt;
    arg.Size = l.present & line::hasSize ? std::optional(l.size) : std::nullopt;
    arg.Flag = l.present & line::hasFlag ? std::optional(l.flag) : std::nullopt;
    arg.Selector = l.present & line::hasSelector ? std::optional(view(l, 2)) : std::nullopt;
    arg.Desc = l.present & line::hasDesc ? std::optional(view(l, 3)) : std::nullopt;
  }

  // The parser's texts are views into the text it was given.
  void put(line& l, int field, std::string_view piece) const {
    l.at[field] = static_cast<Offset>(piece.data() - text_.data());
    l.length[field] = static_cast<Offset>(piece.size());
  }
  void putIf(line& l, int field, std::uint8_t bit, std::optional<std::string_view> piece) const {
    if (!piece) return;
    put(l, field, *piece);
    l.present |= bit;
  }
  std::string_view view(const line& l, int field) const {
    return std::string_view(text_.data() + l.at[field], l.length[field]);
  }

  std::string_view text_;
  bool huge_;
  std::vector<recordBlock> blocks_;
  line* next_ = nullptr;  // where the next line goes, in the last block
  line* end_ = nullptr;
  std::size_t count_ = 0;
};

// Parsing the whole text first keeps every syntax error ahead of the first
// byte of output, and reads the text once.
template <typename Offset>
support::Result<std::size_t> assemble(std::string_view text, support::Writer& out) {
  lineStore<Offset> lines(text);
  SUPPORT_RETURN_IF_ERROR(parseSourceInto("file", text, lines));
  encodingSink sink(out);
  SUPPORT_RETURN_IF_ERROR(
      lines.forEach([&](const Instruction& instruction) { return sink.Take(instruction); }));
  return sink.Finish();
}

}  // namespace

support::Result<std::size_t> Parse(std::string_view text, support::Writer& out) {
  if (text.size() <= std::numeric_limits<std::uint32_t>::max()) {
    return assemble<std::uint32_t>(text, out);
  }
  return assemble<std::uint64_t>(text, out);
}

}  // namespace assembler
