// The classes of tokens that editors colour, in one table: each with the
// name the grammar test and token-classes use, the scope the TextMate
// grammar gives it, and the semantic token type asm-lsp sends for it. A
// class without a scope is one the grammar cannot tell (a flag name reads
// as a symbol until the table is known).
//
//   lex::ClassRow row = lex::RowOf(lex::TokenClass::Mnemonic);  // "keyword"
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lex {

enum class TokenClass : std::uint8_t {
  Comment,
  Mnemonic,  // a known opcode's name
  Menu,      // a menu entry
  Capitals,  // any other run of capitals
  Number,
  Octal,  // a number of more than one digit that starts with 0
  Symbol,
  Flag,  // a symbol in a flag slot: CATCH's second operand, CROAK's first
  Quote,
  Invalid,  // the byte where no rule matches
};

struct ClassRow {
  TokenClass Class;
  std::string_view Name, Scope, Semantic;
};

inline constexpr std::array<ClassRow, 10> kTokenClasses = {{
    {TokenClass::Comment, "comment", "comment.line.number-sign.menuasm", "comment"},
    {TokenClass::Mnemonic, "mnemonic", "keyword.other.mnemonic.menuasm", "keyword"},
    {TokenClass::Menu, "menu", "keyword.control.menu.menuasm", "macro"},
    {TokenClass::Capitals, "capitals", "invalid.illegal.mnemonic.menuasm", "invalid"},
    {TokenClass::Number, "number", "constant.numeric.integer.decimal.menuasm", "number"},
    {TokenClass::Octal, "octal", "constant.numeric.integer.octal.menuasm", "number"},
    {TokenClass::Symbol, "symbol", "variable.other.symbol.menuasm", "variable"},
    {TokenClass::Flag, "flag", "", "enumMember"},
    {TokenClass::Quote, "quote", "invalid.illegal.quote.menuasm", "invalid"},
    {TokenClass::Invalid, "invalid", "invalid.illegal.character.menuasm", "invalid"},
}};

constexpr bool inOrder() {
  for (std::size_t k = 0; k < kTokenClasses.size(); ++k) {
    if (static_cast<std::size_t>(kTokenClasses[k].Class) != k) return false;
  }
  return true;
}
static_assert(inOrder(), "the table's rows follow TokenClass");

constexpr const ClassRow& RowOf(TokenClass c) { return kTokenClasses[static_cast<std::size_t>(c)]; }

// The semantic token types, each once, in the order of their first class:
// the legend asm-lsp advertises.
constexpr std::size_t kSemanticTypes = 7;
constexpr std::array<std::string_view, kSemanticTypes> SemanticLegend() {
  std::array<std::string_view, kSemanticTypes> out{};
  std::size_t n = 0;
  for (const ClassRow& row : kTokenClasses) {
    bool seen = false;
    for (std::size_t k = 0; k < n; ++k) seen = seen || out[k] == row.Semantic;
    if (!seen) out[n++] = row.Semantic;
  }
  return out;
}
// The index in the legend of a class's type.
// Each class's index in the legend, worked out once at compile time, since
// the server looks it up for every token.
inline constexpr std::array<std::size_t, kTokenClasses.size()> kSemanticIndex = [] {
  const std::array<std::string_view, kSemanticTypes> legend = SemanticLegend();
  std::array<std::size_t, kTokenClasses.size()> out{};
  for (std::size_t c = 0; c < out.size(); ++c) {
    for (std::size_t k = 0; k < legend.size(); ++k) {
      if (legend[k] == kTokenClasses[c].Semantic) out[c] = k;
    }
  }
  return out;
}();

constexpr std::size_t SemanticIndex(TokenClass c) {
  return kSemanticIndex[static_cast<std::size_t>(c)];
}
static_assert(SemanticLegend().back() == "enumMember", "each semantic type is in the legend");

}  // namespace lex
