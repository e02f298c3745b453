// asm-list's output for a run over sources, as text (the listing on one
// stream, the diagnostics on the other) or as one JSON document, so that
// the tool and the playground print the same bytes.
//
//   check::TextReport report(out, err, {.Color = false}, /*listing=*/true);
//   report.Begin(checker);
//   check::RowSink& rows = report.Rows("menu.asm", positions);
//   report.Diagnostics(checker.Check(text, rows), checker.PlacesOf("menu.asm", &positions));
//   report.End(checker);
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "check/check.h"
#include "check/render.h"
#include "support/writer.h"

namespace check {

class Report {
 public:
  virtual ~Report() = default;
  // Before the first source, once the table was given (or not).
  virtual void Begin(Checker& checker) = 0;
  // Where the rows of the next source go; valid until its Diagnostics.
  virtual RowSink& Rows(std::string_view path, Positions& positions) = 0;
  // The diagnostics of the source whose rows were last asked for.
  virtual void Diagnostics(std::span<const Diagnostic> found, const Places& places) = 0;
  // After the last source.
  virtual void End(Checker& checker) = 0;
};

// Rows that go nowhere, for a check without the listing.
class DiscardRows : public RowSink {
 public:
  void Take(const Row&) override {}
};

// The listing on `out` (unless `listing` is false), the diagnostics on
// `err`, each source's after its listing.
class TextReport : public Report {
 public:
  TextReport(Output& out, support::Writer& err, Style style, bool listing)
      : out_(out), err_(err), style_(style), listing_(listing) {}
  void Begin(Checker& checker) override;
  RowSink& Rows(std::string_view path, Positions& positions) override;
  void Diagnostics(std::span<const Diagnostic> found, const Places& places) override;
  void End(Checker&) override {}

 private:
  Output& out_;
  support::Writer& err_;
  Style style_;
  bool listing_;
  std::optional<TextRows> rows_;
  DiscardRows none_;
};

// One document on `out`: the version, each source with its rows (none
// unless `listing`) and diagnostics, the table's diagnostics, the counts.
class JsonReport : public Report {
 public:
  JsonReport(Output& out, std::string_view version, bool listing)
      : out_(out), version_(version), listing_(listing) {}
  void Begin(Checker& checker) override;
  RowSink& Rows(std::string_view path, Positions& positions) override;
  void Diagnostics(std::span<const Diagnostic> found, const Places& places) override;
  void End(Checker& checker) override;

 private:
  Output& out_;
  std::string_view version_;
  bool listing_;
  std::size_t sources_ = 0;
  std::optional<JsonRows> rows_;
  DiscardRows none_;
};

}  // namespace check
