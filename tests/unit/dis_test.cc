// The disassembler: the simplest source for each instruction, the cutting
// of a stream and its ambiguities, errors at the first offset that cannot be
// read, and menu blocks printed as entries only where the entries write the
// same bytes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "asm/parse.h"
#include "asm/pre/processor.h"
#include "decode.h"
#include "dis/disassemble.h"
#include "dis/names.h"
#include "support/writer.h"
#include "tests/support/files.h"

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
      // "*" first, as authors write a fallback, though its bytes come last.
      {"00 08 04 6e 65 78 74 01 2a", "INCMP * next\n"},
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
      // A number written too wide, where a number can stand: its cause.
      {"00 07 05 00 00 00 00 00 00 07", 2, BadNumber,
       "an operand of HALT at 0x0000 holds 5 bytes, 00 00 00 00 00: no text, and a number "
       "operand is 1 to 4 bytes (0 is 01 00)",
       "HALT\n"},
      {"00 02 08 00 00 00 00 00 00 01 2c 00", 2, BadNumber,
       "an operand of CROAK at 0x0000 holds 8 bytes, 00 00 00 00 00 00 01 2c: no text, and a "
       "number operand is 1 to 4 bytes (300 is 02 01 2c)",
       "CROAK\n"},
      {"00 01 05 66 6f 6f 62 61 02 00 20 01", 8, BadNumber,
       "an operand of CATCH at 0x0000 holds 2 bytes, 00 20: no text, and a number operand has no "
       "leading zero byte (32 is 01 20)",
       "CATCH fooba\n"},
      {"00 02 05 01 02 03 04 05 00", 2, BadNumber,
       "an operand of CROAK at 0x0000 holds 5 bytes, 01 02 03 04 05: no text, and a number "
       "operand is 1 to 4 bytes",
       "CROAK\n"},
      // Not after two operands, nor past 8 bytes: no number stands there.
      {"00 02 05 61 62 63 64 65 05 66 67 68 69 6a 02 00 20 01", 14, NoOpcode,
       "expected an opcode (00 00 to 00 0c), found 02 00", "CROAK abcde fghij\n"},
      {"00 02 09 00 00 00 00 00 00 00 00 09 00", 2, NoOpcode,
       "expected an opcode (00 00 to 00 0c), found 09 00", "CROAK\n"},
      // A text that starts as a source line: no offset is worth naming.
      {"4c 4f 41 44 20 61 20 31 0a", 0, Source,
       "this looks like assembly source, not bytecode; asm assembles it", ""},
      {"20 48 41 4c 54 0a", 0, Source,
       "this looks like assembly source, not bytecode; asm assembles it", ""},
      {"48 41 4c 54", 0, Source, "this looks like assembly source, not bytecode; asm assembles it",
       ""},
      {"4c 6f 61 64", 0, NoOpcode, "expected an opcode (00 00 to 00 0c), found 4c 6f", ""},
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
            "DOWN foo 1 a                # menu block of 31 bytes, HALT at 0x0016; MOUT 0x0007, "
            "INCMP 0x0018\n"
            "UP 0 back                   # MOUT 0x000d, INCMP 0x0020\n"
            "HALT                        # 0x0026  00 07\n");
  dis::Settings bare;
  bare.Offsets = false;
  source = dis::ToSource(assemble("MOVE main\nDOWN foo 1 a\nUP 0 back\nHALT\n"), bare);
  ASSERT_TRUE(source);
  EXPECT_EQ(*source, "MOVE main\nDOWN foo 1 a\nUP 0 back\nHALT\n");
  support::Result<std::string> bad = dis::ToSource(Bytes("00 07 07"), {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(),
            "0x0002: an operand of HALT at 0x0000 runs past the end: its length byte 07 asks for 7 "
            "bytes, 0 are left");
}

// The names asm-dis -f prints are exactly those that asm -f translates, by
// the number asm reads from their values: each record is tried on a CROAK
// line through the preprocessor and the assembler.
TEST(Dis, FlagNamesAreTheOnesAsmTranslates) {
  const testsupport::TempDir dir("dis-test");
  const std::string table = dir / "flags.csv";
  const std::string_view records =
      "flag,blocked,9\n"
      "flag,locked,011\n"  // base 8: 9 as well
      "flag,retry,10\n"
      "flag,retry,12\n"   // the later value wins
      "flag,9lives,13\n"  // a digit-led word is a name
      "flag,Tries,14\n"   // a mnemonic first: no operand holds it
      "flag,15,15\n"      // digits are a number, never looked up
      "flag,plus,+16\n"   // no sign in a source line
      "flag,octal,018\n"  // 8 is no digit in base 8
      "flag,huge,4294967296\n"
      "flag,top,4294967295\n"
      "flag,*,17\n";
  ASSERT_TRUE(testsupport::WriteBytes(table, records));
  support::Result<dis::FlagNames> names = dis::FlagNames::Load(table);
  ASSERT_TRUE(names) << names.error().Message();
  support::Result<assembler::pre::processor> pre = assembler::pre::processor::newProcessor(table);
  ASSERT_TRUE(pre) << pre.error().Message();
  for (const std::string name : {"blocked", "locked", "retry", "9lives", "Tries", "15", "plus",
                                 "octal", "huge", "top", "*"}) {
    SCOPED_TRACE(name);
    testutil::ProgressCapture quiet;
    support::Result<std::string> text = pre->run("CROAK " + name + " 0\n");
    std::optional<std::uint32_t> read;
    if (text && *text != "CROAK " + name + " 0\n") {
      support::StringWriter out;
      if (assembler::Parse(*text, out)) {
        run r = decode(out.data);
        ASSERT_FALSE(r.outcome.Error) << r.error;
        ASSERT_TRUE(r.got.lines.starts_with("CROAK ")) << r.got.lines;
        read = static_cast<std::uint32_t>(std::stoul(r.got.lines.substr(6)));
      }
    }
    bool listed = false;
    for (std::uint32_t v : {9u, 10u, 12u, 13u, 14u, 15u, 16u, 17u, 4294967295u}) {
      for (const std::string& n : names->Of(v)) {
        if (n != name) continue;
        listed = true;
        EXPECT_EQ(read, v);
      }
    }
    EXPECT_EQ(listed, read.has_value());
  }
  EXPECT_EQ(names->Of(9).size(), 2u);  // blocked and locked
  EXPECT_TRUE(names->Of(10).empty());  // retry's first value

  // One name is printed, two leave the number; asm -f reads the source back.
  const std::string bytes =
      assemble("CATCH a 12 1\nCATCH b 9 1\nCROAK 12 0\nCROAK 13 1\nCATCH c 12 d\nMOVE x 12\n");
  dis::Settings settings;
  settings.Flags = &*names;
  support::Result<std::string> source = dis::ToSource(bytes, settings);
  ASSERT_TRUE(source) << source.error().Message();
  testutil::ProgressCapture quiet;
  support::Result<std::string> text = pre->run(*source);
  ASSERT_TRUE(text) << text.error().Message();
  EXPECT_EQ(assemble(*text), bytes);
  settings.Offsets = false;
  EXPECT_EQ(*dis::ToSource(bytes, settings),
            "CATCH a retry 1\nCATCH b 9 1\nCROAK retry 0\nCROAK 9lives 1\nCATCH c retry _\n"
            "MOVE x 12\n");
}

TEST(Dis, NumberTexts) {
  for (std::string_view ok : {"0", "7", "4294967295"}) EXPECT_TRUE(dis::IsNumberText(ok)) << ok;
  for (std::string_view no : {"", "01", "4294967296", "99999999999", "1a", "-1"}) {
    EXPECT_FALSE(dis::IsNumberText(no)) << no;
  }
}

}  // namespace
