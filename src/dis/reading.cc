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
  Reading base;
  base.Offset = at;
  base.Opcode = byteAt(bytes, at + 1);
  const std::size_t operands = at + 2;
  std::size_t n = 0;

  Reading none = base;
  none.End = operands;
  none.Plain = true;
  none.MenuLine = base.Opcode == vm::HALT;
  out[n++] = none;

  // The readings that start with a number, and those that start with a text
  // (a text's length byte may be a number's as well).
  Reading numberFlag = base;
  std::size_t numberSize = 0;
  const bool numberFirst = readNumber(bytes, operands, numberFlag.Number, numberSize) &&
                           operands + numberSize < bytes.size();
  std::string_view first;
  const bool textFirst = readText(bytes, operands, first);
  const std::size_t second = operands + 1 + first.size();

  Reading text = base;
  if (textFirst && IsSymbolText(first)) {
    text.Form = Operands::Text;
    text.First = first;
    text.End = second;
    text.Plain = true;
  }
  // Number and flag, and one text, cannot end at the same offset: the
  // number's length byte is the text's, and the flag is one byte more.
  Reading candidates[kMaxReadings - 1];
  std::size_t count = 0;
  if (text.Plain) candidates[count++] = text;
  if (numberFirst) {
    numberFlag.Form = Operands::NumberFlag;
    numberFlag.Flag = byteAt(bytes, operands + numberSize);
    numberFlag.End = operands + numberSize + 1;
    numberFlag.Plain = true;
    candidates[count++] = numberFlag;
  }
  if (textFirst) {
    Reading withNumber = base;
    std::size_t size = 0;
    const bool firstSymbol = IsSymbolText(first);
    if (firstSymbol && readNumber(bytes, second, withNumber.Number, size)) {
      withNumber.First = first;
      if (base.Opcode == vm::LOAD) {
        withNumber.Form = Operands::TextNumber;
        withNumber.End = second + size;
        withNumber.Plain = true;
        candidates[count++] = withNumber;
      }
    }
    std::string_view secondText;
    if (readText(bytes, second, secondText)) {
      Reading two = base;
      two.Form = Operands::TwoTexts;
      two.First = first;
      two.Second = secondText;
      two.End = second + 1 + secondText.size();
      classifyTwoTexts(two);
      if (two.Plain || two.MenuLine) candidates[count++] = two;
    }
    if (firstSymbol && size > 0 && second + size < bytes.size()) {
      withNumber.Form = Operands::TextNumberFlag;
      withNumber.Flag = byteAt(bytes, second + size);
      withNumber.End = second + size + 1;
      withNumber.Plain = true;
      candidates[count++] = withNumber;
    }
  }
  // Shortest first; for one length the earlier candidate (a number before
  // a text) stays first.
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t j = n;
    while (j > 1 && out[j - 1].End > candidates[i].End) {
      out[j] = out[j - 1];
      --j;
    }
    out[j] = candidates[i];
    ++n;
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
