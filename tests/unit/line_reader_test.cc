// The line readers that go on after an error: where each grammar's reader
// resumes (past the line end that follows, a byte no rule takes spoiling
// the rest of its line), where each field stands, and the instruction limit.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "asm/parser.h"
#include "asm/pre/syntax.h"

namespace {

// A line as "MNEMONIC@offset" or "error@offset: message", and where it ends.
std::vector<std::string> readAll(std::string_view text) {
  std::vector<std::string> out;
  assembler::LineReader reader("file", text);
  std::size_t end = 0;
  for (assembler::SourceLine line; reader.Next(line);) {
    EXPECT_EQ(line.Begin, end) << "lines follow one another";
    end = line.End;
    std::string shown;
    if (line.Error) {
      shown = "error@" + std::to_string(line.ErrorAt) + ": " + line.Error->Message();
    } else {
      shown = std::string(line.Read.OpCode) + "@" + std::to_string(line.At.Mnemonic);
    }
    out.push_back(shown + " ..." + std::to_string(line.End));
  }
  return out;
}

TEST(LineReader, GoesOnPastTheLineEndAfterAnError) {
  struct Case {
    std::string_view text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"HALT\nbad\nMOVE a\n",
       {"HALT@0 ...5", "error@5: file:2:1: unexpected token \"bad\" ...9", "MOVE@9 ...16"}},
      {"MOVE a b c d e\n\nHALT\n",
       {"error@11: file:1:12: unexpected token \"d\" (expected <eol>) ...16", "HALT@16 ...21"}},
      // The run of line ends after an error goes with its line, as an EOL.
      {"\n\nHALT\n", {"error@0: file:1:1: unexpected token \"\\n\\n\" ...2", "HALT@2 ...7"}},
      // A number that does not convert, and the missing line end at the end.
      {"MOVE 08 X\nHALT",
       {"error@5: Arg.Size: ParseUnsigned: parsing \"08\": invalid syntax ...10",
        "error@14: file:2:5: unexpected token \"<EOF>\" (expected <eol>) ...14"}},
      // A byte no rule takes spoils its line, whatever came before it there;
      // a carriage return inside a comment ends no line.
      {"load $ x\nHALT\n",
       {"error@5: file:1:6: invalid input text \"$ x\\nHALT\\n\" ...9", "HALT@9 ...14"}},
      {"HALT\r$ # a\rb\nHALT\n",
       {"HALT@0 ...5", "error@5: file:1:6: invalid input text \"$ # a\\rb\\nHALT\\n\" ...13",
        "HALT@13 ...18"}},
      // A carriage return ends an instruction without starting a line.
      {"MOVE a\rb\n", {"MOVE@0 ...7", "error@7: file:1:8: unexpected token \"b\" ...9"}},
      {"HALT\n  # end", {"HALT@0 ...5"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readAll(c.text), c.lines);
  }
}

TEST(LineReader, PlacesEachFieldAndKeepsTheDigitsAsWritten) {
  const std::string_view text = "HALT\n\tMOVE  foo 010 7 sel desc # x\nMOVE 1abc\n";
  assembler::LineReader reader("file", text);
  assembler::SourceLine line;
  ASSERT_TRUE(reader.Next(line));
  ASSERT_TRUE(reader.Next(line));
  ASSERT_FALSE(line.Error);
  const assembler::FieldOffsets& at = line.At;
  EXPECT_EQ(at.Mnemonic, 6u);
  EXPECT_EQ(at.Sym, 12u);
  EXPECT_EQ(at.Size, 16u);
  EXPECT_EQ(at.SizeDigits, "010");
  EXPECT_EQ(*line.Read.OpArg.Size, 8u);
  EXPECT_EQ(at.Flag, 20u);
  EXPECT_EQ(at.FlagDigits, "7");
  EXPECT_EQ(at.Selector, 22u);
  EXPECT_EQ(at.Desc, 26u);
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line.At.Size, 40u);
  EXPECT_EQ(line.At.SizeDigits, "1");
  EXPECT_EQ(line.At.Selector, 41u);
  EXPECT_FALSE(reader.Next(line));
}

TEST(LineReader, StopsAtTheInstructionLimit) {
  std::string text;
  for (int i = 0; i < 1000000; ++i) text.append("HALT\n");
  text.append("  # x\nbad\n");
  assembler::LineReader reader("file", text);
  std::size_t instructions = 0;
  assembler::SourceLine line;
  while (reader.Next(line) && !line.Error) ++instructions;
  EXPECT_EQ(instructions, 1000000u);
  ASSERT_TRUE(line.Error);
  EXPECT_EQ(line.Error->Message(),
            "file:1000001:6: too many iterations of Instruction* (> 1000000)");
  EXPECT_EQ(line.ErrorAt, 5000005u);
  EXPECT_FALSE(reader.Next(line));
}

TEST(PreprocessorLineReader, GoesOnAsTheAssemblersDoes) {
  const std::string_view text = "CATCH x 9lives 1\nCROAK $\nMOVE a b c d\nHALT\n";
  assembler::pre::lineReader reader(text);
  std::vector<std::string> seen;
  for (assembler::pre::sourceLine line; reader.Next(line);) {
    seen.push_back((line.Error ? line.Error->Message() : std::string(line.Read.OpCode)) + " " +
                   std::to_string(line.Begin) + ".." + std::to_string(line.End));
  }
  const std::vector<std::string> want = {
      "CATCH 0..17",
      "preprocessor:2:7: invalid input text \"$\\nMOVE a b c d\\nH...\" 17..25",
      "preprocessor:3:12: unexpected token \"d\" (expected <eol>) 25..38",
      "HALT 38..43",
  };
  EXPECT_EQ(seen, want);
}

}  // namespace
