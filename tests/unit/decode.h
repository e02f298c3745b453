// Test helpers for bytecode: the disassembler's reading of written bytes as
// readable lines, so that a failing test shows instructions rather than bare
// hex, a writer that keeps each write apart and can be made to fail, and a
// capture of the progress log with a fixed clock.
//
//   EXPECT_TRUE(BytesAre(out.Data(), "00 03 03 66 6f 6f 01 20"));
//   // on failure: the hex of both and lines such as LOAD foo 32
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dis/reading.h"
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

// A text operand whose bytes could be a symbol shows as 'text', anything
// else as 0x and its hex.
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

// The lines of a menu block as the disassembler reads them: HALT, and
// display and match lines with their two texts. Empty when `bytes` is not
// made of such lines exactly.
inline std::optional<std::string> decodeMenuLines(std::string_view bytes) {
  std::string out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    dis::Reading found[dis::kMaxReadings];
    const std::size_t n = dis::ReadAt(bytes, at, found);
    const dis::Reading* line = nullptr;
    for (std::size_t i = 0; i < n && line == nullptr; ++i) {
      if (found[i].MenuLine) line = &found[i];
    }
    if (line == nullptr) return std::nullopt;
    out += dis::Mnemonic(line->Opcode);
    if (line->Opcode != vm::HALT) {
      out += " " + operandText(line->First) + " " + operandText(line->Second);
    }
    out += "\n";
    at = line->End;
  }
  return out;
}

// One instruction as the disassembler reads it: the plain source line that
// writes exactly these bytes, or the opcode and the hex of the rest.
inline std::string decodeInstruction(std::string_view bytes) {
  dis::Reading found[dis::kMaxReadings];
  const std::size_t n = dis::ReadAt(bytes, 0, found);
  for (std::size_t i = 0; i < n; ++i) {
    if (found[i].End != bytes.size() || !found[i].Plain) continue;
    std::string line;
    dis::AppendPlain(line, found[i]);
    return line + "\n";
  }
  if (n == 0) return "?? " + Hex(bytes) + "\n";
  return std::string(dis::Mnemonic(found[0].Opcode)) + " ?? " + Hex(bytes.substr(2)) + "\n";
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
