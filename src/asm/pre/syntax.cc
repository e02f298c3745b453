// The preprocessor's line grammar, Ident [Whitespace operands] [Comment]
// EOL, the operands being up to three words of Sym or NumFirst, read by hand
// over the scanner with one token of lookahead.
#include "asm/pre/syntax.h"

#include <cstddef>

#include "lex/errors.h"

namespace assembler::pre {
namespace {

enum class lineRead { Line, End, Failed };

// Reads the instruction line at hand into `line`, with the line it stands
// on into `where`; on failure `error` holds the error, the rest of the
// text having been tokenised for an error of its own, which wins. With
// NearEnd false the line begins before the text's last line feed.
template <bool NearEnd>
[[gnu::always_inline]] inline lineRead readLine(PreScanner& scanner, instruction& line,
                                                lex::LineMark& where, support::Status& error) {
  using lex::internal::First;
  First next = scanner.Skip<NearEnd>();
  if (next != First::Capital) {
    const lex::Lexeme t = scanner.Scan();
    if (t.Kind == lex::END_OF_INPUT) return lineRead::End;
    error = scanner.Fail(t, lex::UnexpectedToken(scanner.Located(t)));
    return lineRead::Failed;
  }
  line.OpCode = scanner.TakeIdent<NearEnd>();
  where = scanner.Mark();
  line.OpArg.reset();
  // Operands need a blank right after the mnemonic: LOAD1 has none, and
  // its "1" is left for the line end check, as is anything that is no
  // operand. Blanks after an operand go with the next look.
  const bool blank = scanner.BlankNext<NearEnd>();
  next = scanner.Skip<NearEnd>();
  // A Sym or a NumFirst word, taken into `slot`.
  auto word = [&](std::optional<std::string_view>& slot) {
    if (next == First::SymStart) {
      slot = scanner.TakeSym<NearEnd>();
    } else if (next == First::Digit) {
      slot = scanner.TakeNumber<NearEnd>();
    } else {
      return false;
    }
    next = scanner.Skip<NearEnd>();
    return true;
  };
  if (blank) {
    arg operands;
    if (word(operands.One)) {
      if (word(operands.Two)) word(operands.Three);
      line.OpArg = operands;
    }
  }
  if (next != First::LineEnd) {
    const lex::Lexeme t = scanner.Scan();
    error = scanner.Fail(t, lex::UnexpectedToken(scanner.Located(t), "<eol>"));
    return lineRead::Failed;
  }
  scanner.TakeLineEnd();
  return lineRead::Line;
}

template <typename Emit>
support::Status readLines(std::string_view text, Emit&& emit) {
  PreScanner scanner(PREPROCESSOR_SOURCE, text);
  instruction line;
  lex::LineMark where;
  support::Status error;
  for (std::size_t count = 0;;) {
    const lineRead read = scanner.NearEnd() ? readLine<true>(scanner, line, where, error)
                                            : readLine<false>(scanner, line, where, error);
    if (read != lineRead::Line) return error;
    SUPPORT_RETURN_IF_ERROR(emit(line, where));
    if (++count == lex::MAX_INSTRUCTIONS) {
      const lex::Lexeme t = scanner.Significant();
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
