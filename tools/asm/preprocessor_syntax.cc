// The preprocessor's line grammar, Ident [Whitespace operands] [Comment]
// EOL, the operands being up to three words of Sym or NumFirst: the common
// lines read straight from their bytes, the rest by hand over the engine's
// cursor.
#include "preprocessor_syntax.h"

#include "lex/cursor.h"
#include "lex/instructions.h"
#include "lex/lexer.h"
#include "lex/line_bytes.h"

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

// A line of the common shape read straight from its bytes, with the tokens
// and the operand rule of readOperands: a mnemonic, words after a blank,
// blanks and a comment, a line end. False, with nothing passed, for a line
// of any other shape.
bool quickLine(lex::LineBytes& bytes, instruction& line) {
  using lex::LineBytes;
  const char* p = bytes.Mnemonic(line.OpCode);
  if (p == nullptr) return false;
  line.OpArg.reset();
  // A Sym, or a NumFirst word: a digit, then letters and digits.
  auto word = [&](std::optional<std::string_view>& slot) {
    const char* end;
    const lex::ByteClass first = LineBytes::ClassOf(p);
    if (first == lex::SymStart) {
      end = LineBytes::RunOf(lex::classes::SymRest, p + 1);
    } else if (first == lex::Digit) {
      end = LineBytes::RunOf(lex::classes::Alnum, p + 1);
    } else {
      return false;
    }
    slot = std::string_view(p, static_cast<std::size_t>(end - p));
    p = bytes.Significant(end);
    return true;
  };
  if (LineBytes::ClassOf(p) == lex::Blank) {
    p = bytes.Significant(p);
    arg operands;
    if (word(operands.One)) {
      if (word(operands.Two)) word(operands.Three);
      line.OpArg = operands;
    }
  }
  p = bytes.Significant(p);
  if (LineBytes::ClassOf(p) != lex::LineEnd) return false;
  bytes.EndLine(p);
  return true;
}

// Common lines first, then the rest by the rules; `byRulesOnly` leaves all
// of it to the rules.
template <typename Emit>
support::Status readLines(std::string_view text, Emit&& emit, bool byRulesOnly = false) {
  instruction line;
  lex::LineBytes bytes(text);
  if (!byRulesOnly) {
    while (bytes.More() && quickLine(bytes, line)) SUPPORT_RETURN_IF_ERROR(emit(line));
    if (bytes.AtEnd()) return support::Status::Ok();
  }
  lex::Cursor cursor(preprocessorGrammar(), PREPROCESSOR_SOURCE, text, bytes.Where());
  return lex::ReadInstructions(
      cursor, {pretoken::Ident, pretoken::EOL},
      [&](std::string_view mnemonic) {
        line.OpCode = mnemonic;
        readOperands(cursor, line.OpArg);
        return support::Status::Ok();
      },
      [&] { return emit(line); }, bytes.Count());
}

support::Result<asmAsm> parseList(std::string_view text, bool byRulesOnly) {
  asmAsm parsed;
  support::Status status = readLines(
      text,
      [&](const instruction& line) {
        parsed.Instructions.push_back(line);
        return support::Status::Ok();
      },
      byRulesOnly);
  if (!status.ok()) return std::move(status).error();
  return parsed;
}

}  // namespace

support::Result<asmAsm> parsePreprocessorSource(std::string_view text) {
  return parseList(text, false);
}

support::Status readPreprocessorSource(std::string_view text, lineSink* sink) {
  if (sink == nullptr) {
    return readLines(text, [](const instruction&) { return support::Status::Ok(); });
  }
  return readLines(text, [&](const instruction& line) { return sink->Take(line); });
}

namespace internal {

support::Result<asmAsm> parsePreprocessorSourceByRules(std::string_view text) {
  return parseList(text, true);
}

}  // namespace internal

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
