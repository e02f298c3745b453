// Tokens as both line grammars give them: a kind, the bytes the kind's rule
// matched (a view into the source text, which the caller keeps alive) and,
// for a message, where they start.
//
//   lex::Token token{kind, text, {"file", offset, line, column}};
//   lex::UnexpectedToken(token, "<eol>");  // file:1:10: unexpected token ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lex {

using TokenKind = std::uint8_t;

// Kinds the scanner itself gives; the grammars' kinds are below them.
inline constexpr TokenKind END_OF_INPUT = 255;  // the empty token after the text
inline constexpr TokenKind NO_MATCH = 254;      // where no rule matches: the rest of the text

// Where a token starts. Lines and columns count from 1; columns count
// characters (a tab is one, each invalid UTF-8 byte is one).
struct Position {
  std::string_view Source;  // the source name, e.g. "file"
  std::size_t Offset = 0;   // bytes from the start of the text
  std::size_t Line = 1;
  std::size_t Column = 1;
};

// A token without its position, as the readers go through them; the
// position is worked out only when a message needs it.
struct Lexeme {
  TokenKind Kind = END_OF_INPUT;
  std::string_view Text;  // exactly the bytes the rule matched, a view into the text
};

struct Token {
  TokenKind Kind = END_OF_INPUT;
  std::string_view Text;  // exactly the bytes the rule matched, a view into the text
  Position Pos;
};

}  // namespace lex
