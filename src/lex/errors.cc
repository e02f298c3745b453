// The positioned errors of tokenising and parsing: each records where it
// stands and what it is about; support::Error words them.
#include "lex/errors.h"

#include <string>

#include "support/quote.h"

namespace lex {
namespace {

constexpr std::size_t kSampleChars = 16;

support::ErrorFields at(const Position& pos) {
  support::ErrorFields f;
  f.Source.assign(pos.Source);
  f.Positioned = true;
  f.Offset = pos.Offset;
  f.Line = pos.Line;
  f.Column = pos.Column;
  return f;
}

}  // namespace

support::Error SyntaxError(const Position& pos, std::string_view message) {
  support::ErrorFields f = at(pos);
  f.Text.assign(message);
  return support::Error(support::ErrorKind::Syntax, std::move(f));
}

support::Error UnexpectedToken(const Token& token, std::string_view expected) {
  // Such a token can be the whole rest of the file: its error holds a
  // sample of it, as the scanner's Fail would report it anyway.
  if (token.Kind == NO_MATCH) return InvalidInput(token);
  support::ErrorFields f = at(token.Pos);
  f.Text.assign(token.Kind == END_OF_INPUT ? "<EOF>" : token.Text);
  f.Detail.assign(expected);
  return support::Error(support::ErrorKind::UnexpectedToken, std::move(f));
}

support::Error InvalidInput(const Token& token) {
  const std::size_t cut = support::CharsPrefix(token.Text, kSampleChars);
  support::ErrorFields f = at(token.Pos);
  f.Text.assign(token.Text.substr(0, cut));
  if (cut < token.Text.size()) f.Text.append("...");
  return support::Error(support::ErrorKind::InvalidInput, std::move(f));
}

support::Error TooManyIterations(const Position& pos, std::string_view what, std::size_t limit) {
  support::ErrorFields f = at(pos);
  f.Text.assign(what);
  f.Value = limit;
  return support::Error(support::ErrorKind::TooManyIterations, std::move(f));
}

support::Error NumberError(const Position& digitsAt, std::string_view field,
                           std::string_view digits, support::NumberFault fault) {
  support::ErrorFields f = at(digitsAt);
  f.Field = field;
  f.Text.assign(digits);
  f.Detail.assign(support::NumberFaultText(fault));
  f.Reason = static_cast<std::uint8_t>(fault);
  return support::Error(support::ErrorKind::NumberConversion, std::move(f));
}

}  // namespace lex
