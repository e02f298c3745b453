// One tokenising pass over the whole source finds the chunk ends; after a byte that no rule takes
// it starts again past the bad line.
#include "check/chunks.h"

#include <optional>

#include "asm/tokens.h"
#include "lex/scanner.h"

namespace check {
namespace {

// Where reading goes on after a byte no rule takes at `at`: past the line
// end that follows, unless a comment hides it.
std::size_t pastBadLine(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '#') {
      i = text.find('\n', i);
      if (i == std::string_view::npos) return text.size();
      continue;
    }
    if (c == '\n' || c == '\r') {
      while (i < text.size() && (text[i] == '\n' || text[i] == '\r')) ++i;
      return i;
    }
    ++i;
  }
  return text.size();
}

}  // namespace

std::vector<chunk> chunksOf(std::string_view text) {
  std::vector<chunk> out;
  std::size_t begin = 0;
  std::size_t base = 0;  // where the tokeniser at hand started
  std::optional<assembler::AsmScanner> lexer(std::in_place, "", text);
  lex::Lexeme token;
  for (;;) {
    token = lexer->Scan();
    if (token.Kind == lex::END_OF_INPUT) break;
    if (token.Kind == lex::NO_MATCH) {
      const std::size_t at = base + lexer->OffsetOf(token.Text.data());
      const std::size_t next = pastBadLine(text, at);
      out.push_back({begin, next, true, at});
      begin = base = next;
      if (next == text.size()) return out;
      lexer.emplace("", text.substr(next));
      continue;
    }
    if (token.Kind == assembler::token::EOL) {
      const std::size_t end = base + lexer->OffsetOf(token.Text.data()) + token.Text.size();
      out.push_back({begin, end, false, 0});
      begin = end;
    }
  }
  if (begin < text.size()) out.push_back({begin, text.size(), false, 0});
  return out;
}

}  // namespace check
