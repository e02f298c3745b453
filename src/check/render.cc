// Text and JSON forms of rows and diagnostics.
#include "check/render.h"

#include <utility>

#include "support/json.h"
#include "support/text.h"

namespace check {
namespace {

// Bytes shown on one line of the listing.
constexpr std::size_t kBytesPerLine = 12;
constexpr std::size_t kBytesWidth = 3 * kBytesPerLine - 1;

// The colours compilers use for the parts of a diagnostic.
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kRed = "\x1b[1;31m";
constexpr std::string_view kMagenta = "\x1b[1;35m";
constexpr std::string_view kCyan = "\x1b[1;36m";
constexpr std::string_view kGreen = "\x1b[1;32m";
constexpr std::string_view kReset = "\x1b[0m";

void pad(std::string& out, std::size_t from, std::size_t width) {
  if (out.size() - from < width) out.append(width - (out.size() - from), ' ');
}

std::string_view kindName(Row::Kind kind) {
  switch (kind) {
    case Row::Kind::Instruction:
      return "instruction";
    case Row::Kind::MenuEntry:
      return "menu-entry";
    case Row::Kind::MenuBlock:
      return "menu-block";
    case Row::Kind::MenuLine:
      return "menu-line";
  }
  return "instruction";
}

void appendPlace(std::string& out, std::string_view path, Positions* positions, std::size_t offset,
                 bool positioned) {
  out.append(path);
  if (!positioned || positions == nullptr) return;
  const LineColumn at = positions->At(offset);
  out.push_back(':');
  support::AppendUint(out, at.Line);
  out.push_back(':');
  support::AppendUint(out, at.Column);
}

void paint(std::string& out, std::string_view colour, std::string_view text, Style style) {
  if (style.Color) out.append(colour);
  out.append(text);
  if (style.Color) out.append(kReset);
}

// One "place: level: message" line and its excerpt.
void appendOne(std::string& out, In file, std::size_t offset, bool positioned, bool showLine,
               std::string_view level, std::string_view colour, std::string_view message,
               std::string_view tag, const Places& places, Style style) {
  const bool inTable = file == In::Table;
  Positions* positions = inTable ? places.Table : places.Source;
  std::string place;
  appendPlace(place, inTable ? places.TablePath : places.SourcePath, positions, offset, positioned);
  place.push_back(':');
  paint(out, kBold, place, style);
  out.push_back(' ');
  paint(out, colour, support::Concat(level, ":"), style);
  out.push_back(' ');
  out.append(message);
  if (!tag.empty()) {
    out.push_back(' ');
    paint(out, colour, tag, style);
  }
  out.push_back('\n');
  if (!positioned || !showLine || positions == nullptr) return;
  std::string excerpt = positions->Excerpt(offset);
  if (style.Color) {
    const std::size_t caret = excerpt.rfind('^');
    excerpt.replace(caret, 1, support::Concat(kGreen, "^", kReset));
  }
  out.append(excerpt);
}

}  // namespace

TextRows::TextRows(Output& out, std::string_view path, Positions& positions)
    : out_(out), path_(path), positions_(positions) {
  locationWidth_ = path.size() + 2 + support::UintText(positions.LineCount()).size() + 3;
}

std::size_t TextRows::LinesOf(const Row& row) {
  return row.Bytes.size() <= kBytesPerLine ? 1 : 1 + (row.Bytes.size() - 1) / kBytesPerLine;
}

void TextRows::Take(const Row& row) {
  std::string& out = out_.Buffer();
  std::size_t start = out.size();
  const LineColumn at = positions_.At(row.SourceOffset);
  out.append(path_).push_back(':');
  support::AppendUint(out, at.Line);
  out.push_back(':');
  support::AppendUint(out, at.Column);
  pad(out, start, locationWidth_);
  out.append("  ");
  support::AppendHexOffset(out, row.ByteOffset);
  out.append("  ");
  const std::size_t bytesAt = out.size();
  support::AppendHexBytes(out, row.Bytes.substr(0, kBytesPerLine));
  pad(out, bytesAt, kBytesWidth);
  out.append(row.What == Row::Kind::MenuLine ? "    " : "  ").append(row.Text);
  if (row.What == Row::Kind::MenuBlock) out.push_back(':');
  if (row.Translated) {
    out.append("  (flag ").append(row.Translated->Name).append(" = ");
    out.append(row.Translated->Value).push_back(')');
  }
  out.push_back('\n');
  // The rest of a long run, aligned under the first bytes with its offsets.
  for (std::size_t k = kBytesPerLine; k < row.Bytes.size(); k += kBytesPerLine) {
    start = out.size();
    pad(out, start, locationWidth_ + 2);
    support::AppendHexOffset(out, row.ByteOffset + k);
    out.append("  ");
    support::AppendHexBytes(out, row.Bytes.substr(k, kBytesPerLine));
    out.push_back('\n');
  }
  out_.MaybeFlush();
}

void JsonRows::Take(const Row& row) {
  std::string& out = out_.Buffer();
  if (row.What == Row::Kind::MenuLine && inBlock_) {
    out.append(firstLine_ ? "\n      {" : ",\n      {");
    firstLine_ = false;
  } else {
    Close();
    out.append(first_ ? "\n    {" : ",\n    {");
  }
  first_ = false;
  const LineColumn at = positions_.At(row.SourceOffset);
  out.append("\"line\": ");
  support::AppendUint(out, at.Line);
  out.append(", \"column\": ");
  support::AppendUint(out, at.Column);
  out.append(", \"offset\": ");
  support::AppendUint(out, row.ByteOffset);
  out.append(", \"kind\": \"").append(kindName(row.What)).append("\"");
  if (row.What != Row::Kind::MenuBlock) {
    out.append(", \"bytes\": \"");
    support::AppendHexBytes(out, row.Bytes);
    out.push_back('"');
  }
  out.append(", \"text\": ");
  support::AppendJsonString(out, row.Text);
  if (row.Translated) {
    out.append(", \"flag\": {\"name\": ");
    support::AppendJsonString(out, row.Translated->Name);
    out.append(", \"value\": ");
    support::AppendJsonString(out, row.Translated->Value);
    out.push_back('}');
  }
  if (row.What == Row::Kind::MenuBlock) {
    out.append(", \"lines\": [");
    inBlock_ = true;
    firstLine_ = true;
  } else {
    out.push_back('}');
  }
  out_.MaybeFlush();
}

bool JsonRows::Close() {
  if (inBlock_) out_.Buffer().append(firstLine_ ? "]}" : "\n    ]}");
  inBlock_ = false;
  return first_;
}

void AppendDiagnostic(std::string& out, const Diagnostic& d, const Places& places, Style style) {
  const bool error = d.Severity == Diagnostic::Level::Error;
  std::string tag;
  if (d.Name) tag = support::Concat(error ? "[-Werror=" : "[-W", NameOf(*d.Name), "]");
  appendOne(out, d.File, d.Offset, d.Positioned, d.ShowLine, error ? "error" : "warning",
            error ? kRed : kMagenta, d.Message, tag, places, style);
  for (const Note& n : d.Notes) {
    appendOne(out, n.File, n.Offset, true, true, "note", kCyan, n.Message, {}, places, style);
  }
}

namespace {

void jsonPlace(std::string& out, In file, std::size_t offset, bool positioned, const Places& places,
               bool withPath) {
  const bool inTable = file == In::Table;
  if (withPath) {
    out.append("\"path\": ");
    support::AppendJsonString(out, inTable ? places.TablePath : places.SourcePath);
    out.append(", ");
  }
  Positions* positions = inTable ? places.Table : places.Source;
  if (!positioned || positions == nullptr) return;
  const LineColumn at = positions->At(offset);
  out.append("\"line\": ");
  support::AppendUint(out, at.Line);
  out.append(", \"column\": ");
  support::AppendUint(out, at.Column);
  out.append(", ");
}

}  // namespace

void AppendJsonDiagnostic(std::string& out, const Diagnostic& d, const Places& places,
                          bool withPath) {
  out.push_back('{');
  if (withPath) jsonPlace(out, d.File, d.Offset, false, places, true);
  out.append("\"severity\": \"")
      .append(d.Severity == Diagnostic::Level::Error ? "error" : "warning")
      .append("\", ");
  jsonPlace(out, d.File, d.Offset, d.Positioned, places, false);
  out.append("\"message\": ");
  support::AppendJsonString(out, d.Message);
  if (d.Name) {
    out.append(", \"warning\": \"").append(NameOf(*d.Name)).push_back('"');
  }
  if (!d.Notes.empty()) {
    out.append(", \"notes\": [");
    for (std::size_t i = 0; i < d.Notes.size(); ++i) {
      const Note& n = d.Notes[i];
      out.append(i == 0 ? "{" : ", {");
      jsonPlace(out, n.File, n.Offset, true, places, n.File != d.File || withPath);
      out.append("\"message\": ");
      support::AppendJsonString(out, n.Message);
      out.push_back('}');
    }
    out.push_back(']');
  }
  out.push_back('}');
}

}  // namespace check
