// The positioned errors of tokenising and parsing, made in one place so that
// every parser reports them alike; their Message() reads
// "name:line:column: message".
//
//   return lex::UnexpectedToken(token, "<eol>");
//   // file:1:10: unexpected token "9" (expected <eol>)
#pragma once

#include <cstddef>
#include <string_view>

#include "lex/token.h"
#include "support/numbers.h"
#include "support/result.h"

namespace lex {

// "name:line:column: message".
support::Error SyntaxError(const Position& pos, std::string_view message);

// "unexpected token %q" at the token, followed by " (expected EXPECTED)"
// when `expected` is not empty. The end of input shows as "<EOF>"; a
// NO_MATCH token gives InvalidInput's error.
support::Error UnexpectedToken(const Token& token, std::string_view expected = {});

// "invalid input text %q" at a NO_MATCH token, with a sample of the rest of
// the text: all of it up to 16 characters, else its first 16 and "...".
support::Error InvalidInput(const Token& token);

// "too many iterations of WHAT (> LIMIT)".
support::Error TooManyIterations(const Position& pos, std::string_view what, std::size_t limit);

// Digits that do not convert for the record field `field` (static text such
// as "Arg.Size"), placed at the digits, for `fault`. Its message shows no
// place: "Arg.Size: ParseUnsigned: parsing \"256\": value out of range".
support::Error NumberError(const Position& digitsAt, std::string_view field,
                           std::string_view digits, support::NumberFault fault);

}  // namespace lex
