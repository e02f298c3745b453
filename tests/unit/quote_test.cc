// Quoting for messages: which bytes and characters are escaped and how,
// UTF-8 validity, and Unquote as the exact inverse of Quote.
#include "support/quote.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Checks the quoting in both directions. A table of literals pins what Quote writes, and
// AppendQuoted has to agree with it on each row. The Unquote tests then build on Quote:
// expectRoundTrip quotes a text, unquotes it and compares, over byte pairs, mixed four-byte
// sequences and one text of valid code points. Two more tables feed Unquote hand-written literals
// that a round trip would not produce, some accepted and some refused with an exact message.
TEST(Quote, EscapesByClassOfByteAndCharacter) {
  struct Case {
    std::string_view text, quoted;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"MOVE a 1 ~", R"("MOVE a 1 ~")"},
      {"a\"b\\c'", R"("a\"b\\c'")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string_view("\x00\x01\x1b\x1f\x7f", 5), R"("\x00\x01\x1b\x1f\x7f")"},
      // Printable characters stay as they are: letters, marks, symbols.
      {"\xc3\xa9 e\xcc\x81 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"\xc3\xa9 e\xcc\x81 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Controls, spaces other than U+0020, format characters, private use
      // and unassigned code points do not.
      {"\xc2\x85\xc2\x9f", R"("\u0085\u009f")"},
      {"\xc2\xa0\xc2\xad\xe2\x80\x8b\xe2\x80\xa8\xef\xbb\xbf",
       R"("\u00a0\u00ad\u200b\u2028\ufeff")"},
      {"\xee\x80\x80\xcd\xb8", R"("\ue000\u0378")"},
      {"\xf3\xa0\x80\x81\xf4\x8f\xbf\xbf", R"("\U000e0001\U0010ffff")"},
      // Invalid UTF-8: each bad byte alone, decoding resumes at the next one.
      {"\xff\xfe\x80", R"("\xff\xfe\x80")"},
      {"\xc0\x80\xc1\xbf", R"("\xc0\x80\xc1\xbf")"},                  // overlong 2-byte
      {"\xe0\x80\xaf", R"("\xe0\x80\xaf")"},                          // overlong 3-byte
      {"\xf0\x80\x80\xaf", R"("\xf0\x80\x80\xaf")"},                  // overlong 4-byte
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},                          // surrogate U+D800
      {"\xf4\x90\x80\x80\xf5\x80", R"("\xf4\x90\x80\x80\xf5\x80")"},  // above U+10FFFF
      {"\xe2\x82", R"("\xe2\x82")"},                                  // cut short at the end
      {"\xe2\x82"
       "A\xe2\xc3\xa9",
       "\"\\xe2\\x82A\\xe2\xc3\xa9\""},  // cut short, then valid
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(support::Quote(c.text), c.quoted);
    std::string out = "x=";
    // The text already in out shows that AppendQuoted adds to the end and leaves earlier content
    // alone.
    support::AppendQuoted(out, c.text);
    EXPECT_EQ(out, std::string("x=").append(c.quoted));
  }
}

// A failed ASSERT returns only from this helper, so callers in loops wrap it in
// ASSERT_NO_FATAL_FAILURE to stop at the first bad text.
void expectRoundTrip(std::string_view text) {
  support::Result<std::string> back = support::Unquote(support::Quote(text));
  ASSERT_TRUE(back) << back.error().Message();
  ASSERT_EQ(*back, text);
}

TEST(Unquote, GivesBackEveryInputOfQuote) {
  std::string text;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      // The braced list always makes a string of two bytes, even when one is NUL, where a C string
      // would end early.
      text = {static_cast<char>(a), static_cast<char>(b)};
      ASSERT_NO_FATAL_FAILURE(expectRoundTrip(text)) << a << " " << b;
    }
  }
  // Truncated and overlong sequences mixed with valid ones.
  const char bytes[] = {'\x00', '"',    '\\',   'x',    '\x7f', '\x80', '\xbf', '\xc2',
                        '\xe0', '\xed', '\xef', '\xf0', '\xf4', '\xf5', '\xff'};
  // Four levels deep because the longest UTF-8 sequence has four bytes; 15 choices at each place
  // make 50625 texts.
  for (char a : bytes) {
    for (char b : bytes) {
      for (char c : bytes) {
        for (char d : bytes) ASSERT_NO_FATAL_FAILURE(expectRoundTrip(std::string{a, b, c, d}));
      }
    }
  }
  // Every valid code point in one text.
  text.clear();
  for (char32_t code = 0; code <= 0x10ffff; ++code) {
    // Surrogates have no valid UTF-8 form, so they would not belong in a text of valid code
    // points.
    if (code >= 0xd800 && code <= 0xdfff) continue;
    if (code < 0x80) {
      text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      // Five bits go into the lead byte and six into the next: U+00E9 becomes c3 a9.
      text += {static_cast<char>(0xc0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3f))};
    } else if (code < 0x10000) {
      // Four, six and six bits: U+20AC becomes e2 82 ac.
      text +=
          {static_cast<char>(0xe0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3f)),
           static_cast<char>(0x80 | (code & 0x3f))};
    } else {
      // Three bits, then six in each of three bytes: U+1F600 becomes f0 9f 98 80.
      text +=
          {static_cast<char>(0xf0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3f)),
           static_cast<char>(0x80 | ((code >> 6) & 0x3f)), static_cast<char>(0x80 | (code & 0x3f))};
    }
  }
  expectRoundTrip(text);
}

// Quote writes hex digits in lower case and escapes U+00A0, so the round trips never show Unquote
// these spellings.
TEST(Unquote, AcceptsEitherHexCaseAndRawCharacters) {
  struct Case {
    std::string_view quoted, text;
  };
  const Case cases[] = {
      {R"("\xFF\xfe")", "\xff\xfe"},
      {R"("\u00E9\U0001F600")", "\xc3\xa9\xf0\x9f\x98\x80"},
      {"\"\xc2\xa0'\"", "\xc2\xa0'"},  // not printable, yet valid UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    support::Result<std::string> text = support::Unquote(c.quoted);
    ASSERT_TRUE(text) << text.error().Message();
    EXPECT_EQ(*text, c.text);
  }
}

TEST(Unquote, RejectsWhatQuoteNeverWrites) {
  struct Case {
    std::string_view quoted, error;
  };
  const Case cases[] = {
      {"", "missing opening double quote"},
      {"abc\"", "missing opening double quote"},
      {"\"", "missing closing double quote"},
      {R"("abc\")", "missing closing double quote"},
      {R"("a"b)", "unexpected text after closing double quote at byte 3"},
      {R"("a""")", "unexpected text after closing double quote at byte 3"},
      {R"("ab\q")", "unknown escape sequence at byte 3"},
      {R"("\'")", "unknown escape sequence at byte 1"},
      {R"("\x4")", "invalid hex digit in escape sequence at byte 1"},
      {R"("\u00g0")", "invalid hex digit in escape sequence at byte 1"},
      {R"("\U0010fff)", "invalid hex digit in escape sequence at byte 1"},
      {R"("\ud800")", "escape sequence names no valid code point at byte 1"},
      {R"("\U00110000")", "escape sequence names no valid code point at byte 1"},
      {"\"a\nb\"", "unescaped control character at byte 2"},
      {"\"a\x7f\"", "unescaped control character at byte 2"},
      {"\"\xe2\x82\"", "invalid UTF-8 byte at byte 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    support::Result<std::string> text = support::Unquote(c.quoted);
    // The streamed value is evaluated only when the assertion fails, which is just when text holds
    // one.
    ASSERT_FALSE(text) << *text;
    EXPECT_EQ(text.error().Message(), c.error);
  }
}

}  // namespace
