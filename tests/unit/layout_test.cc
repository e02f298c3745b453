// The canonical layout: what changes and what must not, which sources are
// refused and with which error, and that a formatted source is a fixed
// point. That the layout never changes what asm does is the fmt fuzzer's
// property; here are the cases that show each rule.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "asm/parser.h"
#include "layout/format.h"

namespace {

TEST(Format, Layout) {
  struct Case {
    std::string_view source, formatted;
  };
  const Case cases[] = {
      {"", ""},
      {" \t ", ""},
      {"\tMOVE\tfoo\t1\n", "MOVE foo 1\n"},
      {"HALT   \n", "HALT\n"},
      // Words written together stay together; the preprocessor reads 1abc
      // and 9lives as one word each.
      {"MOVE  1abc\nMOVE foo.bar\nMOVE **  <\n", "MOVE 1abc\nMOVE foo.bar\nMOVE ** <\n"},
      {"CATCH  x 9lives   1\n", "CATCH x 9lives 1\n"},
      // Comments of a paragraph in one column, two blanks past the longest
      // code of a line with a comment; a comment's bytes are its own.
      {"HALT#x\n", "HALT  #x\n"},
      {"LOAD a 1#x\nMOVE abcdef\nHALT # \"q\" 'q' \xc3\xa9 \x01 $\n",
       "LOAD a 1  #x\nMOVE abcdef\nHALT      # \"q\" 'q' \xc3\xa9 \x01 $\n"},
      {"MOVE abcdef # a\n\nHALT # b\n", "MOVE abcdef  # a\n\nHALT  # b\n"},
      // What ends a comment unseen goes: blanks, tabs, the CR of CR LF.
      {"HALT # x \t\r\n", "HALT  # x\n"},
      {"HALT # a\rb\n", "HALT  # a\rb\n"},
      // Line ends: LF only; a lone CR ends a line too; a run of empty lines
      // becomes one; none after the last line.
      {"LOAD foo 1\r\nHALT\r\n", "LOAD foo 1\nHALT\n"},
      {"HALT\rHALT\r", "HALT\nHALT\n"},
      {"MOVE a\n\n\n\r\n\rHALT\n\n\n", "MOVE a\n\nHALT\n"},
      {"MOVE a\r\n\r\nHALT\r\n", "MOVE a\n\nHALT\n"},
      // A last comment without a line end keeps having none.
      {"HALT\n# end", "HALT\n# end"},
      {"HALT\n\n\n  \t# end \r", "HALT\n\n# end"},
      {"  # only a comment  ", "# only a comment"},
      // Read by one grammar only: five operands (the assembler's), a flag
      // name in CATCH (the preprocessor's), a number too large for asm.
      {"MOVE  a 7 8 b c\n", "MOVE a 7 8 b c\n"},
      {"CATCH\tlocked blocked 1 # leave\n", "CATCH locked blocked 1  # leave\n"},
      {"MOVE  99999999999\n", "MOVE 99999999999\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.source)));
    support::Result<std::string> formatted = layout::Format(c.source);
    ASSERT_TRUE(formatted) << formatted.error().Message();
    EXPECT_EQ(*formatted, c.formatted);
    support::Result<std::string> again = layout::Format(*formatted);
    ASSERT_TRUE(again) << again.error().Message();
    EXPECT_EQ(*again, *formatted) << "not a fixed point";
  }
}

// Refused sources get the assembler's first error, place and all, even when
// the preprocessor's grammar would stop earlier.
TEST(Format, RefusesWhatNeitherGrammarReads) {
  struct Case {
    std::string_view source, error;
  };
  const Case cases[] = {
      {"HALT\n# end\n", "file:2:6: unexpected token \"\\n\""},
      {"\nHALT\n", "file:1:1: unexpected token \"\\n\""},
      {"LOAD foo 1\n  \nHALT\n", "file:2:3: unexpected token \"\\n\""},
      {"HALT", "file:1:5: unexpected token \"<EOF>\" (expected <eol>)"},
      {"HALT # x", "file:1:9: unexpected token \"<EOF>\" (expected <eol>)"},
      {"LOAD1\n", "file:1:5: unexpected token \"1\" (expected <eol>)"},
      {"MOVE a-b\n", "file:1:7: invalid input text \"-b\\n\""},
      {"MOVE \"x\" 0\n", "file:1:6: unexpected token \"\\\"\" (expected <eol>)"},
      {"MOVE a 1 2 b c\nCATCH x blocked 1\n", "file:2:17: unexpected token \"1\" (expected <eol>)"},
      {"MOVE 08\nHALT", "Arg.Size: ParseUnsigned: parsing \"08\": invalid syntax"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.source)));
    support::Result<std::string> formatted = layout::Format(c.source);
    ASSERT_FALSE(formatted) << *formatted;
    EXPECT_EQ(formatted.error().Message(), c.error);
    EXPECT_EQ(formatted.error().Message(),
              assembler::checkSource("file", c.source).error().Message());
  }
}

}  // namespace
