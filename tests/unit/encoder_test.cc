// Tests of the instruction encoder: operand primitives, operand shapes with
// their progress lines, and the refusals that leave nothing of a line.
#include "asm/encoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "asm/batcher.h"
#include "asm/parse.h"
#include "decode.h"

// Arg values below name only their present fields; the rest are absent.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using assembler::Arg;
using assembler::Batcher;
using assembler::Instruction;
using testutil::BytesAre;
using testutil::WritesAre;

// Checks the instruction encoder from its smallest parts up: writeSize and writeSym on a bare
// buffer, parseOne on hand-built instructions, then Parse on source text. Expected bytes are given
// as hex text. A RecordingWriter keeps each write as its own element, so the tests see how output
// is split as well as its bytes, and its failAt makes a chosen write fail. A ProgressCapture
// gathers the log lines for comparison in order.
TEST(WriteSize, UsesTheSignificantBytesOnly) {
  struct Case {
    std::uint32_t value;
    std::string_view bytes;
  };
  // The first byte counts the value bytes that follow, highest byte first: 256 is 0x0100, so it
  // goes out as 02 01 00. Zero still takes one value byte, and the rows stand on both sides of
  // each value where one more byte is needed.
  const Case cases[] = {
      {0, "01 00"},
      {1, "01 01"},
      {255, "01 ff"},
      {256, "02 01 00"},
      {65535, "02 ff ff"},
      {65536, "03 01 00 00"},
      {16777215, "03 ff ff ff"},
      {16777216, "04 01 00 00 00"},
      {4294967295, "04 ff ff ff ff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    assembler::InstructionBytes buf;
    assembler::writeSize(buf, c.value);
    EXPECT_TRUE(BytesAre(buf.View(), c.bytes));
  }
}

TEST(WriteSym, TakesUpTo255BytesAndAppendsNothingPastThat) {
  assembler::InstructionBytes buf;
  buf.push_back('x');
  ASSERT_TRUE(assembler::writeSym(buf, "").ok());
  ASSERT_TRUE(assembler::writeSym(buf, std::string(255, 'a')).ok());
  // An empty symbol is a lone zero length byte, so the buffer holds 1 + 1 + 256 bytes here. The
  // zero is built as a std::string because a literal read as a C string would end at it.
  EXPECT_EQ(buf.View(), "x" + std::string(1, '\0') + "\xff" + std::string(255, 'a'));

  // Copied out, so that the comparison after the refused call is against the old bytes and not a
  // view of the same buffer.
  std::string before(buf.View());
  support::Status s = assembler::writeSym(buf, std::string(256, 'a'));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(), "string size 256 too big");
  EXPECT_EQ(buf.View(), before);
}

// Every field set the parser can produce that has an encoding, with the line
// each one logs between "parsing line" and "wrote".
TEST(ParseOne, EncodesEachOperandShape) {
  struct Case {
    std::string_view opcode;
    Arg arg;
    std::string_view bytes;
    std::string_view progress;  // empty: no line
  };
  // A row reads as a two-byte opcode and then its operands. For LOAD foo 300 that is 00 03, then
  // 03 66 6f 6f for the symbol with its length, then 02 01 2c, since 300 is 0x12c. The flag of
  // CATCH and CROAK is a single byte with no length before it. A progress line says "have
  // selector" when a Selector is present, even where the Size is what gets written, as for INCMP
  // foo 3 bar.
  const Case cases[] = {
      {"HALT", {}, "00 07", ""},
      {"MOVE", {.Sym = "bar"}, "00 06 03 62 61 72", ""},
      {"LOAD",
       {.Sym = "foo", .Size = 32},
       "00 03 03 66 6f 6f 01 20",
       "have size LOAD [Arg] Sym: foo Size: 32 (32)"},
      {"LOAD",
       {.Sym = "foo", .Size = 300},
       "00 03 03 66 6f 6f 02 01 2c",
       "have size LOAD [Arg] Sym: foo Size: 300 (300)"},
      {"LOAD",
       {.Sym = "foo", .Size = 0},
       "00 03 03 66 6f 6f 01 00",
       "have size LOAD [Arg] Sym: foo Size: 0 (0)"},
      // Only LOAD writes the number as a number; the rest write its text.
      {"MOVE",
       {.Sym = "foo", .Size = 32},
       "00 06 03 66 6f 6f 02 33 32",
       "have size MOVE [Arg] Sym: foo Size: 32 (32)"},
      {"INCMP",
       {.Sym = "baz", .Size = 1},
       "00 08 03 62 61 7a 01 31",
       "have size INCMP [Arg] Sym: baz Size: 1 (1)"},
      {"MOUT",
       {.Sym = "back", .Size = 0},
       "00 0a 04 62 61 63 6b 01 30",
       "have size MOUT [Arg] Sym: back Size: 0 (0)"},
      {"MOVE",
       {.Sym = "big", .Size = 4294967295},
       "00 06 03 62 69 67 0a 34 32 39 34 39 36 37 32 39 35",
       "have size MOVE [Arg] Sym: big Size: 4294967295 (4294967295)"},
      // The wildcard goes last whichever way it was written, except for MOUT.
      {"INCMP",
       {.Sym = "*", .Selector = "next"},
       "00 08 04 6e 65 78 74 01 2a",
       "have selector INCMP [Arg] Sym: * Selector: next"},
      {"INCMP",
       {.Sym = "next", .Selector = "*"},
       "00 08 04 6e 65 78 74 01 2a",
       "have selector INCMP [Arg] Sym: next Selector: *"},
      {"MOUT",
       {.Sym = "*", .Selector = "next"},
       "00 0a 01 2a 04 6e 65 78 74",
       "have selector MOUT [Arg] Sym: * Selector: next"},
      {"CATCH",
       {.Sym = "menu", .Size = 8, .Flag = 1},
       "00 01 04 6d 65 6e 75 01 08 01",
       "have size CATCH [Arg] Sym: menu Size: 8 Flag: 1 (8)"},
      {"CATCH",
       {.Sym = "menu", .Size = 8, .Flag = 0},
       "00 01 04 6d 65 6e 75 01 08 00",
       "have size CATCH [Arg] Sym: menu Size: 8 Flag: 0 (8)"},
      {"CROAK",
       {.Size = 8, .Flag = 1},
       "00 02 01 08 01",
       "have size CROAK [Arg] Size: 8 Flag: 1 (8)"},
      {"CROAK",
       {.Size = 65536, .Flag = 255},
       "00 02 03 01 00 00 ff",
       "have size CROAK [Arg] Size: 65536 Flag: 255 (65536)"},
      // Fields the chosen shape does not write are dropped.
      {"INCMP",
       {.Sym = "foo", .Size = 3, .Selector = "bar"},
       "00 08 03 66 6f 6f 01 33",
       "have selector INCMP [Arg] Sym: foo Size: 3 Selector: bar"},
      {"MOUT",
       {.Sym = "foo", .Size = 3, .Selector = "bar"},
       "00 0a 03 66 6f 6f 03 62 61 72",
       "have selector MOUT [Arg] Sym: foo Size: 3 Selector: bar"},
      {"MOVE",
       {.Sym = "foo", .Selector = "bar", .Desc = "baz"},
       "00 06 03 66 6f 6f 03 62 61 72",
       "have selector MOVE [Arg] Sym: foo Selector: bar Description: baz"},
      {"CATCH",
       {.Sym = "foo", .Size = 3, .Flag = 4, .Selector = "bar"},
       "00 01 03 66 6f 6f 01 33",
       "have selector CATCH [Arg] Sym: foo Size: 3 Flag: 4 Selector: bar"},
  };
  for (const Case& c : cases) {
    Instruction instruction{c.opcode, c.arg, {}};
    SCOPED_TRACE(instruction.String());
    testutil::ProgressCapture log;
    testutil::RecordingWriter out;
    support::Result<std::size_t> n =
        assembler::parseOne(*vm::OpcodeIndex(c.opcode), instruction, out, log.Log());
    ASSERT_TRUE(n.ok()) << n.error().Message();
    // The opcode and its operands go out together as one write, which the Parse tests count on
    // when they list one element per instruction.
    ASSERT_EQ(out.writes.size(), 1u);
    EXPECT_TRUE(BytesAre(out.writes[0], c.bytes));
    EXPECT_EQ(*n, out.writes[0].size());
    std::vector<std::string> want;
    if (!c.progress.empty()) want.emplace_back(c.progress);
    EXPECT_EQ(log.Messages(), want);
  }
}

// A symbol past 255 bytes fails wherever it stands, and nothing of the line
// is written; at 255 bytes it is written with the length byte ff.
TEST(ParseOne, RefusesLongSymbolsInEveryShape) {
  struct Case {
    std::string_view opcode;
    // A function and not a ready Arg, because the loop builds the same shape twice, once with a
    // symbol that fits and once with one a byte too long. The lambdas capture nothing, which lets
    // them convert to a plain function pointer.
    Arg (*arg)(std::string_view text);
    std::string_view bytes;  // S: the symbol, its length byte ff and 255 bytes 73
  };
  const Case cases[] = {
      {"MOVE", [](std::string_view t) { return Arg{.Sym = t}; }, "00 06 S"},
      {"LOAD", [](std::string_view t) { return Arg{.Sym = t, .Size = 1}; }, "00 03 S 01 01"},
      {"MOVE", [](std::string_view t) { return Arg{.Sym = t, .Size = 1}; }, "00 06 S 01 31"},
      {"CATCH", [](std::string_view t) { return Arg{.Sym = t, .Size = 1, .Flag = 2}; },
       "00 01 S 01 01 02"},
      {"MOVE", [](std::string_view t) { return Arg{.Sym = t, .Selector = "b"}; }, "00 06 S 01 62"},
      {"MOVE", [](std::string_view t) { return Arg{.Sym = "a", .Selector = t}; }, "00 06 01 61 S"},
      {"INCMP", [](std::string_view t) { return Arg{.Sym = "*", .Selector = t}; }, "00 08 S 01 2a"},
      {"MOUT", [](std::string_view t) { return Arg{.Sym = t, .Selector = "b"}; }, "00 0a S 01 62"},
      {"MOUT", [](std::string_view t) { return Arg{.Sym = "a", .Selector = t}; }, "00 0a 01 61 S"},
      {"INCMP", [](std::string_view t) { return Arg{.Sym = t, .Size = 3, .Selector = "b"}; },
       "00 08 S 01 33"},
  };
  const std::string fits(255, 's');
  const std::string tooLong(256, 's');
  // Hex text of the accepted symbol: the length 255 as ff, then 73, the code of the letter s, 255
  // times.
  std::string symbolHex = "ff";
  for (int i = 0; i < 255; ++i) symbolHex += " 73";
  for (const Case& c : cases) {
    vm::Opcode opcode = *vm::OpcodeIndex(c.opcode);
    Instruction ok{c.opcode, c.arg(fits), {}};
    SCOPED_TRACE(ok.String().substr(0, 40));
    // One writer serves both calls below, so the refused one can be checked against the count left
    // by the accepted one.
    testutil::RecordingWriter out;
    ASSERT_TRUE(assembler::parseOne(opcode, ok, out).ok());
    ASSERT_EQ(out.writes.size(), 1u);
    std::string bytes(c.bytes);
    // The hex digits in the table are lower case, so the capital S is found only where the symbol
    // belongs. Each row needs one: without it find returns npos and replace throws.
    bytes.replace(bytes.find('S'), 1, symbolHex);
    EXPECT_TRUE(BytesAre(out.writes[0], bytes));

    Instruction bad{c.opcode, c.arg(tooLong), {}};
    support::Result<std::size_t> n = assembler::parseOne(opcode, bad, out);
    ASSERT_FALSE(n.ok());
    EXPECT_EQ(n.error().Message(), "string size 256 too big");
    EXPECT_EQ(out.writes.size(), 1u);
  }
}

TEST(ParseOne, RefusesFieldSetsWithoutEncoding) {
  struct Case {
    std::string_view opcode;
    Arg arg;
    std::string_view error;
  };
  // HALT is refused with an operand, and the other rows have no Sym. The zero in the LOAD row is
  // still listed as Size: 0, so a field counts as present by being set and not by its value.
  const Case cases[] = {
      {"HALT", {.Size = 5}, "no encoding for HALT [Arg] Size: 5"},
      {"LOAD", {.Size = 0}, "no encoding for LOAD [Arg] Size: 0"},
      {"MOVE", {.Size = 1, .Selector = "foo"}, "no encoding for MOVE [Arg] Size: 1 Selector: foo"},
      {"MOUT",
       {.Size = 1, .Flag = 2, .Selector = "foo", .Desc = "bar"},
       "no encoding for MOUT [Arg] Size: 1 Flag: 2 Selector: foo Description: bar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    testutil::ProgressCapture log;
    testutil::RecordingWriter out;
    support::Result<std::size_t> n = assembler::parseOne(
        *vm::OpcodeIndex(c.opcode), Instruction{c.opcode, c.arg, {}}, out, log.Log());
    ASSERT_FALSE(n.ok());
    EXPECT_EQ(n.error().Message(), c.error);
    EXPECT_TRUE(out.writes.empty());
    // A line with no encoding has no shape to report.
    EXPECT_TRUE(log.Messages().empty());
  }
}

// A write that fails comes back as the caller's error, unchanged, from an
// instruction, from a menu block and from the assembly loop around both.
TEST(Writer, ItsErrorComesBackUnchanged) {
  struct Case {
    std::string_view label;
    std::function<support::Status(support::Writer&)> call;
    // Index from 0 of the write that fails, which is also the number of writes that succeed before
    // it.
    std::size_t failAt;
  };
  // Both Parse rows fail at index 1: the leading HALT is write 0 and gets through, then MOVE a, or
  // the block made from UP 0 back, is refused, and nothing is written for the last HALT.
  const Case cases[] = {
      {"parseOne",
       [](support::Writer& out) {
         return assembler::parseOne(vm::HALT, Instruction{"HALT", {}, {}}, out).status();
       },
       0},
      {"Batcher::Exit",
       [](support::Writer& out) {
         // The entry is added first so that Exit has a block to write. Both calls hand their error
         // back, so a failure while adding is not lost.
         Batcher batcher;
         support::Result<std::size_t> added =
             batcher.MenuAdd(out, "UP", {.Size = 0, .Selector = "back"});
         if (!added) return added.status();
         return batcher.Exit(out).status();
       },
       0},
      {"Parse, an instruction",
       [](support::Writer& out) { return assembler::Parse("HALT\nMOVE a\nHALT\n", out).status(); },
       1},
      {"Parse, a menu block",
       [](support::Writer& out) {
         return assembler::Parse("HALT\nUP 0 back\nHALT\n", out).status();
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testutil::RecordingWriter out;
    out.failAt = c.failAt;
    support::Status st = c.call(out);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().Message(), "write /dev/stdout: no space left on device");
    EXPECT_EQ(out.writes.size(), c.failAt);
  }
}

TEST(Parse, WritesEachInstructionAsItsLineIsRead) {
  constexpr std::string_view source = "LOAD foo 32\nMOVE bar\nHALT\n";
  testutil::ProgressCapture log;
  testutil::RecordingWriter out;
  support::Result<std::size_t> total = assembler::Parse(source, out, log.Log());
  ASSERT_TRUE(total.ok()) << total.error().Message();
  // The sum over the three instructions: 8 bytes for LOAD foo 32, 6 for MOVE bar and 2 for HALT.
  EXPECT_EQ(*total, 16u);
  EXPECT_TRUE(WritesAre(out.writes, {"00 03 03 66 6f 6f 01 20", "00 06 03 62 61 72", "00 07"}));
  // Only LOAD has a "have size" line, because MOVE bar and HALT carry neither Size nor Selector.
  // Each instruction's byte count comes before the next line is begun.
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                "parsing line LOAD: [Arg] Sym: foo Size: 32",
                                "have size LOAD [Arg] Sym: foo Size: 32 (32)",
                                "wrote 8 bytes for [Arg] Sym: foo Size: 32",
                                "parsing line MOVE: [Arg] Sym: bar",
                                "wrote 6 bytes for [Arg] Sym: bar",
                                "parsing line HALT: [Arg]",
                                "wrote 2 bytes for [Arg]",
                            }));

  // Without a log: the same writes, and no line anywhere.
  testutil::RecordingWriter quiet;
  support::Result<std::size_t> again = assembler::Parse(source, quiet);
  ASSERT_TRUE(again.ok()) << again.error().Message();
  EXPECT_EQ(*again, 16u);
  EXPECT_EQ(quiet.writes, out.writes);
  // Messages() has to hand over its lines and leave the log empty: the seven lines of the first
  // run were read from this same log above, so anything found here would be new.
  EXPECT_TRUE(log.Messages().empty());
}

// An empty source, blanks and a comment are valid input with a total of 0, not errors. None of
// them needs a closing line break, unlike an instruction.
TEST(Parse, WritesNothingForASourceWithoutInstructions) {
  for (std::string_view source : {"", " \t", "# only a comment"}) {
    SCOPED_TRACE(source);
    testutil::ProgressCapture log;
    testutil::RecordingWriter out;
    support::Result<std::size_t> total = assembler::Parse(source, out, log.Log());
    ASSERT_TRUE(total.ok()) << total.error().Message();
    EXPECT_EQ(*total, 0u);
    EXPECT_TRUE(out.writes.empty());
    EXPECT_TRUE(log.Messages().empty());
  }
}

// The first error ends the run; every instruction before the failing line
// stays written, and nothing of that line or after it is.
TEST(Parse, StopsAtTheFirstError) {
  // Lines m1 to m4 are good, the fifth has a symbol of 256 bytes, and m6 to m10 are good again, so
  // a run that went on past the error would show extra writes.
  std::string tenLines;
  for (int i = 1; i <= 10; ++i) {
    tenLines +=
        i == 5 ? "MOVE " + std::string(256, 'x') + "\n" : "MOVE m" + std::to_string(i) + "\n";
  }
  struct Case {
    std::string source;
    std::string_view error;
    std::vector<std::string_view> writes;
    std::optional<std::size_t> failAt = std::nullopt;
  };
  // An instruction that cannot be encoded keeps the writes before it. A source that does not parse
  // gives no writes at all, even though its first line is a good HALT. A failing writer keeps what
  // it took earlier. In MOVE a b 7 the 7 stands in column 10, counted from 1.
  const Case cases[] = {
      {tenLines,
       "string size 256 too big",
       {"00 06 02 6d 31", "00 06 02 6d 32", "00 06 02 6d 33", "00 06 02 6d 34"}},
      {"LOAD foo 1\nHALT 5\nHALT\n",
       "no encoding for HALT [Arg] Size: 5",
       {"00 03 03 66 6f 6f 01 01"}},
      {"HALT\nMOVE 1 foo\n", "no encoding for MOVE [Arg] Size: 1 Selector: foo", {"00 07"}},
      // The whole text is read before the first byte goes out.
      {"HALT\nMOVE a b 7\n", "file:2:10: unexpected token \"7\" (expected <eol>)", {}},
      {"HALT\nHALT\n$", "file:3:1: invalid input text \"$\"", {}},
      {"HALT\nMOVE a\nHALT\n", "write /dev/stdout: no space left on device", {"00 07"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 40));
    testutil::RecordingWriter out;
    out.failAt = c.failAt;
    support::Result<std::size_t> total = assembler::Parse(c.source, out);
    ASSERT_FALSE(total.ok());
    EXPECT_EQ(total.error().Message(), c.error);
    EXPECT_TRUE(WritesAre(out.writes, c.writes));
  }
}

}  // namespace
