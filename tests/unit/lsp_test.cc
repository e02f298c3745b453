// The language server's pieces: framing, documents under edits, JSON
// written as text, and the block-wise checker, which must give exactly
// what asm-list's engine gives for the whole source, before and after
// edits, at any block size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "check/explain.h"
#include "check/reader.h"
#include "lex/scanner.h"
#include "lsp/checker.h"
#include "lsp/document.h"
#include "lsp/frame.h"
#include "lsp/json_text.h"
#include "lsp/protocol.h"
#include "tests/support/files.h"

namespace {

TEST(LspFrames, SplitBadAndHugeFramesLeaveTheNextMessageReadable) {
  struct Case {
    std::string name;
    std::vector<std::string> pieces;  // fed one after the other
    std::vector<std::string> frames;  // "M:body" or "B" (bad header) or "T" (too large)
  };
  const Case cases[] = {
      {"whole", {"Content-Length: 2\r\n\r\n{}"}, {"M:{}"}},
      {"byte by byte header", {"Content-Le", "ngth: 3\r", "\n\r\n[1", "]"}, {"M:[1]"}},
      {"type and case", {"content-length:1\r\nContent-Type: x\r\n\r\n1"}, {"M:1"}},
      {"no length", {"Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\n1"}, {"B", "M:1"}},
      {"bad length", {"Content-Length: 1x\r\n\r\nContent-Length: 1\r\n\r\n2"}, {"B", "M:2"}},
      // The limit is 100 bytes here.
      {"too large, skipped unstored",
       {"Content-Length: 101\r\n\r\n" + std::string(60, 'x'),
        std::string(41, 'x') + "Content-Length: 1\r\n\r\n3"},
       {"T", "M:3"}},
      {"header too long",
       {std::string(lsp::MAX_HEADER + 10, 'h'), "Content-Length: 1\r\n\r\n4"},
       {"B", "M:4"}},
      {"header too long, then one",
       {std::string(lsp::MAX_HEADER + 10, 'h') + "Content-Length: 1\r\n\r\n5"},
       {"B", "M:5"}},
      {"two in one feed", {"Content-Length: 1\r\n\r\naContent-Length: 1\r\n\r\nb"}, {"M:a", "M:b"}},
      // After a bad header reading starts again at the next Content-Length,
      // which a client writes right after the body it could not frame.
      {"bad length glued to the next",
       {"Content-Length: abc\r\n\r\n{}Content-Length: 1\r\n\r\n6"},
       {"B", "M:6"}},
      {"negative", {"Content-Length: -5\r\n\r\n{}", "Content-Length: 1\r\n\r\n7"}, {"B", "M:7"}},
      {"exponent", {"Content-Length: 1e3\r\n\r\n{}Content-Length: 1\r\n\r\n8"}, {"B", "M:8"}},
      {"next length split",
       {"Content-Length: x\r\n\r\n{}Content-Le", "ngth: 1\r\n\r\n9"},
       {"B", "M:9"}},
      // The tail of a body longer than its length is passed over silently.
      {"length shorter than the body",
       {"Content-Length: 3\r\n\r\n{\"a\":1}Content-Length: 1\r\n\r\nc"},
       {"M:{\"a", "M:c"}},
      // A length past the limit is not counted off: it may be a lie.
      {"2^63",
       {"Content-Length: 9223372036854775808\r\n\r\n{}", "Content-Length: 1\r\n\r\nd"},
       {"T", "M:d"}},
      {"past 2^64",
       {"Content-Length: 99999999999999999999\r\n\r\n{}Content-Length: 1\r\n\r\ne"},
       {"B", "M:e"}},
      {"refused, then endless bytes",
       {"Content-Length: 101\r\n\r\n", std::string(5000, 'x'), std::string(5000, 'y')},
       {"T"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lsp::FrameReader reader(100);
    std::vector<std::string> got;
    for (const std::string& piece : c.pieces) {
      reader.Feed(piece);
      while (std::optional<lsp::Frame> f = reader.Next()) {
        got.push_back(f->What == lsp::Frame::Kind::Message     ? "M:" + f->Body
                      : f->What == lsp::Frame::Kind::BadHeader ? "B"
                                                               : "T");
      }
    }
    EXPECT_EQ(got, c.frames);
    EXPECT_LT(reader.Buffered(), 64u);
  }
}

TEST(LspDocument, PositionsInBothEncodings) {
  // é is 2 bytes and 1 UTF-16 unit, 😀 4 bytes and 2 units; lines end at
  // \n, \r\n and a lone \r.
  const lsp::Document doc(
      "a\xc3\xa9"
      "b\r\n\xf0\x9f\x98\x80x\rz\n");
  struct Case {
    std::size_t line, character;
    lsp::Encoding encoding;
    std::size_t offset;
  };
  const Case cases[] = {
      {0, 2, lsp::Encoding::Utf16, 3},  {0, 3, lsp::Encoding::Utf8, 3},
      {0, 9, lsp::Encoding::Utf16, 4},  // past the end: the line's end
      {1, 2, lsp::Encoding::Utf16, 10}, {1, 4, lsp::Encoding::Utf8, 10},
      {2, 0, lsp::Encoding::Utf16, 12}, {3, 0, lsp::Encoding::Utf16, 14},
      {9, 0, lsp::Encoding::Utf16, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(doc.Offset({c.line, c.character}, c.encoding), c.offset);
    const lsp::Position back = doc.PositionOf(c.offset, c.encoding);
    if (c.line < 4 && c.character < 5) {
      EXPECT_EQ(back.Line, c.line);
      EXPECT_EQ(back.Character, c.character);
    }
  }
}

// The large answers are written as text and must be the bytes that the
// JSON library dumps for the same value, invalid UTF-8 included.
TEST(LspJsonText, StringsAreTheBytesThatDumpWrites) {
  const std::string tricky[] = {
      "",
      "plain ASCII, with ~ and / and DEL \x7f",
      "a \"quoted\" name",
      "back\\slash \\\"",
      std::string("nul \0 in it", 11),
      "\x01\x08\t\n\x0b\x0c\r\x1b\x1f",
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbf \xf4\x8f\xbf\xbf",
      "\xff",
      "\x80 a lone continuation",
      "cut \xc3",
      "cut \xe2\x82",
      "cut \xf0\x9f\x98",
      "\xc3\x28 a lead then ASCII",
      "\xe2\x28\xa1",
      "\xc0\xaf overlong",
      "\xe0\x80\xaf overlong",
      "\xed\xa0\x80 a surrogate",
      "\xf4\x90\x80\x80 past U+10FFFF",
      "\xf8\x88\x80\x80\x80 five bytes",
      "\xfe\xfe\xff\xff",
      "\xc3\xc3\xa9",
      "ok \xc3\xa9 then \xff then \xf0\x9f\x98\x80 and \"\\\n",
  };
  for (const std::string& text : tricky) {
    SCOPED_TRACE(text);
    std::string out = "[";
    lsp::AppendJsonString(out, text);
    EXPECT_EQ(out, "[" + lsp::Dump(lsp::json(text)));
  }
  // Every lead byte with every second byte, before a tail that completes
  // a sequence, cuts it or ends the text.
  std::size_t differ = 0;
  for (const char* tail : {"", "A", "\x80", "\xbf", "\x80\x80", "\xc0"}) {
    for (int lead = 0x80; lead <= 0xff; ++lead) {
      for (int second = 0; second <= 0xff; ++second) {
        const std::string text =
            std::string{static_cast<char>(lead), static_cast<char>(second)} + tail;
        std::string out;
        lsp::AppendJsonString(out, text);
        differ += out != lsp::Dump(lsp::json(text));
      }
    }
  }
  EXPECT_EQ(differ, 0u);
}

TEST(LspJsonText, RangesAndPiecesAsDumpWritesThem) {
  std::string out;
  lsp::AppendJsonRange(out, {3, 0}, {12, 7});
  lsp::json range = {{"start", {{"line", 3}, {"character", 0}}},
                     {"end", {{"line", 12}, {"character", 7}}}};
  EXPECT_EQ(out, lsp::Dump(range));
  for (std::uint64_t n : {0ull, 9ull, 10ull, 4294967295ull, 18446744073709551615ull}) {
    out.clear();
    lsp::AppendJsonNumber(out, n);
    EXPECT_EQ(out, lsp::Dump(lsp::json(n)));
  }
  // Values are never split, and a new piece starts past a megabyte.
  lsp::JsonText text;
  const std::string value(300000, 'x');
  for (int k = 0; k < 10; ++k) text.Piece().append(value);
  EXPECT_EQ(text.Pieces().size(), 3u);
  EXPECT_EQ(text.Joined(), std::string(3000000, 'x'));
}

// Positions asked in any order are those the document gives.
TEST(LspJsonText, PositionsFromTheLineBeforeAreTheDocumentsOwn) {
  std::string text;
  for (int k = 0; k < 300; ++k) {
    text.append(k % 3 == 0   ? "MOVE main # caf\xc3\xa9 \xf0\x9f\x98\x80\r\n"
                : k % 3 == 1 ? "\n"
                             : "UP 0 back\r");
  }
  const lsp::Document doc(text);
  for (lsp::Encoding e : {lsp::Encoding::Utf16, lsp::Encoding::Utf8}) {
    lsp::Positions at(doc, e);
    std::vector<std::size_t> offsets;
    for (std::size_t o = 0; o <= text.size() + 2; o += 3) offsets.push_back(o);
    for (std::size_t o = text.size() + 2; o > 0; o -= 97) {  // backwards, in long strides
      offsets.push_back(o);
      if (o < 97) break;
    }
    offsets.push_back(0);
    offsets.push_back(text.size() - 1);
    for (std::size_t o : offsets) {
      SCOPED_TRACE(o);
      const lsp::Position want = doc.PositionOf(o, e);
      const lsp::Position got = at.Of(o);
      EXPECT_EQ(got.Line, want.Line);
      EXPECT_EQ(got.Character, want.Character);
      EXPECT_EQ(at.LineOf(o), doc.LineOf(o));
    }
  }
}

TEST(LspDocument, EditsKeepTheLinesAFreshReadFinds) {
  struct Case {
    std::string text;
    std::size_t from, to;
    std::string with;
  };
  const Case cases[] = {
      {"a\nb\nc\n", 2, 3, "x\ny\nz"},  // one line becomes three
      {"a\nb\nc\n", 1, 4, ""},         // two line ends go
      {"a\r\nb\n", 2, 3, ""},          // a \r\n loses its \n: the \r ends the line alone
      {"a\rb\n", 2, 2, "\n"},          // a lone \r gains a \n
      {"a\n\r\nb", 1, 2, ""},          // "\r\n" now follows a
      {"abc", 3, 3, "\r"},             // a last line end
      {"", 0, 0, "x\ny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.with);
    lsp::Document doc(c.text);
    doc.Replace(c.from, c.to, c.with);
    const lsp::Document fresh(doc.Text());
    ASSERT_EQ(doc.LineCount(), fresh.LineCount());
    for (std::size_t k = 0; k < doc.LineCount(); ++k) {
      EXPECT_EQ(doc.LineStart(k), fresh.LineStart(k)) << k;
      EXPECT_EQ(doc.Line(k), fresh.Line(k)) << k;
    }
  }
}

// What asm-list reports for the whole text, as the checker words it.
std::vector<std::string> whole(std::string_view text, const check::Table* table) {
  struct none : check::RowSink {
    void Take(const check::Row&) override {}
  } rows;
  std::vector<check::Diagnostic> diagnostics;
  const check::Context context{text, table};
  check::Lister lister(rows, diagnostics, context);
  check::ReadSource(text, table != nullptr ? table->Processor() : nullptr, lister);
  lister.Finish(text.size());
  std::stable_sort(diagnostics.begin(), diagnostics.end(),
                   [](const auto& a, const auto& b) { return a.Offset < b.Offset; });
  std::vector<std::string> out;
  for (const check::Diagnostic& d : diagnostics) {
    out.push_back(std::to_string(d.Offset) + " " + d.Message);
  }
  return out;
}

std::vector<std::string> checked(const lsp::Checker& checker, std::string_view text) {
  std::vector<std::string> out;
  for (const lsp::Diagnostic& d : checker.Diagnostics(text)) {
    out.push_back(std::to_string(d.Offset) + " " + d.Message);
  }
  return out;
}

TEST(LspChecker, BlocksGiveWhatTheWholeSourceGivesThroughEdits) {
  // Batches that run across every possible cut, bad lines, empty lines and
  // line-end runs at cuts, a byte-order mark at a line's start, and dropped
  // operands; each edit then opens or
  // closes a batch at a cut, breaks a line or mends it.
  const std::string source =
      "LOAD greeting 32\n"
      "DOWN a 1 to_a\n"
      "\n"
      "UP 0 back\n\r\n"
      "NEXT 2 more\n"
      "HALT\n"
      "load foo\n"
      "DOWN b 3 to_b\n"
      "MOVE foo 32\n"
      "CATCH x blocked\n"
      "MOVE a\x01 b\n"
      "\xef\xbb\xbf MOVE c\n"  // a byte-order mark where no file starts
      "PREVIOUS 4 less\n"
      "CROAK blocked 1\n"
      "DOWN c 5 to_c\n";
  struct Edit {
    std::string_view find, with;
  };
  const Edit edits[] = {
      {"HALT\n", ""},              // the first batch runs on into the next
      {"load foo", "LOAD foo 1"},  // an error mended
      {"MOVE foo 32\n", "DOWN d 6 to_d\nHALT\n"},
      {"\x01", ""},
      {"PREVIOUS", "\xef\xbb\xbfPREVIOUS"},  // a byte-order mark inside: invalid text
      {"CATCH", "catch"},
      {"", "HALT\n"},        // at the start
      {"", "\xef\xbb\xbf"},  // a byte-order mark that starts the file
  };
  for (const std::size_t lines :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{2048}}) {
    SCOPED_TRACE(lines);
    std::string text = source;
    lsp::Checker checker(lines);
    checker.Reset(text, nullptr);
    EXPECT_EQ(checked(checker, text), whole(text, nullptr));
    for (const Edit& e : edits) {
      SCOPED_TRACE(std::string(e.find) + " -> " + std::string(e.with));
      const std::size_t at = text.find(e.find);
      ASSERT_NE(at, std::string::npos);
      text.replace(at, e.find.size(), e.with);
      checker.Edit(text, at, at + e.find.size(), at + e.with.size());
      EXPECT_EQ(checked(checker, text), whole(text, nullptr));
    }
  }
}

// A program pasted into an empty document is cut into blocks as one opened
// is, so that a keystroke in it reads one block again, not the program.
TEST(LspChecker, APastedProgramIsCutIntoBlocks) {
  std::string program;
  for (int k = 0; k < 40; ++k) program.append(k == 25 ? "load x\n" : "DOWN a 1 to_a\nHALT\n");
  lsp::Checker checker(4);
  std::string text;
  checker.Reset(text, nullptr);
  text = program;
  checker.Edit(text, 0, 0, text.size());
  lsp::Checker opened(4);
  opened.Reset(text, nullptr);
  EXPECT_EQ(checker.BlockCount(), opened.BlockCount());
  EXPECT_GT(checker.BlockCount(), 10u);
  EXPECT_EQ(checked(checker, text), whole(text, nullptr));
  text.insert(0, "X");
  checker.Edit(text, 0, 0, 1);
  EXPECT_EQ(checked(checker, text), whole(text, nullptr));
}

// asm reads at most a million instructions: the blocks place the limit's
// error where the whole reading does, say nothing after it, and follow it
// when edits before it move it into another block or take it away.
TEST(LspChecker, TheInstructionLimitFallsWhereTheWholeReadingPutsIt) {
  std::string text;
  text.reserve(5 * lex::MAX_INSTRUCTIONS + 64);
  for (std::size_t k = 0; k + 2 < lex::MAX_INSTRUCTIONS; ++k) text.append("HALT\n");
  // The millionth instruction, then lines past the limit, a mistake among them.
  text.append("DOWN a 1 to_a\nUP 0 back\n  # after it\nload x\nHALT\n");
  struct Edit {
    std::size_t at, remove;
    std::string_view with;
  };
  const Edit edits[] = {
      {0, 5, ""},              // one instruction fewer: no limit, the mistake is told
      {0, 0, "HALT\nHALT\n"},  // the limit falls a line earlier, in the batch
      {5 * 400000, 0, "load y\nMOVE z\n"},
      {5 * 400000, 7, ""},
  };
  const std::string limit = "too many instructions: at most 999999 are read";
  const std::string mistake = "'load'";
  lsp::Checker checker;
  checker.Reset(text, nullptr);
  std::vector<std::string> want = whole(text, nullptr);
  ASSERT_EQ(want.size(), 1u);
  EXPECT_NE(want[0].find(limit), std::string::npos) << want[0];
  EXPECT_EQ(checked(checker, text), want);
  for (const Edit& e : edits) {
    SCOPED_TRACE(std::to_string(e.at) + " " + std::string(e.with));
    text.replace(e.at, e.remove, e.with);
    checker.Edit(text, e.at, e.at + e.remove, e.at + e.with.size());
    want = whole(text, nullptr);
    EXPECT_EQ(checked(checker, text), want);
    // Either the limit or the mistake after it is told, never both.
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE((want.back().find(limit) == std::string::npos) ==
                (want.back().find(mistake) != std::string::npos))
        << want.back();
  }
}

// Completion's symbols are worked out when asked: an edit after an answer
// shows in the next one, in blocks read before and after it.
TEST(LspChecker, SymbolsFollowEditsBetweenAsks) {
  std::string text = "MOVE alpha\nHALT\nMOVE beta\nHALT\nLOAD gamma 1\nMOVE a\n";
  lsp::Checker checker(1);
  checker.Reset(text, nullptr);
  EXPECT_EQ(checker.Symbols(text), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  const std::size_t at = text.find("beta");
  text.replace(at, 4, "delta x$ epsilon");  // a byte no rule takes spoils the rest of its line
  checker.Edit(text, at, at + 4, at + 16);
  EXPECT_EQ(checker.Symbols(text), (std::vector<std::string>{"alpha", "delta", "gamma"}));
}

TEST(LspChecker, BlocksThroughAFlagTable) {
  testsupport::TempDir dir("lsp-test");
  const std::string path = dir / "flags.csv";
  ASSERT_TRUE(testsupport::WriteBytes(path, "flag,blocked,9\nflag,retry,10\n"));
  check::Table table;
  std::vector<check::Diagnostic> problems;
  table.Load(path, problems);
  ASSERT_NE(table.Processor(), nullptr);
  std::string text =
      "CATCH x blocked 1\nDOWN a 1 to_a\nCROAK retry 1 extra\nCATCH y nothing 1\nUP 0 back\n";
  lsp::Checker checker(1);
  checker.Reset(text, &table);
  EXPECT_EQ(checked(checker, text), whole(text, &table));
  text.replace(text.find("nothing"), 7, "retry");
  checker.Edit(text, text.find("retry 1\n"), text.find("retry 1\n") + 7,
               text.find("retry 1\n") + 5);
  EXPECT_EQ(checked(checker, text), whole(text, &table));
}

TEST(LspChecker, HoverRowsPlaceBytesInTheWholeBytecode) {
  const std::string text = "LOAD a 1\nDOWN b 1 to_b\nUP 0 back\nHALT\nMOVE c\n";
  lsp::Checker checker(1);
  checker.Reset(text, nullptr);
  const std::size_t move = text.find("MOVE");
  std::vector<lsp::RowInfo> rows = checker.RowsIn(text, move, text.size());
  ASSERT_EQ(rows.size(), 1u);
  // LOAD a 1 is 6 bytes, the block of two entries 32, HALT 2.
  EXPECT_EQ(rows[0].ByteOffset, 6u + 32u + 2u);
  const std::size_t down = text.find("DOWN");
  rows = checker.RowsIn(text, down, text.find("UP"));
  ASSERT_EQ(rows.size(), 2u);  // the entry, and the block its batch becomes
  EXPECT_EQ(rows[1].What, check::Row::Kind::MenuBlock);
  EXPECT_EQ(rows[1].ByteOffset, 6u);
  EXPECT_EQ(rows[1].Bytes.size(), 32u);
  ASSERT_EQ(checker.Batches().size(), 1u);
  EXPECT_EQ(checker.Batches()[0].First, down);
  EXPECT_EQ(checker.Batches()[0].Entries, 2u);
}

}  // namespace
