// The preprocessor's line grammar, read by hand over the engine's cursor:
// Ident [Whitespace operands] [Comment] EOL, the operands being up to three
// words of Sym or NumFirst.
#include "preprocessor_syntax.h"

#include <algorithm>

#include "lex/cursor.h"
#include "lex/instructions.h"
#include "lex/lexer.h"
#include "support/pages.h"

namespace cli {
namespace {

bool isOperand(lex::TokenKind kind) { return kind == pretoken::Sym || kind == pretoken::NumFirst; }

// Takes the significant token under the cursor into `slot` when it is an
// operand; blanks after it go with the next look.
bool takeOperand(lex::Cursor& cursor, std::optional<std::string_view>& slot) {
  const lex::Lexeme& next = cursor.PeekSignificant();
  if (!isOperand(next.Kind)) return false;
  slot = next.Text;
  cursor.Advance();
  return true;
}

// Operands need a blank right after the mnemonic: LOAD1 has none, and its
// "1" is left for the line end check, as is anything that is no operand.
void readOperands(lex::Cursor& cursor, std::optional<arg>& out) {
  out.reset();
  if (cursor.Peek().Kind != pretoken::Whitespace) return;
  cursor.Advance();
  arg operands;
  if (!takeOperand(cursor, operands.One)) return;
  if (takeOperand(cursor, operands.Two)) takeOperand(cursor, operands.Three);
  out = operands;
}

}  // namespace

support::Result<asmAsm> parsePreprocessorSource(std::string_view text) {
  lex::Cursor cursor(preprocessorGrammar(), PREPROCESSOR_SOURCE, text);
  asmAsm parsed;
  // Room for every line the text can hold (two bytes at least each), so the
  // list never moves while it grows: on a large source, the copies and the
  // fresh pages they touch cost more than the parse. Room never filled is
  // never touched.
  const std::size_t room = std::min(text.size() / 2 + 1, lex::MAX_INSTRUCTIONS);
  parsed.Instructions.reserve(room);
  // Faulted in 4 KiB at a time, tens of MB of lines cost more system time
  // than their parse.
  support::PreferHugePages(parsed.Instructions.data(), room * sizeof(instruction));
  instruction line;
  support::Status status = lex::ReadInstructions(
      cursor, {pretoken::Ident, pretoken::EOL},
      [&](std::string_view mnemonic) {
        line.OpCode = mnemonic;
        readOperands(cursor, line.OpArg);
        return support::Status::Ok();
      },
      [&] {
        parsed.Instructions.push_back(line);
        return support::Status::Ok();
      });
  if (!status.ok()) return std::move(status).error();
  return parsed;
}

lex::Position positionAt(std::string_view text, std::size_t offset) {
  lex::Lexer lexer(preprocessorGrammar(), PREPROCESSOR_SOURCE, text);
  lex::Token token = lexer.Next();
  while (token.Pos.Offset < offset && token.Kind != lex::END_OF_INPUT &&
         token.Kind != lex::NO_MATCH) {
    lexer.NextInto(token);
  }
  return token.Pos;
}

}  // namespace cli
