// The preprocessor's line grammar, Ident [Whitespace operands] [Comment]
// EOL, the operands being up to three words of Sym or NumFirst, read by hand
// over the scanner with one token of lookahead.
#include "asm/pre/syntax.h"

#include <cstddef>

#include "lex/errors.h"

namespace assembler::pre {
namespace {

bool isOperand(lex::TokenKind kind) { return kind == pretoken::Sym || kind == pretoken::NumFirst; }

template <typename Emit>
support::Status readLines(std::string_view text, Emit&& emit) {
  PreScanner scanner(PREPROCESSOR_SOURCE, text);
  instruction line;
  for (std::size_t count = 0;;) {
    lex::Lexeme t = scanner.Significant();
    if (t.Kind != pretoken::Ident) {
      if (t.Kind == lex::END_OF_INPUT) return support::Status::Ok();
      return scanner.Fail(t, lex::UnexpectedToken(scanner.Located(t)));
    }
    line.OpCode = t.Text;
    const lex::LineMark where = scanner.Mark();
    line.OpArg.reset();
    // Operands need a blank right after the mnemonic: LOAD1 has none, and
    // its "1" is left for the line end check, as is anything that is no
    // operand. Blanks after an operand go with the next look.
    const bool blank = scanner.BlankNext();
    t = scanner.Significant();
    if (blank) {
      if (isOperand(t.Kind)) {
        arg& operands = line.OpArg.emplace();
        operands.One = t.Text;
        t = scanner.Significant();
        if (isOperand(t.Kind)) {
          operands.Two = t.Text;
          t = scanner.Significant();
          if (isOperand(t.Kind)) {
            operands.Three = t.Text;
            t = scanner.Significant();
          }
        }
      }
    }
    if (t.Kind != pretoken::EOL) {
      return scanner.Fail(t, lex::UnexpectedToken(scanner.Located(t), "<eol>"));
    }
    SUPPORT_RETURN_IF_ERROR(emit(line, where));
    if (++count == lex::MAX_INSTRUCTIONS) {
      t = scanner.Significant();
      return scanner.Fail(
          t, lex::TooManyIterations(scanner.PositionOf(t), "Instruction*", lex::MAX_INSTRUCTIONS));
    }
  }
}

}  // namespace

support::Result<asmAsm> parsePreprocessorSource(std::string_view text) {
  asmAsm parsed;
  support::Status status = readLines(text, [&](const instruction& line, const lex::LineMark&) {
    parsed.Instructions.push_back(line);
    return support::Status::Ok();
  });
  if (!status.ok()) return std::move(status).error();
  return parsed;
}

support::Status readPreprocessorSource(std::string_view text, lineSink& sink) {
  return readLines(text, [&](const instruction& line, const lex::LineMark& where) {
    return sink.Take(line, where);
  });
}

}  // namespace assembler::pre
