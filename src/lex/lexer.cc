// Set-up, position keeping past line feeds and non-ASCII text, and the
// position-free check of the tokeniser engine.
#include "lex/lexer.h"

#include "lex/errors.h"
#include "support/quote.h"

namespace lex {
namespace {

bool holdsNonAscii(const CharSet& body) {
  for (int b = 0x80; b < 0x100; ++b) {
    if (body.Has(static_cast<char>(b))) return true;
  }
  return false;
}

}  // namespace

Grammar::step Grammar::stepOf(const CharSet& body) {
  if (holdsNonAscii(body)) return step::Any;
  return body.Has('\n') ? step::AsciiLines : step::Bytes;
}

Grammar::Grammar(std::span<const Rule> rules)
    : rules_(rules.first(std::min(rules.size(), MAX_RULES))) {
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    // A rule of a reserved kind (which ValidRules refuses) is never taken:
    // an elided end of input would have the cursor wait for it forever.
    if (rules_[i].Kind >= NO_MATCH || rules_[i].Pattern.Match == nullptr) continue;
    elided_[rules_[i].Kind] = rules_[i].Elided;
    steps_[rules_[i].Kind] = stepOf(rules_[i].Pattern.Body);
    for (int b = 0; b < 256; ++b) {
      if (!rules_[i].Pattern.First.Has(static_cast<char>(b))) continue;
      Dispatch& entry = dispatch_[static_cast<std::size_t>(b)];
      if (entry.first == nullptr) {
        entry.first = rules_[i].Pattern.Match;
        entry.run = rules_[i].Pattern.Run;
        entry.kind = rules_[i].Kind;
      } else {
        entry.others |= std::uint32_t{1} << i;
      }
    }
  }
}

Lexer::Lexer(const Grammar& grammar, std::string_view source, std::string_view text)
    : grammar_(grammar), source_(source), text_(text) {}

Lexer::Lexer(const Grammar& grammar, std::string_view source, std::string_view text, Resume at)
    : grammar_(grammar), source_(source), text_(text), offset_(std::min(at.Offset, text.size())) {
  mark_.Offset = std::min(at.LineStart, offset_);
  mark_.Line = at.Line;
  mark_.ColumnBase = 1 - mark_.Offset;
  before_ = mark_;
}

Lexer::Lexer(std::span<const Rule> rules, std::string_view source, std::string_view text)
    : grammar_(rules), source_(source), text_(text) {}

// A token holding a line feed starts a new line: its column is then counted
// from that last line feed, which itself takes column 1. A lone carriage
// return moves only the column. In ASCII text a byte is a character.
void Lexer::moveMark(step how, std::size_t offset, std::string_view matched) {
  auto chars = [how](std::string_view text) {
    return how == step::Any ? support::CountChars(text) : text.size();
  };
  const std::size_t end = offset + matched.size();
  std::size_t line = mark_.Line;
  std::size_t column = mark_.ColumnBase + offset;
  const std::size_t lastLf = matched.rfind('\n');
  if (lastLf == std::string_view::npos) {
    column += chars(matched);
  } else {
    line += static_cast<std::size_t>(std::count(matched.begin(), matched.end(), '\n'));
    column = chars(matched.substr(lastLf));
  }
  mark_.Offset = end;
  mark_.Line = line;
  mark_.ColumnBase = column - end;
}

support::Status Lexer::CheckRest() const {
  std::size_t offset = offset_;
  TokenKind kind = NO_MATCH;
  while (offset < text_.size()) {
    const std::size_t n = match(offset, kind);
    if (n == 0) {
      // Only now are positions needed: tokenise again, keeping them, up to here.
      Lexer positioned = *this;
      Lexeme token;
      positioned.Scan(token);
      while (token.Kind != NO_MATCH) positioned.Scan(token);
      return InvalidInput(Token{token.Kind, token.Text, positioned.PositionOf(token)});
    }
    offset += n;
  }
  return support::Status::Ok();
}

std::string_view Grammar::KindName(TokenKind kind) const {
  if (kind == END_OF_INPUT) return "<EOF>";
  for (const Rule& rule : rules_) {
    if (rule.Kind == kind) return rule.Name;
  }
  return "<no match>";
}

support::Status Check(const Grammar& grammar, std::string_view source, std::string_view text) {
  return Lexer(grammar, source, text).CheckRest();
}

support::Status Check(std::span<const Rule> rules, std::string_view source, std::string_view text) {
  return Check(Grammar(rules), source, text);
}

}  // namespace lex
