// Fuzz target: the whole assembly, Parse, into a writer that keeps each write.
// Each write must be one whole encoded instruction, or one whole menu block
// of the entries just before it, in source order; the total must be the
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
#include "fuzz/fuzz.h"
#include "tests/support/writers.h"
#include "vm/opcodes.h"

namespace {

namespace menu = assembler::menu;

using testsupport::kFullDisk;
using recordingWriter = testsupport::RecordingWriter;

// What one write should be: an instruction with this opcode, or the block of
// these menu entries.
struct step {
  std::optional<vm::Opcode> opcode;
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
  bool number() {
    if (rest_.empty()) return false;
    std::size_t n = static_cast<unsigned char>(rest_[0]);
    if (n < 1 || n > 4 || rest_.size() - 1 < n) return false;
    if (n > 1 && rest_[1] == '\0') return false;
    rest_.remove_prefix(1 + n);
    return true;
  }
  bool byte() {
    if (rest_.empty()) return false;
    rest_.remove_prefix(1);
    return true;
  }

 private:
  std::string_view rest_;
};

// The operands after an instruction's opcode fit one of the operand shapes:
// none, symbol, two symbols, symbol and number, number and flag byte, or
// symbol, number and flag byte.
bool isInstruction(std::string_view bytes, vm::Opcode opcode) {
  reader r(bytes);
  if (r.opcode() != opcode) return false;
  const std::string_view operands = bytes.substr(2);
  if (operands.empty()) return true;
  auto fits = [&](auto&& shape) {
    reader s(operands);
    return shape(s) && s.done();
  };
  return fits([](reader& s) { return s.text().has_value(); }) ||
         fits([](reader& s) { return s.text() && s.text(); }) ||
         fits([](reader& s) { return s.text() && s.number(); }) ||
         fits([](reader& s) { return s.number() && s.byte(); }) ||
         fits([](reader& s) { return s.text() && s.number() && s.byte(); });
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
  if (expected.opcode) return isInstruction(write, *expected.opcode);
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
      if (!batch.empty()) steps.push_back(step{std::nullopt, std::move(batch)});
      batch.clear();
      steps.push_back(step{opcode, {}});
      continue;
    }
    menu::BatchCode code = menu::lookupBatchCode(line.OpCode);
    if (code == 0) {
      complete = false;
      return steps;
    }
    batch.push_back(code);
  }
  if (!batch.empty()) steps.push_back(step{std::nullopt, std::move(batch)});
  return steps;
}

std::size_t bytesOf(const std::vector<std::string>& writes) {
  std::size_t n = 0;
  for (const std::string& w : writes) n += w.size();
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Quiet();
  const std::string_view text = fuzz::Text(data, size);
  recordingWriter out;
  support::Result<std::size_t> total = assembler::Parse(text, out);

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

  // The same run on an output that fails part-way: the output's error comes
  // back unchanged and nothing is written after it.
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
