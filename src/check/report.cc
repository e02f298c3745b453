// The text and JSON forms of a whole run, around the rows and diagnostics
// that render.cc writes.
#include "check/report.h"

#include <string>

#include "support/json.h"
#include "support/text.h"

namespace check {
namespace {

// Diagnostics go out in pieces of about this size, not as one text.
constexpr std::size_t kPiece = 1 << 16;

}  // namespace

void TextReport::Begin(Checker& checker) {
  std::string text;
  const Places places = checker.PlacesOf({}, nullptr);
  for (const Diagnostic& d : checker.TableDiagnostics()) AppendDiagnostic(text, d, places, style_);
  if (!text.empty()) (void)err_.Write(text);
}

RowSink& TextReport::Rows(std::string_view path, Positions& positions) {
  if (!listing_) return none_;
  return rows_.emplace(out_, path, positions);
}

void TextReport::Diagnostics(std::span<const Diagnostic> found, const Places& places) {
  out_.Flush();
  std::string text;
  for (const Diagnostic& d : found) {
    AppendDiagnostic(text, d, places, style_);
    if (text.size() >= kPiece) {
      (void)err_.Write(text);
      text.clear();
    }
  }
  if (!text.empty()) (void)err_.Write(text);
}

void JsonReport::Begin(Checker&) {
  std::string& out = out_.Buffer();
  out.append("{\"version\": ");
  support::AppendJsonString(out, version_);
  out.append(", \"sources\": [");
}

RowSink& JsonReport::Rows(std::string_view path, Positions& positions) {
  std::string& out = out_.Buffer();
  out.append(sources_++ == 0 ? "\n  {\"path\": " : ",\n  {\"path\": ");
  support::AppendJsonString(out, path);
  out.append(", \"instructions\": [");
  rows_.emplace(out_, positions);
  if (!listing_) return none_;
  return *rows_;
}

void JsonReport::Diagnostics(std::span<const Diagnostic> found, const Places& places) {
  std::string& out = out_.Buffer();
  out.append(rows_->Close() ? "]" : "\n  ]");
  out.append(", \"diagnostics\": [");
  for (std::size_t i = 0; i < found.size(); ++i) {
    out.append(i == 0 ? "\n    " : ",\n    ");
    AppendJsonDiagnostic(out, found[i], places, false);
    out_.MaybeFlush();
  }
  out.append(found.empty() ? "]}" : "\n  ]}");
}

void JsonReport::End(Checker& checker) {
  std::string& out = out_.Buffer();
  out.append(sources_ == 0 ? "]" : "\n]");
  out.append(", \"diagnostics\": [");
  const Places places = checker.PlacesOf({}, nullptr);
  const std::vector<Diagnostic>& table = checker.TableDiagnostics();
  for (std::size_t i = 0; i < table.size(); ++i) {
    out.append(i == 0 ? "\n    " : ",\n    ");
    AppendJsonDiagnostic(out, table[i], places, true);
  }
  out.append(checker.TableDiagnostics().empty() ? "]" : "\n]");
  out.append(", \"errors\": ");
  support::AppendUint(out, checker.Errors());
  out.append(", \"warnings\": ");
  support::AppendUint(out, checker.Warnings());
  out.append("}\n");
}

}  // namespace check
