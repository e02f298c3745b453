// The golden-file format of the end-to-end cases (tests/golden/README.md is
// the authors' description): "--- " section headers that set up the working
// directory and the command line and give the expected output, and the
// rewriting of the expected sections that the update switch does.
//
//   golden::File file = golden::ReadSections(text);
//   support::Result<golden::Case> c = golden::Interpret(file);
//   golden::SetExpected(file, actual);  // then write golden::Render(file)
//
// Standard output in hex is a list of writes: a line of hex is one write
// call of the tool, and a line that starts with "+" goes on with the write
// above, for a write that holds several instructions (a menu block). Every
// line carries a comment that names the instruction its bytes hold
// (CheckComment), so that a comment cannot sit beside bytes it does not
// describe.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace golden {

// A golden file as written: the free text before the first header, then
// each section's header line and raw lines, kept for rewriting.
struct Section {
  std::string header;  // without the leading "--- "
  std::vector<std::string> lines;
};
struct File {
  std::vector<std::string> prologue;
  std::vector<Section> sections;
};

// One thing to put into the working directory before the run.
struct Input {
  enum class Kind { kFile, kDirectory, kCopy, kCopyHex };
  Kind kind = Kind::kFile;
  std::string path;   // relative to the working directory
  std::string bytes;  // kFile: the content; kCopy, kCopyHex: path in the source tree
  int mode = -1;      // kFile: permission bits, or -1 for the default
};

// The run and its expected outcome, with escapes and hex decoded.
struct Case {
  std::vector<std::string> args;  // after argv[0]
  std::vector<Input> inputs;
  std::optional<std::string> input;  // standard input through a pipe
  std::string stdoutTo;              // a path to open as standard output
  bool skipAsRoot = false;
  std::vector<std::string> stdoutWrites;  // hex: one entry per write call
  std::string stdoutBytes;                // all of standard output
  bool stdoutIsText = false;              // given as a `stdout-text` block, not as hex
  std::string stdoutFrom;     // `stdout-from`: a file of the source tree holds the writes
  std::string stderrText;     // timestamps written as testsupport::kStampMask
  std::optional<int> status;  // absent until the update switch fills it in
};

struct Actual {
  std::vector<std::string> stdoutWrites;  // each write call apart
  std::string stdoutBytes;                // for a tool that writes text
  bool stdoutIsText = false;              // the tool writes text: record it as `stdout-text`
  std::string stderrText;                 // already masked
  int status = 0;
};

File ReadSections(std::string_view text);
support::Result<Case> Interpret(const File& file);

// The writes of a `stdout` block (or of a file named by `stdout-from`);
// fails naming the line of a malformed one, or of a line whose comment
// CheckComment refuses.
support::Result<std::vector<std::string>> ParseWrites(const std::vector<std::string>& lines);

// Whether `comment` names the instruction of `bytes`, one line's bytes: its
// first word is the mnemonic of the opcode in the first two bytes, the rest
// of the bytes decode as operands (each a length byte and that many bytes,
// and a last lone byte as the flag byte), and each operand is named by a
// word of its own among the later words, in any order: a symbol by its text,
// a number operand or the flag byte in decimal. Words may end in a comma, a
// colon or a semicolon; further words are free text.
support::Status CheckComment(std::string_view bytes, std::string_view comment);

// Lines of a `stdout` block for `writes`: a menu block is split at its
// lines, and each line gets a comment that CheckComment accepts.
std::vector<std::string> WriteLines(const std::vector<std::string>& writes);

// Replaces the expected sections that `actual` contradicts; sections that
// already agree keep their layout and comments. Returns whether anything
// changed.
bool SetExpected(File& file, const Actual& actual);
std::string Render(const File& file);

}  // namespace golden
