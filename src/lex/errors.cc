// Message texts of the tokeniser engine and of the parsers built on it.
#include "lex/errors.h"

#include <string>

#include "support/quote.h"
#include "support/text.h"

namespace lex {
namespace {

constexpr std::size_t kSampleChars = 16;

}  // namespace

support::Error SyntaxError(const Position& pos, std::string_view message) {
  std::string text(pos.Source);
  text.push_back(':');
  support::AppendUint(text, pos.Line);
  text.push_back(':');
  support::AppendUint(text, pos.Column);
  text.append(": ").append(message);
  return support::Error(std::move(text));
}

support::Error UnexpectedToken(const Token& token, std::string_view expected) {
  std::string message = "unexpected token ";
  support::AppendQuoted(message, token.Kind == END_OF_INPUT ? "<EOF>" : token.Text);
  if (!expected.empty()) message.append(" (expected ").append(expected).append(")");
  return SyntaxError(token.Pos, message);
}

support::Error InvalidInput(const Token& token) {
  const std::size_t cut = support::CharsPrefix(token.Text, kSampleChars);
  std::string sample(token.Text.substr(0, cut));
  if (cut < token.Text.size()) sample.append("...");
  std::string message = "invalid input text ";
  support::AppendQuoted(message, sample);
  return SyntaxError(token.Pos, message);
}

support::Error TooManyIterations(const Position& pos, std::string_view what, std::size_t limit) {
  std::string message = "too many iterations of ";
  message.append(what).append(" (> ");
  support::AppendUint(message, limit);
  message.push_back(')');
  return SyntaxError(pos, message);
}

}  // namespace lex
