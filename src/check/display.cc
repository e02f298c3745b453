// Words of a line are what blanks separate; the mnemonic is word 0.
#include "check/display.h"

#include "asm/menu/menu.h"
#include "lex/scanner.h"

namespace check {
namespace {

using lex::IsBlank;

// Which word of its line a menu entry or a display line writes as its
// display text.
std::optional<std::size_t> displayWord(std::string_view mnemonic) {
  // Words count from 0 at the mnemonic. DOWN has a target before its choice, which puts its
  // display text one word later than in the other entries.
  if (mnemonic == "DOWN") return 3;
  if (assembler::menu::lookupBatchCode(mnemonic) != 0) return 2;
  if (mnemonic == "MOUT" || mnemonic == "MNEXT" || mnemonic == "MPREV") return 1;
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> DisplayTextAt(std::string_view line, std::size_t at) {
  if (at >= line.size() || static_cast<unsigned char>(line[at]) < 0x80) return std::nullopt;
  std::size_t k = 0;
  while (k < line.size() && IsBlank(line[k])) ++k;
  std::size_t end = k;
  while (end < line.size() && lex::IsCapital(line[end])) ++end;
  const std::optional<std::size_t> wanted = displayWord(line.substr(k, end - k));
  if (!wanted) return std::nullopt;
  std::size_t words = 0;
  std::size_t begin = 0;
  // Counts word starts up to `at`. For "DOWN menu 1 café" and 15, blanks at 4, 9 and 11 give words
  // = 3 and begin = 12. Reading k + 1 stays in range because k < at < line.size().
  for (; k < at; ++k) {
    if (IsBlank(line[k]) && !IsBlank(line[k + 1])) {
      ++words;
      begin = k + 1;
    }
  }
  if (words != *wanted) return std::nullopt;
  end = at;
  while (end < line.size() && !IsBlank(line[end]) && line[end] != '#') ++end;
  return line.substr(begin, end - begin);
}

MenuChoice ChoiceOf(std::string_view mnemonic, std::span<const std::string_view> operands) {
  // An operand that is absent reads as empty, so an incomplete entry still gives a MenuChoice.
  auto operand = [&](std::size_t k) {
    return k < operands.size() ? operands[k] : std::string_view();
  };
  const bool down = mnemonic == "DOWN";
  // The fields are views of the caller's text and own nothing.
  MenuChoice c{operand(down ? 1 : 0), operand(down ? 2 : 1), {}, {}};
  // A mnemonic other than DOWN, UP and NEXT is taken as the page before.
  c.Leads = down                 ? "down to "
            : mnemonic == "UP"   ? "up"
            : mnemonic == "NEXT" ? "the next page"
                                 : "the page before";
  if (down) c.Target = operand(0);
  return c;
}

}  // namespace check
