// The disassembler: the simplest source for each instruction, the cutting
// of a stream and its ambiguities, errors at the first offset that cannot be
// read, and menu blocks printed as entries only where the entries write the
// same bytes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "asm/parse.h"
#include "decode.h"
#include "dis/disassemble.h"
#include "support/writer.h"

namespace {

using testutil::Bytes;

// Records what the decoder hands on: each source line ("|" before the
// entries of a menu block) and each note.
class recorder : public dis::Sink {
 public:
  void Line(const dis::Reading&, std::string_view text) override {
    lines.append(text).push_back('\n');
  }
  void BlockEntry(const dis::MenuBlock&, std::size_t, const dis::Entry& e) override {
    lines.append("|").append(e.Text).push_back('\n');
  }
  void Note(const dis::Ambiguity& note) override { notes.push_back(note); }

  std::string lines;
  std::vector<dis::Ambiguity> notes;
};

struct run {
  recorder got;
  dis::Outcome outcome;
  std::string error;  // the words of outcome.Error, made while its bytes are there
};

run decode(std::string_view bytes, dis::Settings settings = {}) {
  run r;
  r.outcome = dis::Disassemble(bytes, settings, r.got);
  if (r.outcome.Error) r.error = dis::Describe(*r.outcome.Error);
  return r;
}

std::string assemble(std::string_view source) {
  testutil::ProgressCapture quiet;
  support::StringWriter out;
  support::Result<std::size_t> total = assembler::Parse(source, out);
  EXPECT_TRUE(total) << total.error().Message() << "\n" << source;
  return out.data;
}

TEST(Dis, EachInstructionAsItsSimplestSource) {
  struct Case {
    std::string_view hex, source;
  };
  const Case cases[] = {
      {"00 07", "HALT\n"},
      {"00 06 03 62 61 72", "MOVE bar\n"},
      {"00 06 01 2a", "MOVE *\n"},
      // A LOAD's second operand reads as a number and as a text: a number.
      {"00 03 03 66 6f 6f 01 31", "LOAD foo 49\n"},
      {"00 03 03 66 6f 6f 01 00", "LOAD foo 0\n"},
      {"00 03 03 66 6f 6f 04 ff ff ff ff", "LOAD foo 4294967295\n"},
      // Any text of 1 to 4 bytes that starts with no zero byte is a number...
      {"00 03 03 66 6f 6f 02 33 32", "LOAD foo 13106\n"},
      {"00 03 03 66 6f 6f 03 62 61 72", "LOAD foo 6447474\n"},
      // ... a longer one is a text: digits take a third operand, unwritten.
      {"00 03 03 66 6f 6f 05 31 32 33 34 35", "LOAD foo 12345 _\n"},
      {"00 03 03 66 6f 6f 06 62 61 72 62 61 7a", "LOAD foo barbaz\n"},
      // Other opcodes write a number of Sym, Size as its text.
      {"00 06 03 66 6f 6f 02 33 32", "MOVE foo 32\n"},
      {"00 08 01 2a 01 31", "INCMP * 1\n"},
      // Two symbols in the order of their bytes; "*" last needs no swap.
      {"00 08 04 6e 65 78 74 01 2a", "INCMP next *\n"},
      {"00 08 01 2a 01 2a", "INCMP * *\n"},
      {"00 0a 01 2a 04 6e 65 78 74", "MOUT * next\n"},
      {"00 01 04 6d 65 6e 75 01 08 00", "CATCH menu 8 0\n"},
      {"00 02 01 08 01", "CROAK 8 1\n"},
      {"00 02 03 01 00 00 ff", "CROAK 65536 255\n"},
      {"00 05 01 61 04 ff ff ff ff ff", "MAP a 4294967295 255\n"},
      {"00 03 03 66 6f 6f 01 20 00 06 03 62 61 72 00 07", "LOAD foo 32\nMOVE bar\nHALT\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    const std::string bytes = Bytes(c.hex);
    run r = decode(bytes);
    ASSERT_FALSE(r.outcome.Error) << r.error;
    EXPECT_EQ(r.got.lines, c.source);
    EXPECT_TRUE(r.got.notes.empty());
    EXPECT_EQ(assemble(r.got.lines), bytes);
  }
}

TEST(Dis, StopsAtTheFirstOffsetNothingReads) {
  using enum dis::Stop;
  struct Case {
    std::string_view hex;
    std::size_t offset;
    dis::Stop why;
    std::string_view message, before;
  };
  const Case cases[] = {
      {"07 00", 0, NoOpcode, "expected an opcode (00 00 to 00 0c), found 07 00", ""},
      {"00 0d", 0, NoOpcode, "expected an opcode (00 00 to 00 0c), found 00 0d", ""},
      {"00 07 00", 2, NoOpcode, "expected an opcode (00 00 to 00 0c), found 00 and the end",
       "HALT\n"},
      {"00 07 05 00 00 00 00 00 00 07", 2, NoOpcode,
       "expected an opcode (00 00 to 00 0c), found 05 00", "HALT\n"},
      {"00 06 09 6d 61 69", 2, PastEnd,
       "an operand of MOVE at 0x0000 runs past the end: its length byte 09 asks for 9 bytes, 3 "
       "are left",
       "MOVE\n"},
      // A symbol the source cannot write: a capital first, a blank inside.
      {"00 06 03 46 6f 6f", 2, NoOpcode, "expected an opcode (00 00 to 00 0c), found 03 46",
       "MOVE\n"},
      {"00 06 03 61 20 62", 2, NoOpcode, "expected an opcode (00 00 to 00 0c), found 03 61",
       "MOVE\n"},
      // A match line with an empty target, outside a menu block.
      {"00 07 00 08 00 01 31", 2, EntryOnly,
       "INCMP \"\" \"1\" is written only by a menu entry, and no menu block holds it here",
       "HALT\n"},
      // "*" first and a symbol second is the other order for all but MOUT.
      {"00 0b 01 2a 03 66 6f 6f", 0, EntryOnly,
       "MNEXT \"*\" \"foo\" is written only by a menu entry, and no menu block holds it here", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    run r = decode(Bytes(c.hex));
    ASSERT_TRUE(r.outcome.Error);
    EXPECT_EQ(r.outcome.Error->Offset, c.offset);
    EXPECT_EQ(r.outcome.Error->Why, c.why);
    EXPECT_EQ(r.error, c.message);
    EXPECT_EQ(r.got.lines, c.before);
    EXPECT_EQ(r.outcome.Decoded, c.offset);
  }
}

TEST(Dis, NumberOperandsHaveNoLeadingZeroByte) {
  // 02 00 05 is no number, so CROAK's operands cannot be read; 01 00 is 0.
  EXPECT_TRUE(decode(Bytes("00 02 02 00 05 01")).outcome.Error);
  EXPECT_EQ(decode(Bytes("00 02 01 00 01")).got.lines, "CROAK 0 1\n");
}

TEST(Dis, TwoCuttingsGiveANoteOrUnderStrictAnError) {
  // NOOP a, NOOP 264 0; or NOOP 97 0, CROAK 8 0.
  const std::string bytes = Bytes("00 00 01 61 00 00 02 01 08 00");
  run r = decode(bytes);
  ASSERT_FALSE(r.outcome.Error);
  EXPECT_EQ(r.got.lines, "NOOP a\nNOOP 264 0\n");
  ASSERT_EQ(r.got.notes.size(), 1u);
  EXPECT_EQ(r.got.notes[0].Offset, 0u);
  EXPECT_EQ(r.got.notes[0].End, 4u);
  EXPECT_EQ(r.got.notes[0].Other, 5u);
  EXPECT_EQ(assemble(r.got.lines), bytes);
  // The other cutting is a source too.
  EXPECT_EQ(assemble("NOOP 97 0\nCROAK 8 0\n"), bytes);

  dis::Settings strict;
  strict.Strict = true;
  run s = decode(bytes, strict);
  ASSERT_TRUE(s.outcome.Error);
  EXPECT_EQ(s.outcome.Error->Why, dis::Stop::Ambiguous);
  EXPECT_EQ(s.error,
            "ambiguous cutting: the instruction at 0x0000 ends at 0x0004 here and could end at "
            "0x0005");
  EXPECT_EQ(s.outcome.Decoded, 0u);
}

TEST(Dis, MenuBlocksAsTheirEntries) {
  struct Case {
    std::string_view source, entries, raw;
  };
  const Case cases[] = {
      {"DOWN foo 1 to_foo\nUP 0 back\nHALT\n", "|DOWN foo 1 to_foo\n|UP 0 back\nHALT\n",
       "MOUT to_foo 1\nMOUT back 0\nHALT\nINCMP foo 1\nINCMP _ 0\nHALT\n"},
      // The target "_" is UP's; an empty target only an entry writes.
      {"DOWN _ 0 back\n", "|UP 0 back\n", "MOUT back 0\nHALT\nINCMP _ 0\n"},
      {"DOWN 1 foo\n", "|DOWN 1 foo\n", "|DOWN 1 foo\n"},
      {"DOWN foo bar baz\nUP foo bar\n", "|DOWN foo bar baz\n|UP foo bar\n",
       "MOUT baz bar\nMOUT bar foo\nHALT\nINCMP foo bar\nINCMP _ foo\n"},
      {"NEXT 11 more\nPREVIOUS 22 less\n", "|NEXT 11 more\n|PREVIOUS 22 less\n",
       "MNEXT more 11\nMPREV less 22\nHALT\nINCMP > 11\nINCMP < 22\n"},
      // MNEXT * foo is not a plain line: the block stays entries.
      {"NEXT foo *\n", "|NEXT foo *\n", "|NEXT foo *\n"},
      // A block written out by hand reads as entries too.
      {"MOUT a 1\nHALT\nINCMP x 1\n", "|DOWN x 1 a\n", "MOUT a 1\nHALT\nINCMP x 1\n"},
      // Choices that do not pair: plain lines.
      {"MOUT a 1\nHALT\nINCMP x 2\n", "MOUT a 1\nHALT\nINCMP x 2\n", "MOUT a 1\nHALT\nINCMP x 2\n"},
      {"MNEXT a 1\nHALT\nINCMP x 1\n", "MNEXT a 1\nHALT\nINCMP x 1\n",
       "MNEXT a 1\nHALT\nINCMP x 1\n"},
      // The block is the display lines nearest the HALT that pair; those
      // before it and the match lines after it are plain.
      {"MOUT a 1\nDOWN x 2 b\nINCMP y 2\n", "MOUT a 1\n|DOWN x 2 b\nINCMP y 2\n",
       "MOUT a 1\nMOUT b 2\nHALT\nINCMP x 2\nINCMP y 2\n"},
      // Two blocks back to back would be one batch: the first stays plain
      // where plain lines write it, as the second may need its entries...
      {"MOUT a 1\nHALT\nINCMP x 1\nMOUT b 2\nHALT\nINCMP y 2\n",
       "MOUT a 1\nHALT\nINCMP x 1\n|DOWN y 2 b\n",
       "MOUT a 1\nHALT\nINCMP x 1\nMOUT b 2\nHALT\nINCMP y 2\n"},
      {"MOUT a 1\nHALT\nINCMP x 1\nDOWN * b ch\n", "MOUT a 1\nHALT\nINCMP x 1\n|DOWN * b ch\n",
       "MOUT a 1\nHALT\nINCMP x 1\n|DOWN * b ch\n"},
      // ... and the second stays plain after a first that needs its entries.
      {"DOWN * b ch\nMOUT b 2\nHALT\nINCMP y 2\n", "|DOWN * b ch\nMOUT b 2\nHALT\nINCMP y 2\n",
       "|DOWN * b ch\nMOUT b 2\nHALT\nINCMP y 2\n"},
      // A block that would take a plain match line and touch the next block
      // leaves it between them instead: both blocks need their entries.
      {"MOUT x 2\nDOWN 2 b\nINCMP y 2\nDOWN 3 c\n", "MOUT x 2\n|DOWN 2 b\nINCMP y 2\n|DOWN 3 c\n",
       "MOUT x 2\n|DOWN 2 b\nINCMP y 2\n|DOWN 3 c\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string bytes = assemble(c.source);
    for (const bool raw : {false, true}) {
      dis::Settings settings;
      settings.Raw = raw;
      run r = decode(bytes, settings);
      ASSERT_FALSE(r.outcome.Error) << r.error;
      EXPECT_EQ(r.got.lines, raw ? c.raw : c.entries) << (raw ? "--raw" : "entries");
      support::Result<std::string> source = dis::ToSource(bytes, settings);
      ASSERT_TRUE(source);
      EXPECT_EQ(assemble(*source), bytes) << *source;
    }
  }
}

TEST(Dis, ListingCommentsGiveOffsetsAndBytes) {
  support::Result<std::string> source =
      dis::ToSource(assemble("MOVE main\nDOWN foo 1 a\nUP 0 back\nHALT\n"), {});
  ASSERT_TRUE(source);
  EXPECT_EQ(*source,
            "MOVE main                   # 0x0000  00 06 04 6d 61 69 6e\n"
            "DOWN foo 1 a                # menu block of 31 bytes at 0x0007, HALT at 0x0016; "
            "0x0007  00 0a 01 61 01 31; 0x0018  00 08 03 66 6f 6f 01 31\n"
            "UP 0 back                   # 0x000d  00 0a 04 62 61 63 6b 01 30; "
            "0x0020  00 08 01 5f 01 30\n"
            "HALT                        # 0x0026  00 07\n");
  support::Result<std::string> bad = dis::ToSource(Bytes("00 07 07"), {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(),
            "0x0002: an operand of HALT at 0x0000 runs past the end: its length byte 07 asks for 7 "
            "bytes, 0 are left");
}

TEST(Dis, NumberTexts) {
  for (std::string_view ok : {"0", "7", "4294967295"}) EXPECT_TRUE(dis::IsNumberText(ok)) << ok;
  for (std::string_view no : {"", "01", "4294967296", "99999999999", "1a", "-1"}) {
    EXPECT_FALSE(dis::IsNumberText(no)) << no;
  }
}

}  // namespace
