// Fuzz target: the whole assembly, Parse, into a writer that keeps each write.
// Each write must be one whole encoded instruction, its operands those that
// ShapeOf lists with the line's own values, or one whole menu block of the
// entries just before it, in source order; the total must be the
// bytes written; and when the output fails part-way, Parse must stop with
// the output's own error and no write after it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm/menu/menu.h"
#include "asm/parse.h"
#include "asm/parser.h"
#include "asm/shape.h"
#include "fuzz/fuzz.h"
#include "tests/support/writers.h"
#include "vm/opcodes.h"

namespace {

namespace menu = assembler::menu;

using testsupport::kFullDisk;
using recordingWriter = testsupport::RecordingWriter;

// What one write should be: the instruction `line` under this opcode, or
// the block of these menu entries.
struct step {
  std::optional<vm::Opcode> opcode;
  assembler::Arg arg;
  std::vector<menu::BatchCode> entries;
};

// Reads bytes front to back; every read fails once the bytes run out.
class reader {
 public:
  explicit reader(std::string_view bytes) : rest_(bytes) {}
  bool done() const { return rest_.empty(); }
  std::optional<unsigned> opcode() {
    if (rest_.size() < 2) return std::nullopt;
    unsigned op =
        static_cast<unsigned char>(rest_[0]) * 256u + static_cast<unsigned char>(rest_[1]);
    rest_.remove_prefix(2);
    return op;
  }
  // A symbol operand: a length byte and that many bytes.
  std::optional<std::string_view> text() {
    if (rest_.empty()) return std::nullopt;
    std::size_t n = static_cast<unsigned char>(rest_[0]);
    if (rest_.size() - 1 < n) return std::nullopt;
    std::string_view out = rest_.substr(1, n);
    rest_.remove_prefix(1 + n);
    return out;
  }
  // A number operand: a length byte of 1 to 4, that many bytes, and no
  // leading zero byte unless the value is 0 itself.
  std::optional<std::uint32_t> number() {
    if (rest_.empty()) return std::nullopt;
    std::size_t n = static_cast<unsigned char>(rest_[0]);
    if (n < 1 || n > 4 || rest_.size() - 1 < n) return std::nullopt;
    if (n > 1 && rest_[1] == '\0') return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 1; i <= n; ++i) value = value << 8 | static_cast<unsigned char>(rest_[i]);
    rest_.remove_prefix(1 + n);
    return value;
  }
  std::optional<std::uint8_t> byte() {
    if (rest_.empty()) return std::nullopt;
    const auto b = static_cast<std::uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return b;
  }

 private:
  std::string_view rest_;
};

// The opcode, then each operand that the line's shape lists, with the
// line's own text or value, and nothing after them.
bool isInstruction(std::string_view bytes, vm::Opcode opcode, const assembler::Arg& arg) {
  const assembler::Shape shape = assembler::ShapeOf(opcode, arg);
  if (!shape.Encodable()) return false;
  reader r(bytes);
  if (r.opcode() != opcode) return false;
  const assembler::ShapeRule& rule = shape.Rule();
  for (std::size_t i = 0; i < rule.Count; ++i) {
    const assembler::Operand op = rule.Operands[i];
    using assembler::OperandKind;
    switch (op.Kind) {
      case OperandKind::Symbol: {
        const std::optional<std::string_view> want = op.Of == assembler::Field::Sym ? arg.Sym
                                                     : op.Of == assembler::Field::Selector
                                                         ? arg.Selector
                                                         : arg.Desc;
        if (!want || r.text() != *want) return false;
        break;
      }
      case OperandKind::Number:
        if (r.number() != arg.Size) return false;
        break;
      case OperandKind::FlagByte:
        if (r.byte() != arg.Flag) return false;
        break;
      case OperandKind::SizeText:
        if (r.text() != std::to_string(*arg.Size)) return false;
        break;
      case OperandKind::Star:
        if (r.text() != "*") return false;
        break;
    }
  }
  return r.done();
}

// A menu block of `entries`: a display line for each, HALT, then a match line
// for each, every line an opcode with two symbol operands.
bool isBlock(std::string_view bytes, const std::vector<menu::BatchCode>& entries) {
  reader r(bytes);
  for (menu::BatchCode code : entries) {
    const menu::batchRow& row = menu::batchCode[code - menu::internal::MENU_OFFSET];
    if (r.opcode() != row.display || !r.text() || !r.text()) return false;
  }
  if (r.opcode() != vm::HALT) return false;
  for (menu::BatchCode code : entries) {
    const menu::batchRow& row = menu::batchCode[code - menu::internal::MENU_OFFSET];
    if (r.opcode() != vm::INCMP) return false;
    std::optional<std::string_view> first = r.text();
    if (!first || !r.text()) return false;
    if (!row.takesTarget && *first != row.match) return false;
  }
  return r.done();
}

bool matches(const std::string& write, const step& expected) {
  if (expected.opcode) return isInstruction(write, *expected.opcode, expected.arg);
  return isBlock(write, expected.entries);
}

// The writes a successful run makes, in order. `complete` is false when a
// line has a mnemonic that is neither an opcode nor a menu entry, at which
// Parse must stop.
std::vector<step> plan(const assembler::Asm& parsed, bool& complete) {
  std::vector<step> steps;
  std::vector<menu::BatchCode> batch;
  complete = true;
  for (const assembler::Instruction& line : parsed.Instructions) {
    if (std::optional<vm::Opcode> opcode = vm::OpcodeIndex(line.OpCode)) {
      if (!batch.empty()) steps.push_back(step{std::nullopt, {}, std::move(batch)});
      batch.clear();
      steps.push_back(step{opcode, line.OpArg, {}});
      continue;
    }
    menu::BatchCode code = menu::lookupBatchCode(line.OpCode);
    if (code == 0) {
      complete = false;
      return steps;
    }
    batch.push_back(code);
  }
  if (!batch.empty()) steps.push_back(step{std::nullopt, {}, std::move(batch)});
  return steps;
}

std::size_t bytesOf(const std::vector<std::string>& writes) {
  std::size_t n = 0;
  for (const std::string& w : writes) n += w.size();
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  recordingWriter out;
  support::Result<std::size_t> total = assembler::Parse(text, out, &fuzz::DroppedLog());

  support::Result<assembler::Asm> parsed = assembler::parseSource("file", text);
  if (!parsed) {
    // A source that does not parse writes nothing.
    FUZZ_CHECK(!total.ok() && total.error().Message() == parsed.error().Message(),
               parsed.error().Message());
    FUZZ_CHECK(out.writes.empty(), parsed.error().Message());
    return 0;
  }
  bool complete = false;
  const std::vector<step> steps = plan(*parsed, complete);
  FUZZ_CHECK(out.writes.size() <= steps.size(), "more writes than instructions and blocks");
  for (std::size_t i = 0; i < out.writes.size(); ++i) {
    FUZZ_CHECK(matches(out.writes[i], steps[i]), "a write is not one instruction or one block");
  }
  if (total) {
    FUZZ_CHECK(complete, "an unknown mnemonic was accepted");
    FUZZ_CHECK(out.writes.size() == steps.size(), "an instruction or block was not written");
    FUZZ_CHECK(*total == bytesOf(out.writes), "the total is not the bytes written");
  } else {
    FUZZ_CHECK(!total.error().Message().empty(), "an error without a message");
  }

  // The same run, without progress lines, on an output that fails part-way:
  // the output's error comes back unchanged and nothing is written after it.
  if (out.writes.empty()) return 0;
  recordingWriter failing;
  failing.failAt = out.writes.size() / 2;
  support::Result<std::size_t> cut = assembler::Parse(text, failing);
  FUZZ_CHECK(!cut.ok() && cut.error().Message() == kFullDisk,
             cut.ok() ? "a failed write was reported as success" : cut.error().Message());
  FUZZ_CHECK(failing.writes.size() == *failing.failAt, "a write after the failed one");
  for (std::size_t i = 0; i < failing.writes.size(); ++i) {
    FUZZ_CHECK(failing.writes[i] == out.writes[i], "the writes before the failure differ");
  }
  return 0;
}
