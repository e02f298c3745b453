// Semantic tokens and folding ranges. Tokens come from the scanner through
// EachLine, typed by the one class table that the TextMate grammar's test
// reads too; a flag table's, from its fields as the table's reader cuts
// them. Folds are the menu batches the checker found and the runs of
// lines that hold only a comment.
#include <algorithm>

#include "asm/flag/csv.h"
#include "lex/scanner.h"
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

bool commentLine(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size() && lex::IsBlank(line[first])) ++first;
  return first < line.size() && lex::IsCommentStart(line[first]);
}

// Appends a token to the relative encoding of the protocol.
struct tokenList {
  std::vector<std::uint32_t> data;
  std::size_t lastLine = 0, lastStart = 0;

  void add(std::size_t line, std::size_t start, std::size_t length, std::size_t type) {
    data.push_back(static_cast<std::uint32_t>(line - lastLine));
    data.push_back(static_cast<std::uint32_t>(line == lastLine ? start - lastStart : start));
    data.push_back(static_cast<std::uint32_t>(length));
    data.push_back(static_cast<std::uint32_t>(type));
    data.push_back(0);
    lastLine = line;
    lastStart = start;
  }
};

std::size_t legendIndex(std::string_view type) {
  const auto legend = lex::SemanticLegend();
  return static_cast<std::size_t>(std::find(legend.begin(), legend.end(), type) - legend.begin());
}

json fold(std::size_t first, std::size_t last, const char* kind) {
  json j = json::object();
  j["startLine"] = first;
  j["endLine"] = last;
  j["kind"] = kind;
  return j;
}

}  // namespace

json SemanticLegendJson() {
  json types = json::array();
  for (std::string_view t : lex::SemanticLegend()) types.push_back(std::string(t));
  return {{"tokenTypes", std::move(types)}, {"tokenModifiers", json::array()}};
}

json Server::semanticTokens(const document& d, const json* range) const {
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
  if (d.isTable) return tableTokens(doc, from, to);
  tokenList out;
  EachLine(text, from, to, [&](std::span<const Word> words) {
    const std::size_t line = doc.LineOf(words.front().Offset);
    const std::size_t lineStart = doc.LineStart(line);
    std::size_t units = 0, at = lineStart;
    for (const Word& w : words) {
      units += unitsOf(text.substr(at, w.Offset - at), encoding_);
      at = w.Offset;
      out.add(line, units, unitsOf(text.substr(w.Offset, w.Size), encoding_),
              lex::SemanticIndex(w.Class));
    }
  });
  return {{"data", std::move(out.data)}};
}

// A flag record (flag,NAME,VALUE[,DESCRIPTION], which the flag loader
// stores) as a keyword, the flag it names, a number and a comment; any
// other record, which the loader ignores (the header), as a comment. A
// field after a quote is left as it is.
json Server::tableTokens(const Document& doc, std::size_t from, std::size_t to) const {
  static const std::size_t kinds[] = {legendIndex("keyword"), legendIndex("enumMember"),
                                      legendIndex("number")};
  const std::size_t comment = legendIndex("comment");
  tokenList out;
  const std::size_t last = doc.LineOf(std::min(to, doc.Text().size()));
  for (std::size_t line = doc.LineOf(from); line <= last && line < doc.LineCount(); ++line) {
    std::string_view record = doc.Line(line);
    if (record.ends_with('\r')) record.remove_suffix(1);
    if (record.empty()) continue;
    const bool flag = record.starts_with("flag,");
    if (!flag) {
      out.add(line, 0, unitsOf(record, encoding_), comment);
      continue;
    }
    std::size_t units = 0, at = 0;
    for (std::size_t field = 0;; ++field) {
      std::optional<std::size_t> start = assembler::PlainFieldStart(record, field);
      if (!start || *start > record.size()) break;
      const std::size_t comma = record.find(',', *start);
      // The description runs to the line's end, commas and all.
      const std::size_t end = field >= 3 || comma == std::string_view::npos ? record.size() : comma;
      units += unitsOf(record.substr(at, *start - at), encoding_);
      at = *start;
      const std::size_t length = unitsOf(record.substr(*start, end - *start), encoding_);
      if (length != 0) out.add(line, units, length, field < 3 ? kinds[field] : comment);
      if (field >= 3) break;
    }
  }
  return {{"data", std::move(out.data)}};
}

json Server::semanticTokensFull(const document& d, const json*) const {
  return semanticTokens(d, nullptr);
}

json Server::semanticTokensRange(const document& d, const json* params) const {
  return semanticTokens(d, Member(params, "range"));
}

json Server::foldingRanges(const document& d, const json*) const {
  const Document& doc = *d.text;
  const std::string_view text = doc.Text();
  json out = json::array();
  for (const Batch& b : d.checker.Batches()) {
    const std::size_t first = doc.LineOf(b.First);
    const std::size_t close = std::min(b.Close, text.size());
    const std::size_t last = doc.LineOf(close > b.First ? close - 1 : b.First);
    if (last > first) out.push_back(fold(first, last, "region"));
  }
  std::size_t run = 0;
  for (std::size_t line = 0; line <= doc.LineCount(); ++line) {
    if (line < doc.LineCount() && commentLine(doc.Line(line))) {
      ++run;
      continue;
    }
    if (run > 1) {
      out.push_back(fold(line - run, line - 1, "comment"));
    }
    run = 0;
  }
  return out;
}

}  // namespace lsp
