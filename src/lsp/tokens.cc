// Semantic tokens and folding ranges. Tokens come from the scanner through
// EachLine, typed by the one class table that the TextMate grammar's test
// reads too; folds are the menu batches the checker found and the runs of
// lines that hold only a comment.
#include <algorithm>
#include <array>

#include "lex/scanner.h"
#include "lsp/json_text.h"
#include "lsp/server.h"
#include "lsp/words.h"

namespace lsp {
namespace {

// The code units of `bytes` in the agreed encoding.
std::size_t unitsOf(std::string_view bytes, Encoding e) {
  if (e == Encoding::Utf8) return bytes.size();
  std::size_t n = 0;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xc0) != 0x80) ++n;
    if (b >= 0xf0) ++n;  // a pair of surrogates
  }
  return n;
}

// Each class's index in the legend, worked out at compile time: the
// legend is a search over the class table.
constexpr auto kLegendIndex = [] {
  std::array<std::size_t, lex::kTokenClasses.size()> out{};
  for (std::size_t k = 0; k < out.size(); ++k)
    out[k] = lex::SemanticIndex(lex::kTokenClasses[k].Class);
  return out;
}();

bool commentLine(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size() && lex::IsBlank(line[first])) ++first;
  return first < line.size() && lex::IsCommentStart(line[first]);
}

void appendFold(std::string& out, std::size_t first, std::size_t last, std::string_view kind) {
  out.append(out.size() == 1 ? "{\"endLine\":" : ",{\"endLine\":");
  AppendJsonNumber(out, last);
  out.append(",\"kind\":\"").append(kind).append("\",\"startLine\":");
  AppendJsonNumber(out, first);
  out.push_back('}');
}

}  // namespace

json SemanticLegendJson() {
  json types = json::array();
  for (std::string_view t : lex::SemanticLegend()) types.push_back(std::string(t));
  return {{"tokenTypes", std::move(types)}, {"tokenModifiers", json::array()}};
}

std::string Server::semanticTokens(const document& d, const json* range) const {
  const Document& doc = *d.text;
  const std::string_view text = doc.Text();
  std::size_t from = 0, to = text.size();
  if (range != nullptr) {
    std::optional<Position> start = PositionFrom(Member(range, "start"));
    std::optional<Position> end = PositionFrom(Member(range, "end"));
    if (start && end) {
      from = doc.Offset(*start, encoding_);
      to = std::max(from, doc.Offset(*end, encoding_));
    }
  }
  // Five numbers a word, each as the 32 bits the protocol gives them.
  std::string out = "{\"data\":[";
  auto number = [&](std::size_t n) {
    AppendJsonNumber(out, static_cast<std::uint32_t>(n));
    out.push_back(',');
  };
  Positions lines(doc, encoding_);
  std::size_t lastLine = 0, lastStart = 0;
  EachLine(text, from, to, [&](std::span<const Word> words) {
    const std::size_t line = lines.LineOf(words.front().Offset);
    const std::size_t lineStart = doc.LineStart(line);
    std::size_t units = 0, at = lineStart;
    for (const Word& w : words) {
      units += unitsOf(text.substr(at, w.Offset - at), encoding_);
      at = w.Offset;
      const std::size_t start = units;
      const std::size_t length = unitsOf(text.substr(w.Offset, w.Size), encoding_);
      number(line - lastLine);
      number(line == lastLine ? start - lastStart : start);
      number(length);
      number(kLegendIndex[static_cast<std::size_t>(w.Class)]);
      out.append("0,");
      lastLine = line;
      lastStart = start;
    }
  });
  if (out.back() == ',') out.pop_back();
  out.append("]}");
  return out;
}

std::string Server::semanticTokensFull(const document& d, const json*) const {
  return semanticTokens(d, nullptr);
}

std::string Server::semanticTokensRange(const document& d, const json* params) const {
  return semanticTokens(d, Member(params, "range"));
}

std::string Server::foldingRanges(const document& d, const json*) const {
  const Document& doc = *d.text;
  const std::string_view text = doc.Text();
  std::string out = "[";
  Positions lines(doc, encoding_);
  for (const Batch& b : d.checker.Batches()) {
    const std::size_t first = lines.LineOf(b.First);
    const std::size_t close = std::min(b.Close, text.size());
    const std::size_t last = lines.LineOf(close > b.First ? close - 1 : b.First);
    if (last > first) appendFold(out, first, last, "region");
  }
  std::size_t run = 0;
  for (std::size_t line = 0; line <= doc.LineCount(); ++line) {
    if (line < doc.LineCount() && commentLine(doc.Line(line))) {
      ++run;
      continue;
    }
    if (run > 1) {
      appendFold(out, line - run, line - 1, "comment");
    }
    run = 0;
  }
  out.push_back(']');
  return out;
}

}  // namespace lsp
