// The tokeniser engine under a rule list of its second user, the flag
// preprocessor (NumFirst in place of a digits-only rule): positions, the end
// token, the invalid-input sample, the cursor and the shared line loop.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lex/cursor.h"
#include "lex/errors.h"
#include "lex/instructions.h"
#include "lex/lexer.h"
#include "lex/matchers.h"
#include "lex/token.h"

namespace {

enum Kind : lex::TokenKind { Comment, Ident, NumFirst, Sym, Whitespace, EOL, Quote };

constexpr lex::Rule rules[] = {
    {Comment, "Comment", lex::CommentMatcher, true},           // (?:#)[^\n]*
    {Ident, "Ident", lex::IdentMatcher, false},                // ^[A-Z]+
    {NumFirst, "NumFirst", lex::NumFirstMatcher, false},       // [0-9][a-zA-Z0-9]*
    {Sym, "Sym", lex::SymMatcher, false},                      // [a-zA-Z_\*\.\^\<\>][a-zA-Z0-9_]*
    {Whitespace, "Whitespace", lex::WhitespaceMatcher, true},  // [ \t]+
    {EOL, "EOL", lex::EolMatcher, false},                      // [\n\r]+
    {Quote, "Quote", lex::QuoteMatcher, false},                // ["']
};
static_assert(lex::ValidRules(rules));

constexpr lex::Rule duplicateKind[] = {{Sym, "A", lex::SymMatcher, false},
                                       {Sym, "B", lex::IdentMatcher, false}};
constexpr lex::Rule reservedKind[] = {{lex::NO_MATCH, "A", lex::SymMatcher, false}};
static_assert(!lex::ValidRules(duplicateKind) && !lex::ValidRules(reservedKind));

// "Kind:text@line:column" for each token up to the end (shown as <EOF>).
std::string tokens(std::string_view text) {
  lex::Lexer lexer(rules, "preprocessor", text);
  std::string out;
  for (;;) {
    const lex::Token t = lexer.Next();
    if (!out.empty()) out.push_back(' ');
    out.append(lexer.KindName(t.Kind));
    if (t.Kind == lex::END_OF_INPUT || t.Kind == lex::NO_MATCH) {
      out.append("@" + std::to_string(t.Pos.Line) + ":" + std::to_string(t.Pos.Column));
      return out;
    }
    out.append(":" + std::string(t.Text) + "@" + std::to_string(t.Pos.Line) + ":" +
               std::to_string(t.Pos.Column));
  }
}

TEST(Lexer, FirstRuleWinsAndPositionsCountCharacters) {
  struct Case {
    std::string_view text, tokens;
  };
  const Case cases[] = {
      {"", "<EOF>@1:1"},
      {"CATCH 9lives 12",
       "Ident:CATCH@1:1 Whitespace: @1:6 NumFirst:9lives@1:7 Whitespace: @1:13 "
       "NumFirst:12@1:14 <EOF>@1:16"},
      {"Foo", "Ident:F@1:1 Sym:oo@1:2 <EOF>@1:4"},
      {"A\tb", "Ident:A@1:1 Whitespace:\t@1:2 Sym:b@1:3 <EOF>@1:4"},
      // The character after a line feed is in column 1; a lone carriage
      // return moves only the column, so \n\r leaves the next one in column 2.
      {"A\r\nB", "Ident:A@1:1 EOL:\r\n@1:2 Ident:B@2:1 <EOF>@2:2"},
      {"A\rB", "Ident:A@1:1 EOL:\r@1:2 Ident:B@1:3 <EOF>@1:4"},
      {"\n\rB\n\n", "EOL:\n\r@1:1 Ident:B@2:2 EOL:\n\n@2:3 <EOF>@4:1"},
      // Comments take everything up to the line feed, counted in characters;
      // each invalid byte is one.
      {"# \xc3\xa9\r\nA", "Comment:# \xc3\xa9\r@1:1 EOL:\n@1:5 Ident:A@2:1 <EOF>@2:2"},
      {"#\xf0\x9f\x98\x80\xff\xe2\x82", "Comment:#\xf0\x9f\x98\x80\xff\xe2\x82@1:1 <EOF>@1:6"},
      {"'\"", "Quote:'@1:1 Quote:\"@1:2 <EOF>@1:3"},
      {"A\n-", "Ident:A@1:1 EOL:\n@1:2 <no match>@2:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tokens(c.text), c.tokens);
  }
}

// The tokeniser moves positions by the byte count alone for a matcher whose
// body holds no line feed and no byte above 0x7f, so a body that leaves out
// a byte its matcher takes would give wrong lines and columns; and it
// matches a pattern with a run in place, which must take what Match takes.
TEST(Matcher, BodyAndRunAgreeWithMatch) {
  struct Case {
    std::string_view name;
    lex::Matcher matcher;
  };
  const Case cases[] = {
      {"Comment", lex::CommentMatcher}, {"Ident", lex::IdentMatcher},
      {"Digits", lex::DigitsMatcher},   {"NumFirst", lex::NumFirstMatcher},
      {"Sym", lex::SymMatcher},         {"Whitespace", lex::WhitespaceMatcher},
      {"EOL", lex::EolMatcher},         {"Quote", lex::QuoteMatcher},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int first = 0; first < 256; ++first) {
      if (!c.matcher.First.Has(static_cast<char>(first))) continue;
      for (int next = 0; next < 256; ++next) {
        const std::string text{static_cast<char>(first), static_cast<char>(next),
                               static_cast<char>(next), 'a'};
        const std::size_t n = c.matcher.Match(text);
        for (std::size_t i = 0; i < n && i < text.size(); ++i) {
          ASSERT_TRUE(c.matcher.Body.Has(text[i])) << "byte " << int(text[i] & 0xff);
        }
        if (c.matcher.Run == nullptr) continue;
        std::size_t run = 1;
        while (run < text.size() && c.matcher.Run->Has(text[run])) ++run;
        ASSERT_EQ(n, run) << "bytes " << first << " " << next;
      }
    }
  }
}

// "ab" exactly; shares its first byte with Sym, which comes after it.
std::size_t matchAb(std::string_view rest) { return rest.starts_with("ab") ? 2 : 0; }
// Claims more than there is; the lexer must stay inside the text.
std::size_t matchGreedy(std::string_view) { return 1000; }

TEST(Lexer, TriesEveryRuleThatCanStartHereInOrder) {
  constexpr lex::Rule overlapping[] = {
      {Quote, "AB", {matchAb, lex::CharSet("a")}, false},
      {Sym, "Sym", lex::SymMatcher, false},
      {Comment, "Greedy", {matchGreedy, lex::CharSet::All()}, false},
  };
  struct Case {
    std::string_view text, tokens;
  };
  const Case cases[] = {
      {"abc", "AB:ab Sym:c"},
      {"acb", "Sym:acb"},
      {"ab-x", "AB:ab Greedy:-x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    lex::Lexer lexer(overlapping, "file", c.text);
    std::string out;
    for (lex::Token t = lexer.Next(); t.Kind != lex::END_OF_INPUT; t = lexer.Next()) {
      ASSERT_NE(t.Kind, lex::NO_MATCH);
      if (!out.empty()) out.push_back(' ');
      out.append(lexer.KindName(t.Kind)).append(":").append(t.Text);
    }
    EXPECT_EQ(out, c.tokens);
  }
}

TEST(Lexer, EndAndNoMatchRepeatWithTheirOffsets) {
  lex::Lexer lexer(rules, "preprocessor", "AB $x");
  EXPECT_EQ(lexer.Next().Pos.Offset, 0u);
  EXPECT_EQ(lexer.Next().Pos.Offset, 2u);
  for (int i = 0; i < 2; ++i) {
    const lex::Token t = lexer.Next();
    EXPECT_EQ(t.Kind, lex::NO_MATCH);
    EXPECT_EQ(t.Pos.Offset, 3u);
    EXPECT_EQ(t.Text, "$x");
  }
  lex::Lexer done(rules, "preprocessor", "A");
  ASSERT_EQ(done.Next().Kind, Ident);
  for (int i = 0; i < 2; ++i) {
    const lex::Token t = done.Next();
    EXPECT_EQ(t.Kind, lex::END_OF_INPUT);
    EXPECT_EQ(t.Pos.Offset, 1u);
    EXPECT_TRUE(t.Text.empty());
  }
}

TEST(Check, ReportsTheFirstUnmatchedTextWithASample) {
  struct Case {
    std::string_view text, error;  // error empty: the text tokenises
  };
  const Case cases[] = {
      {"MOVE a b\n# $ in a comment\n", ""},
      {"MOVE a-b\n", R"(preprocessor:1:7: invalid input text "-b\n")"},
      {"A\nB\n  $", R"(preprocessor:3:3: invalid input text "$")"},
      {"A\n-$ $ -$ $ -$ $ -", R"(preprocessor:2:1: invalid input text "-$ $ -$ $ -$ $ -")"},
      {"A\n-$ $ -$ $ -$ $ -$", R"(preprocessor:2:1: invalid input text "-$ $ -$ $ -$ $ -...")"},
      {"# "
       "\xc3\xa9\n\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
       "preprocessor:2:1: invalid input text "
       "\"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9...\""},
      {"A \xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6\xf5\xf4\xf3\xf2\xf1\xf0\xef",
       R"(preprocessor:1:3: invalid input text "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6\xf5\xf4\xf3\xf2\xf1\xf0...")"},
      {"\xef\xbb\xbfHALT\n", R"(preprocessor:1:1: invalid input text "\ufeffHALT\n")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    support::Status st = lex::Check(rules, "preprocessor", c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(st.ok()) << st.error().Message();
      continue;
    }
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().Message(), c.error);
  }
}

TEST(Errors, PositionedTexts) {
  lex::Token eol{EOL, "\n\n", {"file", 4, 1, 5}};
  lex::Token end{lex::END_OF_INPUT, "", {"file", 9, 3, 1}};
  EXPECT_EQ(lex::SyntaxError({"preprocessor", 0, 12, 34}, "boom").Message(),
            "preprocessor:12:34: boom");
  EXPECT_EQ(lex::UnexpectedToken(eol).Message(), R"(file:1:5: unexpected token "\n\n")");
  EXPECT_EQ(lex::UnexpectedToken(end, "<eol>").Message(),
            R"(file:3:1: unexpected token "<EOF>" (expected <eol>))");
  EXPECT_EQ(lex::TooManyIterations(end.Pos, "Instruction*", lex::MAX_INSTRUCTIONS).Message(),
            "file:3:1: too many iterations of Instruction* (> 1000000)");
}

TEST(Cursor, PassesOverElidedTokensOnlyWhenAsked) {
  lex::Cursor cursor(rules, "preprocessor", "A # x\n");
  EXPECT_EQ(cursor.Peek().Kind, Ident);
  cursor.Advance();
  EXPECT_EQ(cursor.Peek().Kind, Whitespace);
  EXPECT_EQ(cursor.PeekSignificant().Kind, EOL);
  EXPECT_EQ(cursor.Peek().Kind, EOL);  // PeekSignificant does not move past it
  // A line end under the cursor is placed where it starts, not past itself.
  EXPECT_EQ(cursor.Located().Pos.Column, 6u);
  EXPECT_EQ(cursor.Located().Pos.Line, 1u);
  cursor.Advance();
  cursor.Advance();  // the end of input stays
  EXPECT_EQ(cursor.PeekSignificant().Kind, lex::END_OF_INPUT);
  EXPECT_EQ(cursor.Located().Pos.Offset, 6u);
  EXPECT_EQ(cursor.Located().Pos.Line, 2u);
}

TEST(Cursor, FailPrefersATokenisingErrorAnywhereAfterIt) {
  struct Case {
    std::string_view text;
    int advances;
    std::string_view error;
  };
  const Case cases[] = {
      {"a\nB\n", 0, "given"},
      {"a\nB\n$", 0, R"(preprocessor:3:1: invalid input text "$")"},
      {"a\nB\n$", 4, R"(preprocessor:3:1: invalid input text "$")"},  // under the cursor
      {"a\nB\n$", 9, R"(preprocessor:3:1: invalid input text "$")"},  // it does not move on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    lex::Cursor cursor(rules, "preprocessor", c.text);
    for (int i = 0; i < c.advances; ++i) cursor.Advance();
    EXPECT_EQ(cursor.Fail(support::Error("given")).Message(), c.error);
  }
}

// A line loop with at most one operand, enough to drive ReadInstructions.
std::string readLines(std::string_view text, int failEmitAt = -1) {
  lex::Cursor cursor(rules, "preprocessor", text);
  std::string out;
  int emitted = 0;
  support::Status st = lex::ReadInstructions(
      cursor, {Ident, EOL},
      [&](std::string_view mnemonic) {
        out.append(mnemonic);
        if (cursor.Peek().Kind != Whitespace) return support::Status::Ok();
        cursor.Advance();
        const lex::Lexeme& next = cursor.PeekSignificant();
        if (next.Kind == Sym || next.Kind == NumFirst) {
          out.append("(").append(next.Text).append(")");
          cursor.Advance();
        }
        return support::Status::Ok();
      },
      [&]() -> support::Status {
        if (emitted++ == failEmitAt) return support::Error("sink full");
        out.append(";");
        return support::Status::Ok();
      });
  if (!st.ok()) out.append(" ").append(st.error().Message());
  return out;
}

TEST(ReadInstructions, LineShapeAndWhichErrorWins) {
  struct Case {
    std::string_view text;
    int failEmitAt;
    std::string_view result;
  };
  const Case cases[] = {
      {"", -1, ""},
      {"  \t# only a comment", -1, ""},
      {"A x\n\n\tB 9lives # c\r\n", -1, "A(x);B(9lives);"},
      {"A\nb\n", -1, R"(A; preprocessor:2:1: unexpected token "b")"},
      {"A x y\n", -1, R"(A(x) preprocessor:1:5: unexpected token "y" (expected <eol>))"},
      {"A # x", -1, R"(A preprocessor:1:6: unexpected token "<EOF>" (expected <eol>))"},
      {"A x y\n$\n", -1, R"(A(x) preprocessor:2:1: invalid input text "$\n")"},
      {"A\nB\n$", 1, "A;B sink full"},  // an error of the sink is passed on unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readLines(c.text, c.failEmitAt), c.result);
  }
}

}  // namespace
