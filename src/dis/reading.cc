// The readings of one instruction. Every operand starts with a length byte
// but the flag, so the structures that fit one offset are few: after the
// opcode, nothing, one text, a text and a second operand (a number for LOAD,
// a text), a text, a number and a flag, or a number and a flag.
#include "dis/reading.h"

#include <array>

#include "support/text.h"

namespace dis {
namespace {

constexpr std::array<std::uint8_t, 256> makeSymbolChars() {
  // 1: may start a symbol, 2: may follow its first character.
  std::array<std::uint8_t, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = 3;
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = 2;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = 2;
  t['_'] = 3;
  for (char c : std::string_view("*.^<>")) t[static_cast<unsigned char>(c)] = 1;
  return t;
}
constexpr std::array<std::uint8_t, 256> symbolChars = makeSymbolChars();

std::uint8_t byteAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// A symbol operand at `at`: its text, or nothing when the length byte or
// the text runs past the end.
bool readText(std::string_view bytes, std::size_t at, std::string_view& text) {
  if (at >= bytes.size()) return false;
  const std::size_t n = byteAt(bytes, at);
  if (bytes.size() - at - 1 < n) return false;
  text = bytes.substr(at + 1, n);
  return true;
}

// A number operand at `at`: 1 to 4 bytes, no leading zero byte (zero is 01 00).
bool readNumber(std::string_view bytes, std::size_t at, std::uint32_t& value, std::size_t& size) {
  if (at >= bytes.size()) return false;
  const std::size_t n = byteAt(bytes, at);
  if (n < 1 || n > 4 || bytes.size() - at - 1 < n) return false;
  if (n > 1 && byteAt(bytes, at + 1) == 0) return false;
  value = 0;
  for (std::size_t i = 0; i < n; ++i) value = value << 8 | byteAt(bytes, at + 1 + i);
  size = 1 + n;
  return true;
}

bool isDisplay(vm::Opcode op) { return op == vm::MOUT || op == vm::MNEXT || op == vm::MPREV; }

// Two texts: a plain line writes them unless the first is "*" and the
// second a symbol other than "*", which every opcode but MOUT writes the
// other way round. A menu block writes a display line (display, choice) and
// a match line (target, choice), whose target may be empty.
void classifyTwoTexts(Reading& r) {
  const bool firstSymbol = IsSymbolText(r.First);
  const bool secondNumber = IsNumberText(r.Second);
  const bool secondSymbol = !secondNumber && IsSymbolText(r.Second);
  if (!secondNumber && !secondSymbol) return;
  r.Plain =
      firstSymbol && (secondNumber || r.Opcode == vm::MOUT || r.First != "*" || r.Second == "*");
  r.MenuLine = (isDisplay(r.Opcode) && firstSymbol) ||
               (r.Opcode == vm::INCMP && (firstSymbol || r.First.empty()));
}

}  // namespace

bool IsSymbolText(std::string_view text) {
  if (text.empty() || (symbolChars[static_cast<unsigned char>(text[0])] & 1) == 0) return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((symbolChars[static_cast<unsigned char>(text[i])] & 2) == 0) return false;
  }
  return true;
}

bool IsNumberText(std::string_view text) {
  if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value <= 0xffffffffu;
}

std::string_view Mnemonic(vm::Opcode opcode) { return vm::internal::opcodeTable[opcode].mnemonic; }

std::size_t ReadAt(std::string_view bytes, std::size_t at, Reading (&out)[kMaxReadings]) {
  if (bytes.size() - at < 2 || byteAt(bytes, at) != 0 ||
      byteAt(bytes, at + 1) > vm::internal::MAX) {
    return 0;
  }
  const auto opcode = static_cast<vm::Opcode>(byteAt(bytes, at + 1));
  const std::size_t operands = at + 2;
  std::size_t n = 0;
  // Appends a reading and keeps the list shortest first, a later one of
  // the same length behind the earlier (a number before a text).
  auto add = [&](Operands form, std::size_t end) -> Reading& {
    std::size_t j = n++;
    while (j > 0 && out[j - 1].End > end) {
      out[j] = out[j - 1];
      --j;
    }
    Reading& r = out[j];
    r = Reading{};
    r.Offset = at;
    r.End = end;
    r.Opcode = opcode;
    r.Form = form;
    r.Plain = true;
    return r;
  };

  add(Operands::None, operands).MenuLine = opcode == vm::HALT;

  std::uint32_t number = 0;
  std::size_t numberSize = 0;
  if (readNumber(bytes, operands, number, numberSize) && operands + numberSize < bytes.size()) {
    Reading& r = add(Operands::NumberFlag, operands + numberSize + 1);
    r.Number = number;
    r.Flag = byteAt(bytes, operands + numberSize);
  }
  std::string_view first;
  if (!readText(bytes, operands, first)) return n;
  const std::size_t second = operands + 1 + first.size();
  const bool firstSymbol = IsSymbolText(first);
  // One text and a number with its flag cannot end at the same offset: the
  // number's length byte is the text's, and the flag is one byte more.
  if (firstSymbol) add(Operands::Text, second).First = first;
  std::size_t size = 0;
  const bool withNumber = firstSymbol && readNumber(bytes, second, number, size);
  if (withNumber && opcode == vm::LOAD) {
    Reading& r = add(Operands::TextNumber, second + size);
    r.First = first;
    r.Number = number;
  }
  std::string_view secondText;
  if (readText(bytes, second, secondText)) {
    Reading two;
    two.Opcode = opcode;
    two.First = first;
    two.Second = secondText;
    classifyTwoTexts(two);
    if (two.Plain || two.MenuLine) {
      Reading& r = add(Operands::TwoTexts, second + 1 + secondText.size());
      r.First = first;
      r.Second = secondText;
      r.Plain = two.Plain;
      r.MenuLine = two.MenuLine;
    }
  }
  if (withNumber && second + size < bytes.size()) {
    Reading& r = add(Operands::TextNumberFlag, second + size + 1);
    r.First = first;
    r.Number = number;
    r.Flag = byteAt(bytes, second + size);
  }
  return n;
}

void AppendPlain(std::string& out, const Reading& r) {
  out.append(Mnemonic(r.Opcode));
  switch (r.Form) {
    case Operands::None:
      return;
    case Operands::Text:
      out.append(" ").append(r.First);
      return;
    case Operands::TextNumber:
      out.append(" ").append(r.First).push_back(' ');
      support::AppendUint(out, r.Number);
      return;
    case Operands::TwoTexts:
      out.append(" ").append(r.First).append(" ").append(r.Second);
      // LOAD writes a number as a number; a text of digits needs a third
      // operand, which is not written.
      if (r.Opcode == vm::LOAD && IsNumberText(r.Second)) out.append(" _");
      return;
    case Operands::NumberFlag:
      out.push_back(' ');
      support::AppendUint(out, r.Number);
      out.push_back(' ');
      support::AppendUint(out, r.Flag);
      return;
    case Operands::TextNumberFlag:
      out.append(" ").append(r.First).push_back(' ');
      support::AppendUint(out, r.Number);
      out.push_back(' ');
      support::AppendUint(out, r.Flag);
      return;
  }
}

}  // namespace dis
