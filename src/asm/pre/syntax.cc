// The preprocessor's line grammar, Ident [Whitespace operands] [Comment]
// EOL, the operands being up to three words of Sym or NumFirst, read by hand
// over the scanner with one token of lookahead.
#include "asm/pre/syntax.h"

#include <cstddef>

#include "lex/errors.h"

namespace assembler::pre {
namespace {

enum class lineRead { Line, End, Failed };

// Why a line failed: its error, and the token scanned last, from which a
// reader looks on for a tokenising error (which wins) or the line end.
struct failure {
  support::Status error;
  lex::Lexeme at;
};

// Reads the instruction line at hand into `line`, with the line it stands
// on into `where`; on failure `failed` says why. With NearEnd false the
// line begins before the text's last line feed.
template <bool NearEnd>
[[gnu::always_inline]] inline lineRead readLine(PreScanner& scanner, instruction& line,
                                                lex::LineMark& where, failure& failed) {
  using lex::internal::First;
  First next = scanner.Skip<NearEnd>();
  if (next != First::Capital) {
    const lex::Lexeme t = scanner.Scan();
    if (t.Kind == lex::END_OF_INPUT) return lineRead::End;
    failed = {lex::UnexpectedToken(scanner.Located(t)), t};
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
    failed = {lex::UnexpectedToken(scanner.Located(t), "<eol>"), t};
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
  failure failed;
  for (std::size_t count = 0;;) {
    const lineRead read = scanner.NearEnd() ? readLine<true>(scanner, line, where, failed)
                                            : readLine<false>(scanner, line, where, failed);
    if (read == lineRead::End) return support::Status::Ok();
    if (read == lineRead::Failed) return scanner.Fail(failed.at, std::move(failed.error).error());
    SUPPORT_RETURN_IF_ERROR(emit(line, where));
    if (++count == lex::MAX_INSTRUCTIONS) {
      const lex::Lexeme t = scanner.Significant();
      return scanner.Fail(
          t, lex::TooManyIterations(scanner.PositionOf(t), "Instruction*", lex::MAX_INSTRUCTIONS));
    }
  }
}

}  // namespace

bool lineReader::Next(sourceLine& out) {
  if (done_) return false;
  out.Error.reset();
  out.Begin = scanner_.OffsetOf(scanner_.At());
  failure failed;
  const lineRead read = scanner_.NearEnd() ? readLine<true>(scanner_, out.Read, out.Where, failed)
                                           : readLine<false>(scanner_, out.Read, out.Where, failed);
  if (read == lineRead::End) {
    done_ = true;
    return false;
  }
  if (read == lineRead::Failed) {
    const lex::Token bad = scanner_.Synchronize(failed.at);
    out.Error =
        bad.Kind == lex::NO_MATCH ? lex::InvalidInput(bad) : std::move(failed.error).error();
  }
  out.End = scanner_.OffsetOf(scanner_.At());
  return true;
}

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
