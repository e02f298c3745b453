// One scan per line run: the scanner is started at a line's start and reads
// on until it meets a byte that no rule takes or the range's end.
#include "lsp/words.h"

#include <string>
#include <vector>

#include "asm/menu/menu.h"
#include "asm/tokens.h"
#include "vm/opcodes.h"

namespace lsp {

// The opcode table is asked first, so a word that is both an opcode and a batch code comes out as
// Mnemonic; a word in neither table is Capitals.
lex::TokenClass IdentClass(std::string_view word) {
  if (vm::OpcodeIndex(word)) return lex::TokenClass::Mnemonic;
  if (assembler::menu::lookupBatchCode(word) != 0) return lex::TokenClass::Menu;
  return lex::TokenClass::Capitals;
}

bool InFlagSlot(std::string_view text, std::size_t at) {
  bool slot = false;
  // The range of one byte makes EachLine read just the line that holds the caret.
  EachLine(text, at, at + 1, [&](std::span<const Word> words) {
    if (words[0].Offset >= at) return;
    const std::string_view mnemonic = text.substr(words[0].Offset, words[0].Size);
    std::size_t operand = 1;  // the one the caret writes
    for (const Word& w : words) {
      if (w.Operand == 0 || w.Offset > at) continue;
      // A word that ends before the caret is finished, so the next operand is being written; one
      // that touches the caret still is. In "CATCH pin " the caret at 10 gives operand 2, at 9
      // operand 1.
      operand = w.Offset + w.Size < at ? w.Operand + 1 : w.Operand;
    }
    if (at <= words[0].Offset + words[0].Size) return;
    slot = (mnemonic == "CATCH" && operand == 2) || (mnemonic == "CROAK" && operand == 1);
  });
  return slot;
}

void EachLine(std::string_view text, std::size_t from, std::size_t to,
              const std::function<void(std::span<const Word>)>& f) {
  using lex::TokenClass;
  // Backs up to the line's start, since a scan begun inside a line would take an operand for the
  // mnemonic.
  std::size_t base = from;
  while (base > 0 && !lex::IsLineEnd(text[base - 1])) --base;
  std::vector<Word> line;
  std::string_view mnemonic;
  // The span given to `f` points into `line`, which is cleared right after, so `f` must not keep
  // it.
  auto flush = [&] {
    if (!line.empty()) f(line);
    line.clear();
    mnemonic = {};
  };
  while (base < text.size() && base < to) {
    assembler::AsmScanner scanner("", text.substr(base));
    std::size_t next = text.size();
    for (lex::Lexeme t = scanner.Scan(); t.Kind != lex::END_OF_INPUT; t = scanner.Scan()) {
      const std::size_t at = base + scanner.OffsetOf(t.Text.data());
      if (t.Kind == lex::EOL) {
        flush();
        // The next line would start at or past `to`, so reading stops here.
        if (at + t.Text.size() >= to) {
          next = text.size();
          base = text.size();
          break;
        }
        continue;
      }
      if (t.Kind == lex::Whitespace) continue;
      Word w{TokenClass::Symbol, at, t.Text.size(), 0};
      const bool first = line.empty() || (line.size() == 1 && line[0].Class == TokenClass::Invalid);
      switch (t.Kind) {
        case lex::Comment:
          w.Class = TokenClass::Comment;
          break;
        case lex::Ident:
          w.Class = IdentClass(t.Text);
          break;
        case lex::Number:
          // "0" alone is a Number, "017" an Octal.
          w.Class = t.Text.size() > 1 && t.Text[0] == '0' ? TokenClass::Octal : TokenClass::Number;
          break;
        case lex::Quote:
          w.Class = TokenClass::Quote;
          break;
        case lex::Sym:
          break;
        default: {  // no rule takes this byte: the rest of the line is not read
          w.Class = TokenClass::Invalid;
          w.Size = 1;
          line.push_back(w);
          flush();
          std::size_t lf = at;
          while (lf < text.size() && text[lf] != '\n') ++lf;
          next = lf + 1;
          break;
        }
      }
      // The break in the default case leaves only the switch; this one leaves the scan, and the
      // outer loop starts a new scanner after the line feed.
      if (w.Class == TokenClass::Invalid) break;
      if (w.Class != TokenClass::Comment) {
        if (first && mnemonic.empty() && t.Kind == lex::Ident) {
          mnemonic = t.Text;
        } else {
          // Counts the operands already on the line: in "CATCH a 8 1" the 8 gets 2.
          std::size_t n = 1;
          for (const Word& o : line) n += o.Operand != 0;
          w.Operand = n;
          if (t.Kind == lex::Sym &&
              ((mnemonic == "CATCH" && n == 2) || (mnemonic == "CROAK" && n == 1)))
            w.Class = TokenClass::Flag;
        }
      }
      line.push_back(w);
    }
    // Hands over a last line that has no line end.
    flush();
    base = next;
  }
}

}  // namespace lsp
