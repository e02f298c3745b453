// How the listing and the diagnostics look: aligned text rows, compiler-style
// diagnostics with the line and a caret (in colour on request), or the same
// as JSON. Standard output is written in large pieces through Output.
//
//   check::Output out(writer);
//   check::TextRows rows(out, "menu.asm", positions);
//   check::AppendDiagnostic(text, d, places, {.Color = true});
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "check/diagnostic.h"
#include "check/lister.h"
#include "check/positions.h"
#include "support/writer.h"

namespace check {

// Standard output in large writes.
using Output = support::OutputBuffer;

// The files a diagnostic's places can lie in, with their positions; a
// missing Positions means the file could not be read.
struct Places {
  std::string_view SourcePath;
  Positions* Source = nullptr;
  std::string_view TablePath;
  Positions* Table = nullptr;
};

struct Style {
  bool Color = false;
};

// One aligned line per row: PATH:LINE:COL  OFFSET  BYTES  TEXT, bytes past
// the column's width going on in lines of their own below.
class TextRows : public RowSink {
 public:
  TextRows(Output& out, std::string_view path, Positions& positions);
  void Take(const Row& row) override;
  // How many lines Take writes for `row`.
  static std::size_t LinesOf(const Row& row);

 private:
  Output& out_;
  std::string_view path_;
  Positions& positions_;
  std::size_t locationWidth_;
};

class JsonRows : public RowSink {
 public:
  JsonRows(Output& out, Positions& positions) : out_(out), positions_(positions) {}
  void Take(const Row& row) override;
  // Closes an open block's list of lines; true when no row was taken.
  bool Close();

 private:
  Output& out_;
  Positions& positions_;
  bool first_ = true;
  bool inBlock_ = false;
  bool firstLine_ = true;
};

// "path:line:col: error: message [-Wname]", the excerpt, then each note.
void AppendDiagnostic(std::string& out, const Diagnostic& d, const Places& places, Style style);

// The diagnostic as a JSON object; `withPath` names its file in it.
void AppendJsonDiagnostic(std::string& out, const Diagnostic& d, const Places& places,
                          bool withPath);

}  // namespace check
