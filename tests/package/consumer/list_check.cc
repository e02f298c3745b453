// A program of another project that lists a source's diagnostics through the
// installed checking engine (menuasm::check): every error and warning of the
// source named first, with the flag table named second if any, one per line
// as PATH:LINE:COLUMN: LEVEL: MESSAGE, and the counts. Exits 1 when the
// source has an error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check/check.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: list_check SOURCE [TABLE]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  check::Checker checker;
  if (argc > 2 && !checker.LoadTable(argv[2])) {
    std::fprintf(stderr, "list_check: the table did not load\n");
    return 1;
  }
  check::Positions positions(text);
  check::Collect rows;
  const std::vector<check::Diagnostic> found = checker.Check(text, rows);
  const check::Places places = checker.PlacesOf(argv[1], &positions);
  for (const check::Diagnostic& d : found) {
    const check::LineColumn at = positions.At(d.Offset);
    std::printf("%s:%zu:%zu: %s: %s\n", argv[1], at.Line, at.Column,
                d.Severity == check::Diagnostic::Level::Error ? "error" : "warning",
                d.Message.c_str());
  }
  // The renderer's text holds the same lines, each with its excerpt.
  std::string rendered;
  for (const check::Diagnostic& d : found) check::AppendDiagnostic(rendered, d, places, {});
  std::printf("%zu rows, %zu errors, %zu warnings, %zu bytes of text\n", rows.Rows.size(),
              checker.Errors(), checker.Warnings(), rendered.size());
  return checker.Errors() > 0 ? 1 : 0;
}
