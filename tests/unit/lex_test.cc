// The scanner both line grammars share, under the flag preprocessor's third
// rule (NumFirst in place of digits alone): positions, the end token, the
// invalid-input sample, which error a stopped reader reports, and the texts
// that are one whole symbol.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "lex/errors.h"
#include "lex/scanner.h"
#include "lex/token.h"

namespace {

using Scanner = lex::Scanner<lex::NumberRule::DigitLed>;

std::string_view kindName(lex::TokenKind kind) {
  switch (kind) {
    case lex::Comment:
      return "Comment";
    case lex::Ident:
      return "Ident";
    case lex::Number:
      return "NumFirst";
    case lex::Sym:
      return "Sym";
    case lex::Whitespace:
      return "Whitespace";
    case lex::EOL:
      return "EOL";
    case lex::Quote:
      return "Quote";
    case lex::END_OF_INPUT:
      return "<EOF>";
    default:
      return "<no match>";
  }
}

// "Kind:text@line:column" for each token up to the end (shown as <EOF>).
std::string tokens(std::string_view text) {
  Scanner scanner("preprocessor", text);
  std::string out;
  for (;;) {
    const lex::Lexeme l = scanner.Scan();
    const lex::Token t = scanner.Located(l);
    if (!out.empty()) out.push_back(' ');
    out.append(kindName(t.Kind));
    if (t.Kind == lex::END_OF_INPUT || t.Kind == lex::NO_MATCH) {
      out.append("@" + std::to_string(t.Pos.Line) + ":" + std::to_string(t.Pos.Column));
      return out;
    }
    out.append(":" + std::string(t.Text) + "@" + std::to_string(t.Pos.Line) + ":" +
               std::to_string(t.Pos.Column));
  }
}

TEST(Scanner, FirstRuleWinsAndPositionsCountCharacters) {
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
      // Before the last line feed and after it, runs end alike.
      {"AB 9x_ _y9.z\t#c\nAB 9x_ _y9.z\t#c",
       "Ident:AB@1:1 Whitespace: @1:3 NumFirst:9x@1:4 Sym:_@1:6 Whitespace: @1:7 Sym:_y9@1:8 "
       "Sym:.z@1:11 Whitespace:\t@1:13 Comment:#c@1:14 EOL:\n@1:16 Ident:AB@2:1 Whitespace: @2:3 "
       "NumFirst:9x@2:4 Sym:_@2:6 Whitespace: @2:7 Sym:_y9@2:8 Sym:.z@2:11 Whitespace:\t@2:13 "
       "Comment:#c@2:14 <EOF>@2:16"},
      {"A\n\r\n", "Ident:A@1:1 EOL:\n\r\n@1:2 <EOF>@3:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tokens(c.text), c.tokens);
  }
}

TEST(Scanner, EndAndNoMatchRepeatWithTheirOffsets) {
  Scanner scanner("preprocessor", "AB $x");
  EXPECT_EQ(scanner.Located(scanner.Scan()).Pos.Offset, 0u);
  EXPECT_EQ(scanner.Located(scanner.Scan()).Pos.Offset, 2u);
  for (int i = 0; i < 2; ++i) {
    const lex::Token t = scanner.Located(scanner.Scan());
    EXPECT_EQ(t.Kind, lex::NO_MATCH);
    EXPECT_EQ(t.Pos.Offset, 3u);
    EXPECT_EQ(t.Text, "$x");
  }
  Scanner done("preprocessor", "A\n");
  ASSERT_EQ(done.Scan().Kind, lex::Ident);
  ASSERT_EQ(done.Scan().Kind, lex::EOL);
  for (int i = 0; i < 2; ++i) {
    const lex::Token t = done.Located(done.Scan());
    EXPECT_EQ(t.Kind, lex::END_OF_INPUT);
    EXPECT_EQ(t.Pos.Offset, 2u);
    EXPECT_EQ(t.Pos.Line, 2u);
    EXPECT_TRUE(t.Text.empty());
  }
}

// A reader that stops at the first token with an error of its own reports
// the first place no rule matches instead, with a sample of the text there.
TEST(ScannerFail, ReportsTheFirstUnmatchedTextWithASample) {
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
    Scanner scanner("preprocessor", c.text);
    const std::string error = scanner.Fail(scanner.Scan(), support::Error("given")).Message();
    EXPECT_EQ(error, c.error.empty() ? "given" : c.error);
  }
}

TEST(Errors, PositionedTexts) {
  lex::Token eol{lex::EOL, "\n\n", {"file", 4, 1, 5}};
  lex::Token end{lex::END_OF_INPUT, "", {"file", 9, 3, 1}};
  EXPECT_EQ(lex::SyntaxError({"preprocessor", 0, 12, 34}, "boom").Message(),
            "preprocessor:12:34: boom");
  EXPECT_EQ(lex::UnexpectedToken(eol).Message(), R"(file:1:5: unexpected token "\n\n")");
  EXPECT_EQ(lex::UnexpectedToken(end, "<eol>").Message(),
            R"(file:3:1: unexpected token "<EOF>" (expected <eol>))");
  EXPECT_EQ(lex::TooManyIterations(end.Pos, "Instruction*", lex::MAX_INSTRUCTIONS).Message(),
            "file:3:1: too many iterations of Instruction* (> 1000000)");
}

// The line a reader marks at a mnemonic still places it once reading has
// gone past the line's end; a line end is placed where it starts.
TEST(Scanner, MarksAndPositionsSurviveLineEnds) {
  const std::string_view text = "A\n\tBC\rx # \xc3\xa9\n\nD";
  Scanner scanner("preprocessor", text);
  ASSERT_EQ(scanner.Significant().Kind, lex::Ident);
  ASSERT_EQ(scanner.Scan().Kind, lex::EOL);
  const lex::Lexeme bc = scanner.Significant();
  ASSERT_EQ(bc.Text, "BC");
  const lex::LineMark mark = scanner.Mark();
  const lex::Lexeme cr = scanner.Scan();
  ASSERT_EQ(cr.Kind, lex::EOL);
  EXPECT_EQ(scanner.Located(cr).Pos.Column, 4u);
  ASSERT_EQ(scanner.Significant().Text, "x");
  const lex::Lexeme eol = scanner.Significant();
  ASSERT_EQ(eol.Text, "\n\n");
  EXPECT_EQ(scanner.Located(eol).Pos.Line, 2u);
  EXPECT_EQ(scanner.Located(eol).Pos.Column, 10u);  // the é is one character
  const lex::Position at = scanner.PositionAt(mark, bc.Text.data());
  EXPECT_EQ(at.Line, 2u);
  EXPECT_EQ(at.Column, 2u);
  EXPECT_EQ(at.Offset, 3u);
  const lex::Token d = scanner.Located(scanner.Significant());
  EXPECT_EQ(d.Pos.Line, 4u);
  EXPECT_EQ(d.Pos.Column, 1u);
}

TEST(ScannerFail, PrefersATokenisingErrorAnywhereAfterIt) {
  struct Case {
    std::string_view text;
    int scans;
    std::string_view error;
  };
  const Case cases[] = {
      {"a\nB\n", 1, "given"},
      {"a\nB\n", 9, "given"},
      {"a\nB\n$", 1, R"(preprocessor:3:1: invalid input text "$")"},
      {"a\nB\n$", 5, R"(preprocessor:3:1: invalid input text "$")"},  // the one at hand
      {"a\nB\n$", 9, R"(preprocessor:3:1: invalid input text "$")"},  // it does not move on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scanner scanner("preprocessor", c.text);
    lex::Lexeme t;
    for (int i = 0; i < c.scans; ++i) t = scanner.Scan();
    EXPECT_EQ(scanner.Fail(t, support::Error("given")).Message(), c.error);
  }
}

// A symbol operand's text is one whole Sym token: what the scanner reads as
// one, under either third rule.
TEST(Scanner, IsSymTextIsOneWholeSymToken) {
  struct Case {
    std::string_view text;
    bool sym;
  };
  const Case cases[] = {
      {"a", true},    {"_", true},        {"*", true},         {".bar", true}, {"^x", true},
      {"<", true},    {"fooBar_9", true}, {"", false},         {"Foo", false}, {"9a", false},
      {"a.b", false}, {"a b", false},     {"\xc3\xa9", false}, {"**", false},  {"a\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lex::IsSymText(c.text), c.sym);
    Scanner scanner("preprocessor", c.text);
    const lex::Lexeme t = scanner.Scan();
    EXPECT_EQ(c.sym, t.Kind == lex::Sym && t.Text.size() == c.text.size());
  }
}

// The byte classes say what the scanner does with each byte: each is
// checked against the tokens the rules make of texts built around it.
TEST(ByteClasses, AgreeWithTheScannerOnEveryByte) {
  using Digits = lex::Scanner<lex::NumberRule::Digits>;
  using DigitLed = lex::Scanner<lex::NumberRule::DigitLed>;
  // The first token of `text` and its length under `Scanner`'s rules.
  auto first = []<typename Scanner>(std::string text, Scanner*) {
    Scanner scanner("file", text);
    const lex::Lexeme t = scanner.Scan();
    return std::pair<lex::TokenKind, std::size_t>(t.Kind, t.Text.size());
  };
  Digits* digits = nullptr;
  DigitLed* digitLed = nullptr;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    SCOPED_TRACE(b);
    const std::string alone(1, c);
    const lex::TokenKind kind = first(alone, digits).first;
    EXPECT_EQ(lex::IsCapital(c), kind == lex::Ident);
    EXPECT_EQ(lex::IsDigit(c), kind == lex::Number);
    EXPECT_EQ(lex::IsSymStart(c), kind == lex::Sym);
    EXPECT_EQ(lex::IsBlank(c), kind == lex::Whitespace);
    EXPECT_EQ(lex::IsLineEnd(c), kind == lex::EOL);
    EXPECT_EQ(lex::IsCommentStart(c), kind == lex::Comment);
    // The rest of a Sym, and of a digit-led word under -f.
    EXPECT_EQ(lex::IsWordChar(c),
              first("a" + alone, digits) == std::pair(lex::TokenKind{lex::Sym}, std::size_t{2}));
    EXPECT_EQ(lex::IsAlnum(c), first("9" + alone, digitLed) ==
                                   std::pair(lex::TokenKind{lex::Number}, std::size_t{2}));
    // A lower-case letter: a Sym's first byte that goes on a digit-led word.
    EXPECT_EQ(lex::IsLower(c), lex::IsSymStart(c) && lex::IsAlnum(c));
  }
}

TEST(ByteClasses, WordEndReadsAWordAsAnAuthorDoes) {
  struct Case {
    std::string_view text;
    std::size_t offset, end;
  };
  const Case cases[] = {
      {"LOAD foo 32\n", 0, 4}, {"Main x", 0, 4}, {"*abc.d", 0, 4}, {"9lives_x", 0, 6},
      {"a $b", 2, 3},          {"MOVE\n", 4, 4}, {"ab", 2, 2},     {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lex::WordEnd(c.text, c.offset), c.end);
  }
}

}  // namespace
