// The assembly loop: the whole text is checked first, then read again line
// by line, each real instruction encoded and written in turn, and each run
// of menu lines as one block when the run ends.
#include "asm/parse.h"

#include <cstddef>
#include <optional>
#include <string>

#include "asm/batcher.h"
#include "asm/encoder.h"
#include "asm/parser.h"
#include "support/progress.h"
#include "support/text.h"
#include "vm/opcodes.h"

namespace assembler {
namespace {

// `Logged`: whether there is a log, fixed when the loop is made, so that a
// run with progress lines tests for none per line.
template <bool Logged>
class encodingSink : public InstructionSink {
 public:
  encodingSink(support::Writer& out, support::ProgressLog* log)
      : out_(out), log_(log), lines_{log, {}}, batcher_(log) {}

  support::Status Take(const Instruction& instruction) override {
    // Made once, and only for a log: up to three progress lines of the
    // instruction print it. In place when it fits, as it nearly always does.
    std::string_view argText;
    if constexpr (Logged) {
      if (std::optional<std::size_t> n = instruction.OpArg.TextInto(argBytes_, sizeof argBytes_)) {
        argText = std::string_view(argBytes_, *n);
      } else {
        argText_.clear();
        instruction.OpArg.AppendText(argText_);
        argText = argText_;
      }
      log_->Line("parsing line ", instruction.OpCode, ": ", argText);
      lines_.ArgText = argText;
    }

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
    // Encoded here and written from here, one call less between this loop
    // and the system call.
    InstructionBytes bytes;
    SUPPORT_RETURN_IF_ERROR(encodeOne(bytes, *opcode, instruction, Logged ? &lines_ : nullptr));
    support::Result<std::size_t> wrote = out_.Write(bytes.View());
    if (!wrote) return std::move(wrote).error();
    total_ += *wrote;

    if constexpr (Logged) log_->Line("wrote ", support::Decimal(*wrote), " bytes for ", argText);
    return support::Status::Ok();
  }

  support::Result<std::size_t> Finish() {
    support::Result<std::size_t> block = batcher_.Exit(out_);
    if (!block) return block;
    return total_ + *block;
  }

 private:
  support::Writer& out_;
  support::ProgressLog* log_;
  // The log and the line's Arg text, for the encoder's progress line.
  LineLog lines_;
  Batcher batcher_;
  std::size_t total_ = 0;
  // The Arg text form of the line at hand; the string, kept for its room,
  // holds one too long for the array.
  char argBytes_[1024];
  std::string argText_;
};

// The text is read twice: once to check all of it, so that every syntax
// error comes ahead of the first byte of output, then again to encode it
// line by line. Reading a line again costs less than keeping it: the records
// of a large source took twice its size in fresh memory.
template <bool Logged>
support::Result<std::size_t> encodeSource(std::string_view text, support::Writer& out,
                                          support::ProgressLog* log) {
  encodingSink<Logged> sink(out, log);
  SUPPORT_RETURN_IF_ERROR(parseSourceInto("file", text, sink));
  return sink.Finish();
}

}  // namespace

support::Result<std::size_t> Parse(std::string_view text, support::Writer& out,
                                   support::ProgressLog* log) {
  SUPPORT_RETURN_IF_ERROR(checkSource("file", text));
  if (log != nullptr) return encodeSource<true>(text, out, log);
  return encodeSource<false>(text, out, nullptr);
}

}  // namespace assembler
