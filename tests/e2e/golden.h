// The golden-file format of the end-to-end cases (tests/golden/README.md is
// the authors' description): "--- " section headers that set up the working
// directory and the command line and give the expected output, and the
// rewriting of the expected sections that the update switch does.
//
//   golden::File file = golden::ReadSections(text);
//   support::Result<golden::Case> c = golden::Interpret(file);
//   golden::SetExpected(file, actual);  // then write golden::Render(file)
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
  enum class Kind { kFile, kDirectory, kCopy };
  Kind kind = Kind::kFile;
  std::string path;   // relative to the working directory
  std::string bytes;  // kFile: the content; kCopy: path in the source tree
  int mode = -1;      // kFile: permission bits, or -1 for the default
};

// The run and its expected outcome, with escapes and hex decoded.
struct Case {
  std::vector<std::string> args;  // after argv[0]
  std::vector<Input> inputs;
  std::optional<std::string> input;  // standard input through a pipe
  std::string stdoutTo;              // a path to open as standard output
  bool skipAsRoot = false;
  std::string stdoutBytes;
  bool stdoutIsText = false;  // given as a `stdout-text` block, not as hex
  std::string stderrText;     // timestamps written as kStampMask
  std::optional<int> status;  // absent until the update switch fills it in
};

struct Actual {
  std::string stdoutBytes;
  bool stdoutIsText = false;  // the tool writes text: record it as `stdout-text`
  std::string stderrText;     // already masked
  int status = 0;
};

inline constexpr std::string_view kStampMask = "YYYY/MM/DD HH:MM:SS";

File ReadSections(std::string_view text);
support::Result<Case> Interpret(const File& file);

// Replaces the expected sections that `actual` contradicts; sections that
// already agree keep their layout and comments. Returns whether anything
// changed.
bool SetExpected(File& file, const Actual& actual);
std::string Render(const File& file);

// Replaces the timestamp at the start of each line by kStampMask when it is
// a local time from `from` to `to`; any other text stays as it is.
std::string MaskStamps(std::string_view text, std::time_t from, std::time_t to);

// Bytes as lower-case hex pairs, 16 to a line.
std::string HexLines(std::string_view bytes);

}  // namespace golden
