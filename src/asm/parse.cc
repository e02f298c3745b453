// The assembly loop: each real instruction is encoded and written the moment
// its line is read, each run of menu lines as one block when the run ends.
#include "asm/parse.h"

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

class encodingSink : public InstructionSink {
 public:
  explicit encodingSink(support::Writer& out) : out_(out) {}

  support::Status Take(const Instruction& instruction) override {
    std::string& line = support::Progress().Begin();
    line.append("parsing line ").append(instruction.OpCode).append(": ");
    instruction.OpArg.AppendText(line);
    support::Progress().End();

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
    support::Result<std::size_t> wrote = parseOne(*opcode, instruction, out_);
    if (!wrote) return std::move(wrote).error();
    total_ += *wrote;

    std::string& done = support::Progress().Begin();
    done.append("wrote ");
    support::AppendUint(done, *wrote);
    done.append(" bytes for ");
    instruction.OpArg.AppendText(done);
    support::Progress().End();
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
};

}  // namespace

support::Result<std::size_t> Parse(std::string_view text, support::Writer& out) {
  // Checking the whole text first keeps every syntax error ahead of the
  // first byte of output; encoding on the second reading keeps no list of
  // instructions in memory.
  SUPPORT_RETURN_IF_ERROR(parseSourceEach("file", text, nullptr));
  encodingSink sink(out);
  SUPPORT_RETURN_IF_ERROR(parseSourceEach("file", text, &sink));
  return sink.Finish();
}

}  // namespace assembler
