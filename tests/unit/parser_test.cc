// The assembly source syntax: token rules, operand slots, accepted texts,
// every error with its position and which one wins, streaming to a sink,
// and the instruction limit.
#include "asm/parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm/tokens.h"
#include "lex/scanner.h"
#include "support/text.h"

namespace {

using assembler::Arg;
using assembler::Instruction;

// End of input and a failed match have no name here because tokens() handles both before asking
// for one. Any other kind shows up as "?" in the comparison.
std::string_view kindName(lex::TokenKind kind) {
  using namespace assembler::token;
  switch (kind) {
    case Comment:
      return "Comment";
    case Ident:
      return "Ident";
    case Size:
      return "Size";
    case Sym:
      return "Sym";
    case Whitespace:
      return "Whitespace";
    case EOL:
      return "EOL";
    case Quote:
      return "Quote";
    default:
      return "?";
  }
}

// "Kind:text" of each token before the end of input.
std::string tokens(std::string_view text) {
  assembler::AsmScanner scanner("file", text);
  std::string out;
  for (lex::Lexeme t = scanner.Scan(); t.Kind != lex::END_OF_INPUT; t = scanner.Scan()) {
    // Stops at the first text no rule matches and keeps the tokens before it, so "a-b" gives
    // "Sym:a <no match>" and the b is not looked at.
    if (t.Kind == lex::NO_MATCH) return out + " <no match>";
    if (!out.empty()) out.push_back(' ');
    out.append(kindName(t.Kind)).append(":").append(t.Text);
  }
  return out;
}

TEST(AsmLexer, RulesInOrderFirstMatchWins) {
  struct Case {
    std::string_view text, tokens;
  };
  // The first character steers the split. A capital starts an Ident that ends at the first
  // lowercase letter, digit or underscore, so "Foo" breaks after the F, while a lowercase start
  // lets a Sym run on through capitals and digits, so "aBC" stays whole. A run of line ends is one
  // EOL token, but blanks between them break the run.
  const Case cases[] = {
      {"Foo", "Ident:F Sym:oo"},
      {"FOO", "Ident:FOO"},
      {"ABC_x", "Ident:ABC Sym:_x"},
      {"A1", "Ident:A Size:1"},
      {"1abc", "Size:1 Sym:abc"},
      {"12ab34", "Size:12 Sym:ab34"},
      {"a1b2", "Sym:a1b2"},
      {"aBC", "Sym:aBC"},
      {"foo.bar", "Sym:foo Sym:.bar"},
      {"**", "Sym:* Sym:*"},
      {"<<<", "Sym:< Sym:< Sym:<"},
      {"^x>_", "Sym:^x Sym:>_"},
      {"\n\n\n", "EOL:\n\n\n"},
      {"\r\n", "EOL:\r\n"},
      {"\n  \n", "EOL:\n Whitespace:   EOL:\n"},
      {"MOVE a # c\r\n", "Ident:MOVE Whitespace:  Sym:a Whitespace:  Comment:# c\r EOL:\n"},
      {"\"word\"'", "Quote:\" Sym:word Quote:\" Quote:'"},
      {"a-b", "Sym:a <no match>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tokens(c.text), c.tokens);
  }
}

// Parses a text that must hold exactly one instruction. Failures are recorded with ADD_FAILURE
// because the ASSERT macros only work in functions returning void; the caller then goes on with an
// empty Arg. The texts in the result are views into `line`, which has to outlive it.
Arg argOf(std::string_view line) {
  support::Result<assembler::Asm> parsed = assembler::parseSource("file", line);
  if (!parsed) {
    ADD_FAILURE() << parsed.error().Message();
    return {};
  }
  if (parsed->Instructions.size() != 1) {
    ADD_FAILURE() << parsed->Instructions.size() << " instructions";
    return {};
  }
  return parsed->Instructions[0].OpArg;
}

TEST(ParseSource, FillsOperandSlotsInOrder) {
  struct Case {
    std::string_view line, arg;
  };
  // The slots run Sym, Size, Flag, Selector, Description, and an operand goes to the next slot
  // that accepts its kind, never back to an earlier one. A word fills Sym only as the first
  // operand: in "MOVE 7 b" the Size is already set, so b becomes the Selector. Numbers fill Size,
  // then Flag.
  const Case cases[] = {
      {"HALT\n", "[Arg]"},
      {"MOVE a\n", "[Arg] Sym: a"},
      {"MOVE 7\n", "[Arg] Size: 7"},
      {"MOVE a 7\n", "[Arg] Sym: a Size: 7"},
      {"MOVE a b\n", "[Arg] Sym: a Selector: b"},
      {"MOVE 7 8\n", "[Arg] Size: 7 Flag: 8"},
      {"MOVE 7 b\n", "[Arg] Size: 7 Selector: b"},
      {"MOVE a 7 8\n", "[Arg] Sym: a Size: 7 Flag: 8"},
      {"MOVE a 7 b\n", "[Arg] Sym: a Size: 7 Selector: b"},
      {"MOVE a b c\n", "[Arg] Sym: a Selector: b Description: c"},
      {"MOVE 7 8 b\n", "[Arg] Size: 7 Flag: 8 Selector: b"},
      {"MOVE 7 b c\n", "[Arg] Size: 7 Selector: b Description: c"},
      {"MOVE 7 8 b c\n", "[Arg] Size: 7 Flag: 8 Selector: b Description: c"},
      {"MOVE a 7 8 b\n", "[Arg] Sym: a Size: 7 Flag: 8 Selector: b"},
      {"MOVE a 7 b c\n", "[Arg] Sym: a Size: 7 Selector: b Description: c"},
      {"MOVE a 7 8 b c\n", "[Arg] Sym: a Size: 7 Flag: 8 Selector: b Description: c"},
      // Operands separate without blanks where their tokens do.
      {"MOVE 1abc\n", "[Arg] Size: 1 Selector: abc"},
      {"MOVE foo.bar\n", "[Arg] Sym: foo Selector: .bar"},
      {"MOVE **\n", "[Arg] Sym: * Selector: *"},
      {"\tMOVE\tfoo\t1\n", "[Arg] Sym: foo Size: 1"},
      {"LOAD a 1#x\n", "[Arg] Sym: a Size: 1"},
      {"LOAD foo 1\r\n", "[Arg] Sym: foo Size: 1"},
      {"LOAD foo 1 \t # note\n\n", "[Arg] Sym: foo Size: 1"},
      // Numbers: base 8 after a leading 0, and the limits of both fields.
      {"MOVE 0 00\n", "[Arg] Size: 0 Flag: 0"},
      {"MOVE 010\n", "[Arg] Size: 8"},
      {"MOVE 4294967295\n", "[Arg] Size: 4294967295"},
      {"MOVE 1 255\n", "[Arg] Size: 1 Flag: 255"},
      {"MOVE 1 0377\n", "[Arg] Size: 1 Flag: 255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Arg arg = argOf(c.line);
    EXPECT_EQ(arg.String(), c.arg);
    // The same text in place, where it fits exactly, and not a byte less.
    char room[128];
    // The size passed is exactly the text's length, so this succeeds only if TextInto needs no
    // room for a terminator. The longest expected text fits well within the 128 bytes.
    std::optional<std::size_t> n = arg.TextInto(room, c.arg.size());
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(std::string_view(room, *n), c.arg);
    // Too little room gives no value rather than a shortened text. The subtraction cannot wrap,
    // since even the shortest expected text, "[Arg]", has five characters.
    EXPECT_FALSE(arg.TextInto(room, c.arg.size() - 1).has_value());
  }
}

// The instructions of `text` in their text form, "; " between them.
std::string instructions(std::string_view text) {
  support::Result<assembler::Asm> parsed = assembler::parseSource("file", text);
  // Turning an error into text lets an unexpected rejection appear as an ordinary mismatch in the
  // caller, with the parser's message in it.
  if (!parsed) return "error: " + parsed.error().Message();
  std::string out;
  for (const Instruction& ins : parsed->Instructions) {
    if (!out.empty()) out.append("; ");
    ins.AppendText(out);
  }
  return out;
}

TEST(ParseSource, AcceptsLineEndsBlanksAndComments) {
  struct Case {
    std::string_view text, instructions;
  };
  // An instruction needs a line end after it, but blanks or a comment may run up to the end of the
  // text, as in "HALT\n# end". A lone CR ends a line too, and a comment may hold bytes that are no
  // valid UTF-8 or that no token rule would match.
  const Case cases[] = {
      {"", ""},
      {" \t  ", ""},
      {"# only a comment", ""},
      {"HALT\n", "HALT [Arg]"},
      {"HALT  \n", "HALT [Arg]"},
      {"HALT # stop\n", "HALT [Arg]"},
      {"HALT#stop\n", "HALT [Arg]"},
      {"HALT # \xc3\xa9 $ - \xff\n", "HALT [Arg]"},
      {"HALT\n# end", "HALT [Arg]"},
      {"LOAD foo 1\n\nHALT\n\n\n", "LOAD [Arg] Sym: foo Size: 1; HALT [Arg]"},
      {"HALT\rHALT\r", "HALT [Arg]; HALT [Arg]"},
      {"A\nZZZ x\n", "A [Arg]; ZZZ [Arg] Sym: x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(instructions(c.text), c.instructions);
  }
}

// Collects what reaches it; fails on the instruction numbered `failAt`.
class RecordingSink : public assembler::InstructionSink {
 public:
  // The default of -1 never equals a count, so such a sink accepts everything.
  explicit RecordingSink(int failAt = -1) : failAt_(failAt) {}
  support::Status Take(const Instruction& instruction) override {
    // The comparison comes before the instruction is stored, so `failAt` counts from zero: with 1,
    // the first instruction is kept and the second is refused.
    if (static_cast<int>(taken.size()) == failAt_) return support::Error("sink refused");
    // Copies the instruction, but its texts remain views into the source, which must stay alive as
    // long as `taken` is read.
    taken.push_back(instruction);
    return support::Status::Ok();
  }
  std::vector<Instruction> taken;

 private:
  int failAt_;
};

TEST(ParseSource, ReportsTheOneErrorThatWins) {
  struct Case {
    std::string_view text, error;
  };
  const Case cases[] = {
      // Where a line must begin, and where it must end.
      {"HALT", R"(file:1:5: unexpected token "<EOF>" (expected <eol>))"},
      {"HALT # x", R"(file:1:9: unexpected token "<EOF>" (expected <eol>))"},
      {"\nHALT\n", R"(file:1:1: unexpected token "\n")"},
      {"\n\nHALT\n", R"(file:1:1: unexpected token "\n\n")"},
      {"LOAD foo 1\n  \nHALT\n", R"(file:2:3: unexpected token "\n")"},
      {"LOAD foo 1\n# c\nHALT\n", R"(file:2:4: unexpected token "\n")"},
      {"HALT\n# end\n", R"(file:2:6: unexpected token "\n")"},
      {"# x HALT\n", R"(file:1:9: unexpected token "\n")"},
      {"MOVE a\rb\n", R"(file:1:8: unexpected token "b")"},
      {"load foo 1\n", R"(file:1:1: unexpected token "load")"},
      {"7 HALT\n", R"(file:1:1: unexpected token "7")"},
      {"\"x\"\n", R"(file:1:1: unexpected token "\"")"},
      {"Load foo 1\n", R"(file:1:2: unexpected token "oad" (expected <eol>))"},
      {"LOAD1\n", R"(file:1:5: unexpected token "1" (expected <eol>))"},
      {"MOUTfoo 0\n", R"(file:1:5: unexpected token "foo" (expected <eol>))"},
      {"MOUT \"x\" 0\n", R"(file:1:6: unexpected token "\"" (expected <eol>))"},
      {"MOUT 'x' 0\n", R"(file:1:6: unexpected token "'" (expected <eol>))"},
      // Operands that no slot takes.
      {"MOVE 7 8 9\n", R"(file:1:10: unexpected token "9" (expected <eol>))"},
      {"MOVE a b 7\n", R"(file:1:10: unexpected token "7" (expected <eol>))"},
      {"MOVE a 7 b 8\n", R"(file:1:12: unexpected token "8" (expected <eol>))"},
      {"MOVE a 7 8 9\n", R"(file:1:12: unexpected token "9" (expected <eol>))"},
      {"MOVE a b c d\n", R"(file:1:12: unexpected token "d" (expected <eol>))"},
      {"MOVE a 7 8 b c d\n", R"(file:1:16: unexpected token "d" (expected <eol>))"},
      {"MOVE Foo\n", R"(file:1:6: unexpected token "F" (expected <eol>))"},
      {"MOVE FOO\n", R"(file:1:6: unexpected token "FOO" (expected <eol>))"},
      {"MOVE 5 X\n", R"(file:1:8: unexpected token "X" (expected <eol>))"},
      {"HALT\nHALT x y z w\n", R"(file:2:12: unexpected token "w" (expected <eol>))"},
      // Text no rule matches, reported before anything else.
      {"MOVE a-b\n", R"(file:1:7: invalid input text "-b\n")"},
      {"MOVE -abcdefghijklmnopqrstuvwxyz\n",
       R"(file:1:6: invalid input text "-abcdefghijklmno...")"},
      {"MOVE \xc3\xa9\n", "file:1:6: invalid input text \"\xc3\xa9\\n\""},
      {"\xef\xbb\xbfHALT\n", R"(file:1:1: invalid input text "\ufeffHALT\n")"},
      {"HALT\nbad\n$", R"(file:3:1: invalid input text "$")"},
      {"MOVE 1 256 X\n\t\x01", R"(file:2:2: invalid input text "\x01")"},
      // Numbers, converted after the slots, Size first, without a position.
      {"MOVE 4294967296\n", R"(Arg.Size: ParseUnsigned: parsing "4294967296": value out of range)"},
      {"MOVE 08\n", R"(Arg.Size: ParseUnsigned: parsing "08": invalid syntax)"},
      {"MOVE 1 256\n", R"(Arg.Flag: ParseUnsigned: parsing "256": value out of range)"},
      {"MOVE 1 0400\n", R"(Arg.Flag: ParseUnsigned: parsing "0400": value out of range)"},
      {"MOVE 99999999999 300\n",
       R"(Arg.Size: ParseUnsigned: parsing "99999999999": value out of range)"},
      {"MOVE 99999999999 X\n",
       R"(Arg.Size: ParseUnsigned: parsing "99999999999": value out of range)"},
      {"HALT\nMOVE 1 256\nbad\n", R"(Arg.Flag: ParseUnsigned: parsing "256": value out of range)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    support::Result<assembler::Asm> parsed = assembler::parseSource("file", c.text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().Message(), c.error);
    // Checking alone and streaming report the same error.
    support::Status checked = assembler::checkSource("file", c.text);
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().Message(), c.error);
    // A new sink for each row, one that never refuses, so the error compared below can only come
    // from the parser.
    RecordingSink collector;
    support::Status collected = assembler::parseSourceInto("file", c.text, collector);
    ASSERT_FALSE(collected.ok());
    EXPECT_EQ(collected.error().Message(), c.error);
  }
}

// Lines and columns go on counting across the lines before an error: a CR
// LF line end, a comment, a tab and a two-byte character count as the
// positions of the reported token say.
TEST(ParseSource, PlacesAnErrorAfterEarlierLines) {
  struct Case {
    std::string_view text, error;
  };
  // Only LF advances the line number. A CR takes up a column, even though it ends an instruction:
  // in "HALT\rHALT x y z w" the first HALT covers columns 1 to 4, the CR is 5, the second HALT 6
  // to 9, and w lands on 17. A tab also counts as one column, which puts the '-' of "\tMOVE a-b"
  // at 8.
  const Case cases[] = {
      {"LOAD foo 1\r\nHALT # x\nMOVE a b 7\n",
       R"(file:3:10: unexpected token "7" (expected <eol>))"},
      {"LOAD foo 1\r\nHALT # \xc3\xa9\n\tMOVE a-b\n", R"(file:3:8: invalid input text "-b\n")"},
      {"HALT\n\n\nHALT\n  \n", R"(file:5:3: unexpected token "\n")"},
      {"HALT\r\nHALT\rHALT x y z w\n", R"(file:2:17: unexpected token "w" (expected <eol>))"},
      {"HALT\nHALT", R"(file:2:5: unexpected token "<EOF>" (expected <eol>))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    support::Result<assembler::Asm> parsed = assembler::parseSource("file", c.text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().Message(), c.error);
  }
}

// Lines reach the sink before the rest of the text has been looked at, and
// an error of the sink ends the reading unchanged.
TEST(ParseSourceInto, HandsOnEachLineAsItIsRead) {
  RecordingSink sink;
  // The last line has two faults, the word "bad" at column 1 and the unmatched $ at column 5, and
  // the unmatched text is the one reported. By then HALT and MOVE have already reached the sink,
  // so a sink has to cope with having taken instructions from a text that turns out to be faulty.
  support::Status st = assembler::parseSourceInto("file", "HALT\nMOVE\nbad $\n", sink);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(), R"(file:3:5: invalid input text "$\n")");
  EXPECT_EQ(sink.taken.size(), 2u);

  // Refuses the second instruction. The sink's message comes back without a file position or
  // prefix, and only HALT has been kept.
  RecordingSink refusing(1);
  st = assembler::parseSourceInto("file", "HALT\nMOVE\nHALT\n", refusing);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(), "sink refused");
  EXPECT_EQ(refusing.taken.size(), 1u);

  RecordingSink all;
  const std::string_view text = "LOAD foo 1\nMOUT a 0 b c\n";
  ASSERT_TRUE(assembler::parseSourceInto("file", text, all).ok());
  support::Result<assembler::Asm> parsed = assembler::parseSource("file", text);
  ASSERT_TRUE(parsed);
  // Compares whole instructions, so streaming and collecting have to agree on every opcode and
  // operand, not just on their number.
  EXPECT_EQ(all.taken, parsed->Instructions);
}

TEST(ParseSource, TextsAreViewsIntoTheSource) {
  // A named string, because the parsed instruction points into its buffer; a temporary would be
  // gone before the checks.
  const std::string text = "MOUT to_bar 1 x y\n";
  support::Result<assembler::Asm> parsed = assembler::parseSource("file", text);
  ASSERT_TRUE(parsed);
  const Instruction& ins = parsed->Instructions.at(0);
  EXPECT_EQ(ins.OpCode.data(), text.data());
  // Comparing addresses proves that nothing was copied. In "MOUT to_bar 1 x y" the opcode starts
  // at offset 0, to_bar at 5, and the Description y at 16.
  EXPECT_EQ(ins.OpArg.Sym->data(), text.data() + 5);
  EXPECT_EQ(ins.OpArg.Desc->data(), text.data() + 16);
  // The line has no comment, so the field stays empty.
  EXPECT_TRUE(ins.Comment.empty());
}

std::string repeat(std::string_view line, std::size_t times) {
  std::string text;
  // Reserving the full size up front avoids regrowing a text of many megabytes: 19 bytes times
  // 999999 lines is 18999981.
  text.reserve(line.size() * times);
  for (std::size_t i = 0; i < times; ++i) text.append(line);
  return text;
}

TEST(ParseSource, StopsAtAMillionInstructions) {
  // 999999 is the highest count accepted. A millionth complete line is already refused, even when
  // nothing follows it, as the first row below shows.
  const std::string most = repeat("MOUT to_bar 123 ab\n", 999999);  // 19 MB
  support::Result<assembler::Asm> parsed = assembler::parseSource("file", most);
  ASSERT_TRUE(parsed) << parsed.error().Message();
  EXPECT_EQ(parsed->Instructions.size(), 999999u);

  struct Case {
    // These are owned strings because repeat() returns temporaries; a view as in the other tables
    // would dangle once the array is built.
    std::string text, error;
  };
  const Case cases[] = {
      {repeat("HALT\n", 1000000),
       "file:1000001:1: too many iterations of Instruction* (> 1000000)"},
      // The limit is positioned at the next line and wins over its fault.
      {repeat("HALT\n", 1000000) + "HALT",
       "file:1000001:1: too many iterations of Instruction* (> 1000000)"},
  };
  for (const auto& c : cases) {
    support::Status st = assembler::checkSource("file", c.text);
    ASSERT_FALSE(st.ok());
    // The position is the start of the line after the millionth instruction, hence 1000001:1. The
    // second row ends in a HALT without a line end, an error in itself, yet the limit is what gets
    // reported.
    EXPECT_EQ(st.error().Message(), c.error);
  }
}

}  // namespace
