// Tests of menu batching: how entries are read from their lines, the block
// they expand into, when it is written, and the entries that are refused.
#include "asm/menu/menu.h"

#include <gtest/gtest.h>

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
using testutil::BytesAre;
using testutil::WritesAre;

// One menu line as the batcher receives it. The mnemonic is a view, so it has to point at text
// that outlives the table, which the string literals below do.
struct Line {
  std::string_view mnemonic;
  Arg arg;
};

// Adds four entries, closes the batch with Exit and then again with MenuExit. Until the first
// close the entries exist only inside the batcher; the writer sees nothing.
TEST(Batcher, WritesOneBlockForTheWholeBatchWhenItCloses) {
  const Line lines[] = {
      {"DOWN", {.Sym = "foo", .Size = 1, .Selector = "to_foo"}},
      {"UP", {.Size = 0, .Selector = "back"}},
      {"NEXT", {.Size = 11, .Selector = "more"}},
      {"PREVIOUS", {.Size = 22, .Selector = "less"}},
  };
  // The capture and the writer are declared before the batcher, so they are destroyed after it and
  // the log handed to its constructor stays usable for the batcher's whole life.
  testutil::ProgressCapture log;
  testutil::RecordingWriter out;
  Batcher batcher(log.Log());
  for (const Line& line : lines) {
    support::Result<std::size_t> n = batcher.MenuAdd(out, line.mnemonic, line.arg);
    ASSERT_TRUE(n.ok()) << n.error().Message();
    // Adding an entry reports 0 bytes because nothing is written yet. The size of the block is
    // reported once, by the call that closes the batch.
    EXPECT_EQ(*n, 0u);
  }
  EXPECT_TRUE(out.writes.empty());
  support::Result<std::size_t> n = batcher.Exit(out);
  ASSERT_TRUE(n.ok());
  // The 70 bytes are 11 + 9 + 10 + 10 for the four display records, 2 for the 00 07 between the
  // halves, and 8 + 6 + 7 + 7 for the four target records. The first record, for example, is 2
  // bytes of opcode, 1 + 6 for "to_foo" and 1 + 1 for "1".
  EXPECT_EQ(*n, 70u);
  ASSERT_EQ(out.writes.size(), 1u);
  // The block holds two passes over the entries in the order they were added: display text and
  // choice first, then, after 00 07, target and choice. Each text follows its own length byte.
  // Numbers are stored as decimal digits, so 11 becomes 02 31 31. Only DOWN brings its own target;
  // UP, NEXT and PREVIOUS get the fixed one-character targets "_", ">" and "<" (5f, 3e, 3c).
  EXPECT_TRUE(BytesAre(out.writes[0],
                       "00 0a 06 74 6f 5f 66 6f 6f 01 31"
                       "00 0a 04 62 61 63 6b 01 30"
                       "00 0b 04 6d 6f 72 65 02 31 31"
                       "00 0c 04 6c 65 73 73 02 32 32"
                       "00 07"
                       "00 08 03 66 6f 6f 01 31"
                       "00 08 01 5f 01 30"
                       "00 08 01 3e 02 31 31"
                       "00 08 01 3c 02 32 32"));
  // Progress lines give choice, display text and target, an order that differs from the bytes. The
  // target is shown as read from the line, so it is empty for UP although the block carries "_".
  // Closing the batch adds no line of its own.
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                "menu processor add DOWN '1' 'to_foo' 'foo'",
                                "menu processor add UP '0' 'back' ''",
                                "menu processor add NEXT '11' 'more' ''",
                                "menu processor add PREVIOUS '22' 'less' ''",
                            }));
  // The batch is closed: a second close writes nothing.
  n = batcher.MenuExit(out);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, 0u);
  EXPECT_EQ(out.writes.size(), 1u);
}

// Which operand becomes the choice, the display text and the target, seen in
// the progress line and in the one-entry block.
TEST(Batcher, ReadsTheEntryFromEachOperandForm) {
  struct Case {
    Line line;
    std::string_view progress;
    std::string_view block;
  };
  // Which fields are present decides what Sym means. With a number and one further symbol, Sym is
  // the target: foo, 1, to_foo gives choice "1", display "to_foo", target "foo". With two symbols
  // and no number, Sym is the choice: foo, bar gives choice "foo", display "bar" and no target.
  // With three symbols, Sym is the target again, Selector the choice and Desc the display. The
  // largest number tried, 4294967295, has ten digits, hence the length byte 0a.
  const Case cases[] = {
      {{"DOWN", {.Sym = "foo", .Size = 1, .Selector = "to_foo"}},
       "menu processor add DOWN '1' 'to_foo' 'foo'",
       "00 0a 06 74 6f 5f 66 6f 6f 01 31  00 07  00 08 03 66 6f 6f 01 31"},
      // No symbol before the number: an empty target, a lone zero length byte.
      {{"DOWN", {.Size = 1, .Selector = "foo"}},
       "menu processor add DOWN '1' 'foo' ''",
       "00 0a 03 66 6f 6f 01 31  00 07  00 08 00 01 31"},
      {{"DOWN", {.Sym = "foo", .Selector = "bar", .Desc = "baz"}},
       "menu processor add DOWN 'bar' 'baz' 'foo'",
       "00 0a 03 62 61 7a 03 62 61 72  00 07  00 08 03 66 6f 6f 03 62 61 72"},
      {{"UP", {.Sym = "foo", .Selector = "bar"}},
       "menu processor add UP 'foo' 'bar' ''",
       "00 0a 03 62 61 72 03 66 6f 6f  00 07  00 08 01 5f 03 66 6f 6f"},
      // With three symbols the number is not read; the second number never is.
      {{"DOWN", {.Sym = "foo", .Size = 1, .Selector = "bar", .Desc = "baz"}},
       "menu processor add DOWN 'bar' 'baz' 'foo'",
       "00 0a 03 62 61 7a 03 62 61 72  00 07  00 08 03 66 6f 6f 03 62 61 72"},
      {{"DOWN", {.Sym = "foo", .Size = 1, .Flag = 2, .Selector = "bar"}},
       "menu processor add DOWN '1' 'bar' 'foo'",
       "00 0a 03 62 61 72 01 31  00 07  00 08 03 66 6f 6f 01 31"},
      {{"NEXT", {.Size = 4294967295, .Selector = "m"}},
       "menu processor add NEXT '4294967295' 'm' ''",
       "00 0b 01 6d 0a 34 32 39 34 39 36 37 32 39 35  00 07  00 08 01 3e 0a 34 32 39 34 39 36 37 "
       "32 39 35"},
      {{"PREVIOUS", {.Sym = "a", .Selector = "b"}},
       "menu processor add PREVIOUS 'a' 'b' ''",
       "00 0c 01 62 01 61  00 07  00 08 01 3c 01 61"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    testutil::ProgressCapture log;
    testutil::RecordingWriter out;
    // A fresh batcher for each case keeps an entry from joining the batch of the case before, so
    // the block written holds exactly one entry.
    Batcher batcher(log.Log());
    support::Result<std::size_t> n = batcher.MenuAdd(out, c.line.mnemonic, c.line.arg);
    ASSERT_TRUE(n.ok()) << n.error().Message();
    ASSERT_TRUE(batcher.Exit(out).ok());
    ASSERT_EQ(out.writes.size(), 1u);
    EXPECT_TRUE(BytesAre(out.writes[0], c.block));
    // Comparing the whole list also proves that Exit logs nothing after the entry's own line.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{std::string(c.progress)});
  }
}

// Refused entries, with the progress line each one leaves: an entry whose
// line has the fields the line prints is logged before it is checked.
TEST(Batcher, RefusesBadEntries) {
  // 256 is the first length that does not fit in a single byte; 255 is still accepted, as the
  // MenuProcessor test below shows.
  const std::string longText(256, 'x');
  struct Case {
    Line line;
    std::string_view error;
    // An owned string, unlike the error, because some cases build it by joining longText at run
    // time and a view of that temporary would dangle.
    std::string progress;  // empty: no line
  };
  // The cases also fix which check wins. FOO with no fields is reported as an unknown instruction,
  // not as lacking a choice. UP with a symbol as target is refused only after its line is logged,
  // while UP with a number and two symbols is refused before any logging, since no entry can be
  // read from it.
  const Case cases[] = {
      {{"UP", {.Sym = "foo", .Size = 0, .Selector = "back"}},
       "target is only valid for DOWN",
       "menu processor add UP '0' 'back' 'foo'"},
      {{"NEXT", {.Sym = "foo", .Selector = "bar", .Desc = "baz"}},
       "target is only valid for DOWN",
       "menu processor add NEXT 'bar' 'baz' 'foo'"},
      {{"FOO", {.Sym = "x", .Selector = "y"}},
       "unknown menu instruction: FOO",
       "menu processor add FOO 'x' 'y' ''"},
      {{"FOO", {}}, "unknown menu instruction: FOO", ""},
      // Only the four mnemonics as written: no other case, no abbreviation.
      {{"Down", {.Size = 1, .Selector = "a"}},
       "unknown menu instruction: Down",
       "menu processor add Down '1' 'a' ''"},
      {{"PREV", {.Size = 1, .Selector = "a"}},
       "unknown menu instruction: PREV",
       "menu processor add PREV '1' 'a' ''"},
      // Lines without the fields an entry is read from.
      {{"UP", {}}, "menu entry UP needs a choice and a display text: [Arg]", ""},
      {{"UP", {.Sym = "foo"}},
       "menu entry UP needs a choice and a display text: [Arg] Sym: foo",
       ""},
      {{"DOWN", {.Size = 5}},
       "menu entry DOWN needs a choice and a display text: [Arg] Size: 5",
       ""},
      {{"DOWN", {.Sym = "foo", .Size = 5}},
       "menu entry DOWN needs a choice and a display text: [Arg] Sym: foo Size: 5",
       ""},
      {{"DOWN", {.Size = 1, .Flag = 2}},
       "menu entry DOWN needs a choice and a display text: [Arg] Size: 1 Flag: 2",
       ""},
      {{"UP", {.Size = 0, .Selector = "back", .Desc = "more"}},
       "menu entry UP cannot take a number followed by two symbols: [Arg] Size: 0 Selector: back "
       "Description: more",
       ""},
      // Texts one length byte cannot count.
      {{"DOWN", {.Sym = longText, .Size = 1, .Selector = "a"}},
       "string size 256 too big",
       "menu processor add DOWN '1' 'a' '" + longText + "'"},
      {{"UP", {.Size = 1, .Selector = longText}},
       "string size 256 too big",
       "menu processor add UP '1' '" + longText + "' ''"},
      {{"UP", {.Sym = longText, .Selector = "a"}},
       "string size 256 too big",
       "menu processor add UP '" + longText + "' 'a' ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    testutil::ProgressCapture log;
    testutil::RecordingWriter out;
    Batcher batcher(log.Log());
    support::Result<std::size_t> n = batcher.MenuAdd(out, c.line.mnemonic, c.line.arg);
    ASSERT_FALSE(n.ok());
    EXPECT_EQ(n.error().Message(), c.error);
    EXPECT_TRUE(out.writes.empty());
    std::vector<std::string> want;
    if (!c.progress.empty()) want.push_back(c.progress);
    // For a case with empty progress the wanted list is empty too, so a refusal that should be
    // silent fails the test if it logs anything.
    EXPECT_EQ(log.Messages(), want);
  }
}

// Closes one batch with MenuExit and the next with Exit on the same batcher. If the first close
// left its entry behind, the "back" records would show up again in the second block.
TEST(Batcher, StartsEachBatchWithAnEmptyList) {
  testutil::RecordingWriter out;
  Batcher batcher;
  ASSERT_TRUE(batcher.MenuAdd(out, "UP", {.Size = 0, .Selector = "back"}).ok());
  ASSERT_TRUE(batcher.MenuExit(out).ok());
  ASSERT_TRUE(batcher.MenuAdd(out, "NEXT", {.Size = 1, .Selector = "more"}).ok());
  ASSERT_TRUE(batcher.Exit(out).ok());
  ASSERT_EQ(out.writes.size(), 2u);
  EXPECT_TRUE(BytesAre(out.writes[0], "00 0a 04 62 61 63 6b 01 30  00 07  00 08 01 5f 01 30"));
  EXPECT_TRUE(BytesAre(out.writes[1], "00 0b 04 6d 6f 72 65 01 31  00 07  00 08 01 3e 01 31"));
}

// Entries keep their own copies: the caller's texts may be gone by the time
// the block is laid out, as the number choice of an entry is.
TEST(MenuProcessor, KeepsItsOwnCopyOfEachText) {
  assembler::menu::MenuProcessor menu;
  std::string choice = "7";
  std::string display(255, 'd');
  std::string target = "sub";
  ASSERT_TRUE(menu.Add("DOWN", choice, display, target).ok());
  // The new texts have the same lengths as the old ones, so an entry that merely pointed at these
  // strings would show "8", a run of x and "zzz" in the block instead of failing by chance or not
  // at all.
  choice = "8";
  display.assign(255, 'x');
  target = "zzz";
  ASSERT_TRUE(menu.Add("UP", "0", "back", "").ok());
  std::string longText;
  // This is expected hex, not menu text: 64 is the byte for 'd', repeated 255 times to match the
  // length byte ff, the largest one byte can hold.
  for (int i = 0; i < 255; ++i) longText += "64 ";
  EXPECT_TRUE(BytesAre(menu.ToLines(), "00 0a ff " + longText +
                                           "01 37  00 0a 04 62 61 63 6b 01 30  00 07"
                                           "00 08 03 73 75 62 01 37  00 08 01 5f 01 30"));
}

// Runs of menu lines in a whole source: each block goes out in one write
// right before the real instruction that ends its run, or last.
TEST(Parse, WritesEachMenuBlockWhereItsRunEnds) {
  struct Case {
    std::string_view source;
    // One element for each write in order, so the test sees where one write ends and the next
    // begins as well as the bytes.
    std::vector<std::string_view> writes;
  };
  // The first source ends inside its run, so the block is written at the end of the input. In the
  // others with a HALT or MOVE, that instruction closes the run and follows in a write of its own.
  // HALT is 00 07, the same two bytes that separate the halves of a block, so only the split into
  // writes tells them apart. The choice 007 is read as a number and comes out as the single digit
  // 37.
  const Case cases[] = {
      {"DOWN foo 1 to_foo\nUP 0 back\nNEXT 11 more\nPREVIOUS 22 less\n",
       {"00 0a 06 74 6f 5f 66 6f 6f 01 31  00 0a 04 62 61 63 6b 01 30  00 0b 04 6d 6f 72 65 02 31 "
        "31"
        "00 0c 04 6c 65 73 73 02 32 32  00 07  00 08 03 66 6f 6f 01 31  00 08 01 5f 01 30"
        "00 08 01 3e 02 31 31  00 08 01 3c 02 32 32"}},
      {"DOWN foo 1 to_foo\nUP 0 back\nHALT\n",
       {"00 0a 06 74 6f 5f 66 6f 6f 01 31  00 0a 04 62 61 63 6b 01 30  00 07"
        "00 08 03 66 6f 6f 01 31  00 08 01 5f 01 30",
        "00 07"}},
      // Each block holds only the entries of its own run.
      {"UP 0 back\nHALT\nNEXT 1 more\nMOVE x\n",
       {"00 0a 04 62 61 63 6b 01 30  00 07  00 08 01 5f 01 30", "00 07",
        "00 0b 04 6d 6f 72 65 01 31  00 07  00 08 01 3e 01 31", "00 06 01 78"}},
      // A numeric choice is written as its value.
      {"DOWN foo 007 bar\n", {"00 0a 03 62 61 72 01 37  00 07  00 08 03 66 6f 6f 01 37"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    testutil::RecordingWriter out;
    support::Result<std::size_t> total = assembler::Parse(c.source, out);
    ASSERT_TRUE(total.ok()) << total.error().Message();
    EXPECT_TRUE(WritesAre(out.writes, c.writes));
    // The returned total covers blocks and instructions alike: the second source gives 36 bytes of
    // block and 2 of HALT, 38 in all.
    EXPECT_EQ(*total, out.Data().size());
  }
}

TEST(Parse, CountsTheBlockOnceAndApartFromTheInstruction) {
  testutil::ProgressCapture log;
  testutil::RecordingWriter out;
  support::Result<std::size_t> total =
      assembler::Parse("LOAD foo 32\nDOWN bar 1 to_bar\nUP 0 back\nHALT\n", out, log.Log());
  ASSERT_TRUE(total.ok()) << total.error().Message();
  // 8 bytes for LOAD, 36 for the block (11 + 9 + 2 + 8 + 6) and 2 for HALT.
  EXPECT_EQ(*total, 46u);
  EXPECT_TRUE(WritesAre(out.writes, {"00 03 03 66 6f 6f 01 20",
                                     "00 0a 06 74 6f 5f 62 61 72 01 31  00 0a 04 62 61 63 6b 01 30"
                                     "00 07  00 08 03 62 61 72 01 31  00 08 01 5f 01 30",
                                     "00 07"}));
  // The block is written while HALT is handled, yet HALT's line says 2 bytes, not 38. The 36 bytes
  // of the block appear in the total alone and have no "wrote" line.
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                "parsing line LOAD: [Arg] Sym: foo Size: 32",
                                "have size LOAD [Arg] Sym: foo Size: 32 (32)",
                                "wrote 8 bytes for [Arg] Sym: foo Size: 32",
                                "parsing line DOWN: [Arg] Sym: bar Size: 1 Selector: to_bar",
                                "menu processor add DOWN '1' 'to_bar' 'bar'",
                                "parsing line UP: [Arg] Size: 0 Selector: back",
                                "menu processor add UP '0' 'back' ''",
                                "parsing line HALT: [Arg]",
                                "wrote 2 bytes for [Arg]",
                            }));
}

// An error inside a run leaves its block unwritten and keeps what came before.
TEST(Parse, WritesNothingOfABatchThatFails) {
  struct Case {
    // An owned string because the last case is joined at run time around a 256-byte text.
    std::string source;
    std::string_view error;
  };
  // Each source has a HALT before the run and a valid DOWN ahead of the bad line, so there is both
  // earlier output to keep and a pending entry to drop.
  const Case cases[] = {
      {"HALT\nDOWN foo 1 to_foo\nUP foo 0 back\nHALT\n", "target is only valid for DOWN"},
      {"HALT\nDOWN foo 1 to_foo\nFOO x y\n", "unknown menu instruction: FOO"},
      {"HALT\nDOWN foo 1 to_foo\nUP 0 back more\n",
       "menu entry UP cannot take a number followed by two symbols: [Arg] Size: 0 Selector: back "
       "Description: more"},
      {"HALT\nDOWN foo 1 to_foo\nUP 0\n",
       "menu entry UP needs a choice and a display text: [Arg] Size: 0"},
      {"HALT\nDOWN foo 1 to_foo\nUP 0 " + std::string(256, 'd') + "\nHALT\n",
       "string size 256 too big"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    testutil::RecordingWriter out;
    support::Result<std::size_t> total = assembler::Parse(c.source, out);
    ASSERT_FALSE(total.ok());
    EXPECT_EQ(total.error().Message(), c.error);
    // The single 00 07 is the leading HALT. A second one would mean that parsing went on past the
    // error, and any longer write that the pending DOWN had been flushed.
    EXPECT_TRUE(WritesAre(out.writes, {"00 07"}));
  }
}

}  // namespace
