// Test helpers for bytecode: a decoder that turns written bytes back into
// readable lines so that a failing test shows instructions rather than bare
// hex, a writer that keeps each write apart and can be made to fail, and a
// capture of the progress log with a fixed clock.
//
//   EXPECT_TRUE(BytesAre(out.Data(), "00 03 03 66 6f 6f 01 20"));
//   // on failure: the hex of both and lines such as LOAD 'foo' #32
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm/shape.h"
#include "support/progress.h"
#include "support/result.h"
#include "support/writer.h"
#include "tests/support/hex.h"
#include "tests/support/writers.h"
#include "vm/opcodes.h"

namespace testutil {

using testsupport::Bytes;
using testsupport::Hex;

namespace internal {

inline std::string opcodeName(unsigned op) {
  for (const auto& row : vm::internal::opcodeTable) {
    if (row.value == op) return std::string(row.mnemonic);
  }
  return "op" + std::to_string(op);
}

// A text operand whose bytes could be a symbol shows as 'text', anything
// else (number operands, odd bytes) as 0x and its hex.
inline std::string operandText(std::string_view bytes) {
  bool symbol = true;
  for (char c : bytes) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string_view("_*.^<>").find(c) != std::string_view::npos;
    symbol = symbol && ok;
  }
  if (symbol) return "'" + std::string(bytes) + "'";
  std::string hex = Hex(bytes);
  std::string out = "0x";
  for (char c : hex) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

// Lines whose operand count the opcode fixes, as in menu blocks: HALT with
// none, display and match lines with two texts. Empty when `bytes` is not
// made of such lines exactly.
inline std::optional<std::string> decodeMenuLines(std::string_view bytes) {
  std::string out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 2) return std::nullopt;
    unsigned op =
        static_cast<unsigned char>(bytes[at]) * 256u + static_cast<unsigned char>(bytes[at + 1]);
    at += 2;
    int operands = 0;
    if (op == vm::MOUT || op == vm::MNEXT || op == vm::MPREV || op == vm::INCMP) {
      operands = 2;
    } else if (op != vm::HALT) {
      return std::nullopt;
    }
    out += opcodeName(op);
    for (int i = 0; i < operands; ++i) {
      if (at >= bytes.size()) return std::nullopt;
      std::size_t n = static_cast<unsigned char>(bytes[at++]);
      if (bytes.size() - at < n) return std::nullopt;
      out += " " + operandText(bytes.substr(at, n));
      at += n;
    }
    out += "\n";
  }
  return out;
}

// The operands of one instruction read as `rule` lists them: true, with
// their text in `out`, when they take up `bytes` exactly.
inline bool readShape(std::string_view bytes, const assembler::ShapeRule& rule, std::string& out,
                      int& looks) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < rule.Count; ++i) {
    if (at >= bytes.size()) return false;
    const std::size_t n = static_cast<unsigned char>(bytes[at]);
    const std::string_view rest = bytes.substr(at + 1);
    switch (rule.Operands[i].Kind) {
      case assembler::OperandKind::FlagByte:
        out += " flag " + operandText(bytes.substr(at, 1));
        at += 1;
        continue;
      case assembler::OperandKind::Number: {
        if (n < 1 || n > 4 || rest.size() < n) return false;
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < n; ++k)
          value = value << 8 | static_cast<unsigned char>(rest[k]);
        // Bytes that read as a symbol just as well more likely are one.
        looks += operandText(rest.substr(0, n))[0] == '\'' ? 0 : 1;
        out += " #" + std::to_string(value);
        at += 1 + n;
        continue;
      }
      case assembler::OperandKind::Symbol:
      case assembler::OperandKind::SizeText:
      case assembler::OperandKind::Star:
        if (rest.size() < n) return false;
        out += " " + operandText(rest.substr(0, n));
        looks += out.back() == '\'' ? 1 : 0;
        at += 1 + n;
        continue;
    }
  }
  return at == bytes.size();
}

inline bool shapeFor(const assembler::ShapeRule& rule, unsigned op) {
  switch (rule.Opcodes) {
    case assembler::OpcodeRule::Any:
      return true;
    case assembler::OpcodeRule::Only:
      return op == rule.Opcode;
    case assembler::OpcodeRule::AllBut:
      return op != rule.Opcode;
  }
  return true;
}

// One instruction, its operands read in the operand shape of the encoder's
// table that fits its bytes best: numbers shown as #value, flag bytes as
// flag 0x.., texts as 'text' or their hex.
inline std::string decodeInstruction(std::string_view bytes) {
  if (bytes.size() < 2) return "?? " + Hex(bytes) + "\n";
  const unsigned op =
      static_cast<unsigned char>(bytes[0]) * 256u + static_cast<unsigned char>(bytes[1]);
  const std::string_view operands = bytes.substr(2);
  std::string best;
  int bestLooks = -1;
  for (const assembler::ShapeRule& rule : assembler::shapeTable) {
    if (!rule.Encodable || !shapeFor(rule, op)) continue;
    std::string text;
    int looks = 0;
    if (readShape(operands, rule, text, looks) && looks > bestLooks) {
      best = text;
      bestLooks = looks;
    }
  }
  if (bestLooks < 0) best = " ?? " + Hex(operands);
  return opcodeName(op) + best + "\n";
}

}  // namespace internal

// Readable lines for the bytes of one write: a menu block line by line, or
// one instruction.
inline std::string Decode(std::string_view bytes) {
  if (bytes.empty()) return "(nothing)\n";
  if (auto lines = internal::decodeMenuLines(bytes)) return *lines;
  return internal::decodeInstruction(bytes);
}

inline testing::AssertionResult BytesAre(std::string_view got, std::string_view wantHex) {
  std::string want = Bytes(wantHex);
  if (got == want) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\n got:  " << Hex(got) << "\n"
                                     << Decode(got) << " want: " << Hex(want) << "\n"
                                     << Decode(want);
}

// The writes one by one, each given as hex; a failure lists both sides
// write by write.
inline testing::AssertionResult WritesAre(const std::vector<std::string>& got,
                                          const std::vector<std::string_view>& wantHex) {
  std::vector<std::string> want;
  for (std::string_view hex : wantHex) want.push_back(Bytes(hex));
  if (got == want) return testing::AssertionSuccess();
  auto list = [](const std::vector<std::string>& writes) {
    std::string out;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      out += " write " + std::to_string(i + 1) + ": " + Hex(writes[i]) + "\n" + Decode(writes[i]);
    }
    return writes.empty() ? std::string(" no writes\n") : out;
  };
  return testing::AssertionFailure() << "\ngot:\n" << list(got) << "want:\n" << list(want);
}

// Keeps every write as its own entry; fails every write from `failAt` (0
// based) on, taking nothing, as a full disk would.
using RecordingWriter = testsupport::RecordingWriter;

// A progress log into a buffer, with a fixed clock, to hand to the code
// under test (Log()); Messages() returns the lines written since, without
// timestamps.
class ProgressCapture {
 public:
  ProgressCapture() = default;
  ProgressCapture(const ProgressCapture&) = delete;
  ProgressCapture& operator=(const ProgressCapture&) = delete;

  support::ProgressLog* Log() { return &log_; }

  std::vector<std::string> Messages() {
    log_.Flush();
    std::vector<std::string> out;
    std::string_view all = sink_.data;
    while (!all.empty()) {
      std::size_t end = all.find('\n');
      std::string_view line = all.substr(0, end);
      // "YYYY/MM/DD HH:MM:SS " in front of every message.
      out.emplace_back(line.size() >= 20 && line[19] == ' ' ? line.substr(20) : line);
      if (end == std::string_view::npos) break;
      all.remove_prefix(end + 1);
    }
    sink_.data.clear();
    return out;
  }

 private:
  support::StringWriter sink_;
  support::ProgressLog log_{sink_, []() -> std::int64_t { return 1700000000; }};
};

}  // namespace testutil
