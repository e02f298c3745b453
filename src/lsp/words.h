// The words of a source's lines as the assembler's scanner reads them, each
// with its class for colouring: the one reading that semantic tokens, the
// outline, folding and rename share. A line is read up to the byte where no
// rule matches, which is one Invalid word; reading goes on at the next line.
//
//   lsp::EachLine(text, 0, text.size(), [&](std::span<const lsp::Word> words) { ... });
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "check/display.h"
#include "lex/classes.h"

namespace lsp {

struct Word {
  lex::TokenClass Class = lex::TokenClass::Symbol;
  std::size_t Offset = 0, Size = 0;
  std::size_t Operand = 0;  // among the line's operands from 1; 0 for the mnemonic and comments
};

// Calls `f` with the words of each line that starts in [from, to), from
// the line that holds `from`; lines without a word are passed over.
void EachLine(std::string_view text, std::size_t from, std::size_t to,
              const std::function<void(std::span<const Word>)>& f);

// Whether the caret at `at` writes a flag slot's operand: CATCH's second,
// CROAK's first.
bool InFlagSlot(std::string_view text, std::size_t at);

// The class of a run of capitals.
lex::TokenClass IdentClass(std::string_view word);

// A menu entry as the machine shows it.
using check::ChoiceOf;
using check::MenuChoice;

// What the encoder makes of the instruction line `words` of `text`: its
// opcode, the operands it writes in their order and as what, and those it
// drops, in Markdown; empty for a line that is no instruction.
std::string EncodingText(std::string_view text, std::span<const Word> words);

}  // namespace lsp
