// Errors as data: the kind, place, offending text and values that an error
// carries, which asm-list reads in place of the message, and the message
// made from them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "asm/encoder.h"
#include "asm/parser.h"
#include "asm/pre/processor.h"
#include "decode.h"
#include "lex/errors.h"
#include "support/result.h"
#include "support/writer.h"

namespace {

using support::ErrorKind;

// Checks the fields an Error carries against the message made from them, for errors from the
// parser, the flag preprocessor, the encoder, a system call and a hand-made token. Offsets count
// bytes from 0, while lines and columns count from 1. parseError supplies the parser rows: if a
// source is accepted after all, it records a failure and returns an Error reading "parsed", so
// that the caller's comparisons still have an object to work on.
support::Error parseError(std::string_view source) {
  support::Result<assembler::Asm> parsed = assembler::parseSource("file", source);
  EXPECT_FALSE(parsed.ok()) << source;
  if (parsed.ok()) return support::Error("parsed");
  return parsed.error();
}

TEST(ErrorFields, ParseErrorsCarryTheirPlaceAndText) {
  struct Case {
    std::string_view source;
    ErrorKind kind;
    std::string_view text, detail;
    std::size_t offset, line, column;
    std::string_view message;
  };
  // For HALT without a line break the place is just past the last letter, offset 4 and column 5. A
  // tab counts as one column: in the 08 row the digits follow HALT and its line break, a tab, MOVE
  // and a tab, so the offset is 5 + 1 + 4 + 1 = 11 and the column 7. Text keeps the raw line break
  // after -b, while the message shows it escaped.
  const Case cases[] = {
      {"MOVE 7 8 9\n", ErrorKind::UnexpectedToken, "9", "<eol>", 9, 1, 10,
       "file:1:10: unexpected token \"9\" (expected <eol>)"},
      {"HALT", ErrorKind::UnexpectedToken, "<EOF>", "<eol>", 4, 1, 5,
       "file:1:5: unexpected token \"<EOF>\" (expected <eol>)"},
      {"HALT\nbad\n", ErrorKind::UnexpectedToken, "bad", "", 5, 2, 1,
       "file:2:1: unexpected token \"bad\""},
      {"HALT\n  MOVE a-b\n", ErrorKind::InvalidInput, "-b\n", "", 13, 2, 9,
       "file:2:9: invalid input text \"-b\\n\""},
      // A number that does not convert is placed at its digits, though its
      // message shows no place: behind tabs, and before a comment whose
      // characters take two bytes each.
      {"MOVE 1 256\n", ErrorKind::NumberConversion, "256", "value out of range", 7, 1, 8,
       "Arg.Flag: ParseUnsigned: parsing \"256\": value out of range"},
      {"HALT\n\tMOVE\t08 # \xc3\xa9\n", ErrorKind::NumberConversion, "08", "invalid syntax", 11, 2,
       7, "Arg.Size: ParseUnsigned: parsing \"08\": invalid syntax"},
      {"HALT\nMOVE a 99999999999 b c # \xc3\xa9\xc3\xa9\r\n", ErrorKind::NumberConversion,
       "99999999999", "value out of range", 12, 2, 8,
       "Arg.Size: ParseUnsigned: parsing \"99999999999\": value out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const support::Error e = parseError(c.source);
    const support::ErrorFields& f = e.Fields();
    EXPECT_EQ(e.Kind(), c.kind);
    EXPECT_EQ(f.Text, c.text);
    EXPECT_EQ(f.Detail, c.detail);
    EXPECT_TRUE(f.Positioned);
    EXPECT_EQ(f.Offset, c.offset);
    EXPECT_EQ(f.Line, c.line);
    EXPECT_EQ(f.Column, c.column);
    EXPECT_EQ(e.Message(), c.message);
  }
}

TEST(ErrorFields, PreprocessorPlacesAnUnknownFlagAtItsOperand) {
  const std::string path = testing::TempDir() + "error_test_flags.csv";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs("flag,blocked,9\n", file);
  // Buffered output may reach the file only at this call, so it has to come before newProcessor
  // reads the table.
  std::fclose(file);
  support::Result<assembler::pre::processor> table = assembler::pre::processor::newProcessor(path);
  ASSERT_TRUE(table.ok()) << table.error().Message();

  struct Case {
    std::string_view source, name;
    std::size_t offset, line, column;
  };
  // In the second row blocked is in the table and passes, so the error comes from gone: 18 bytes
  // of first line, two blanks, CROAK and a tab put it at offset 26, column 9.
  const Case cases[] = {
      {"MOVE a\nCATCH x nope 1\n", "nope", 15, 2, 9},
      {"CATCH x blocked 1\n  CROAK\tgone 0 # why\n", "gone", 26, 2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    support::Result<std::string> rewritten = table->run(c.source);
    ASSERT_FALSE(rewritten.ok());
    const support::Error& e = rewritten.error();
    EXPECT_EQ(e.Kind(), ErrorKind::UnknownFlag);
    EXPECT_EQ(e.Fields().Text, c.name);
    EXPECT_TRUE(e.Fields().Positioned);
    EXPECT_EQ(e.Fields().Offset, c.offset);
    EXPECT_EQ(e.Fields().Line, c.line);
    EXPECT_EQ(e.Fields().Column, c.column);
    // The message leaves the place out, so a reader has to take it from the fields.
    EXPECT_EQ(e.Message(), "no flag registered under key: " + std::string(c.name));
  }
}

TEST(ErrorFields, ValuesThatReadersTakeInPlaceOfTheMessage) {
  support::StringWriter out;
  const std::string longSym(256, 'a');
  assembler::Instruction line{"MOVE", {}, {}};
  line.OpArg.Sym = "a";
  line.OpArg.Selector = longSym;
  support::Result<std::size_t> wrote = assembler::parseOne(vm::MOVE, line, out);
  ASSERT_FALSE(wrote.ok());
  EXPECT_EQ(wrote.error().Kind(), ErrorKind::StringTooBig);
  // The length as a number, so that a reader need not pick it out of the message.
  EXPECT_EQ(wrote.error().Fields().Value, 256u);
  EXPECT_EQ(wrote.error().Message(), "string size 256 too big");

  const support::Error open = support::SystemError("open", "menu.asm", ENOENT);
  EXPECT_EQ(open.Kind(), ErrorKind::OpenFailed);
  EXPECT_EQ(open.Fields().Source, "menu.asm");
  EXPECT_EQ(open.Fields().Detail, "no such file or directory");
  EXPECT_EQ(open.Message(), "open menu.asm: no such file or directory");
}

TEST(Error, CopiesAreApartAndAPlaceRewordsOnlyKindsThatShowIt) {
  lex::Token token;
  token.Kind = 1;
  token.Text = "x";
  token.Pos = {"file", 4, 1, 5};
  const support::Error original = lex::UnexpectedToken(token, "<eol>");
  EXPECT_EQ(original.Message(), "file:1:5: unexpected token \"x\" (expected <eol>)");

  // Locate must change the copy alone; were the fields shared, original would now read
  // preprocessor:3:2 too. Description is the message without its place, so moving the error does
  // not alter it.
  support::Error moved = original;
  moved.Locate("preprocessor", 20, 3, 2);
  EXPECT_EQ(moved.Message(), "preprocessor:3:2: unexpected token \"x\" (expected <eol>)");
  EXPECT_EQ(moved.Description(), "unexpected token \"x\" (expected <eol>)");
  EXPECT_EQ(original.Message(), "file:1:5: unexpected token \"x\" (expected <eol>)");
  EXPECT_EQ(original.Fields().Offset, 4u);

  // An Error made from bare text shows no place in its message, so locating it leaves the words as
  // they were.
  support::Error plain("write failed");
  plain.Locate("file", 0, 1, 1);
  EXPECT_EQ(plain.Message(), "write failed");
}

}  // namespace
