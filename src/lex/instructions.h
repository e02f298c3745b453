// The instruction loop that both line grammars share: one instruction per
// line, a mnemonic first, then operands, then a line end; at most
// MAX_INSTRUCTIONS - 1 of them in one text.
//
//   support::Status st = lex::ReadInstructions(cursor, {kIdent, kEol},
//       [&](std::string_view mnemonic) { return readOperands(mnemonic); },
//       [&] { return sink.Take(line); });
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "lex/cursor.h"
#include "lex/errors.h"
#include "lex/token.h"
#include "support/result.h"

namespace lex {

// Reading stops with an error once this many instructions have been read.
inline constexpr std::size_t MAX_INSTRUCTIONS = 1000000;

struct LineKinds {
  TokenKind Mnemonic;
  TokenKind LineEnd;
};

// Reads instructions until the end of input. For each one, after its
// mnemonic: `readOperands(text of the mnemonic)` reads what follows it on
// the line, and
// once the line end has been taken, `emit()` hands the instruction on.
// Errors of the parse go through Cursor::Fail; an error of `emit` is
// returned unchanged. `read` counts the instructions of the text before the
// cursor, read by another reader, towards the limit.
template <typename ReadOperands, typename Emit>
support::Status ReadInstructions(Cursor& cursor, LineKinds kinds, ReadOperands&& readOperands,
                                 Emit&& emit, std::size_t read = 0) {
  for (std::size_t count = read;;) {
    const Lexeme& first = cursor.PeekSignificant();
    if (first.Kind == END_OF_INPUT) return support::Status::Ok();
    if (first.Kind != kinds.Mnemonic) return cursor.Fail(UnexpectedToken(cursor.Located()));
    // Only the text: a copy of the whole token just written field by field
    // would stall on the store buffer.
    const std::string_view mnemonic = first.Text;
    cursor.Advance();
    support::Status operands = readOperands(mnemonic);
    if (!operands.ok()) return cursor.Fail(std::move(operands).error());
    const Lexeme& end = cursor.PeekSignificant();
    if (end.Kind != kinds.LineEnd) return cursor.Fail(UnexpectedToken(cursor.Located(), "<eol>"));
    cursor.Advance();
    SUPPORT_RETURN_IF_ERROR(emit());
    if (++count == MAX_INSTRUCTIONS) {
      cursor.PeekSignificant();
      return cursor.Fail(TooManyIterations(cursor.Located().Pos, "Instruction*", MAX_INSTRUCTIONS));
    }
  }
}

}  // namespace lex
