// Semantic tokens and folding ranges. Tokens come from the scanner through
// EachLine, typed by the one class table that the TextMate grammar's test
// reads too; a flag table's, from its fields as the table's reader cuts
// them. Folds are the menu batches the checker found and the runs of
// lines that hold only a comment.
#include <algorithm>

#include "asm/flag/csv.h"
#include "lex/scanner.h"
#include "lsp/json_text.h"
#include "lsp/server.h"
#include "lsp/words.h"

namespace lsp {
namespace {

// Whether the line that starts at `at` holds only a comment (a line end is
// neither blank nor a comment's start).
bool commentLine(std::string_view text, std::size_t at) {
  while (at < text.size() && lex::IsBlank(text[at])) ++at;
  return at < text.size() && lex::IsCommentStart(text[at]);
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

  // The list as the protocol's answer.
  JsonText Text() const {
    JsonText out;
    out.Piece().append("{\"data\":[");
    for (std::size_t i = 0; i < data.size(); ++i) {
      std::string& piece = out.Piece();
      if (i != 0) piece.push_back(',');
      AppendJsonNumber(piece, data[i]);
    }
    out.Piece().append("]}");
    return out;
  }
};

void appendFold(std::string& out, bool first, std::size_t firstLine, std::size_t last,
                std::string_view kind) {
  out.append(first ? "{\"endLine\":" : ",{\"endLine\":");
  AppendJsonNumber(out, last);
  out.append(",\"kind\":\"").append(kind).append("\",\"startLine\":");
  AppendJsonNumber(out, firstLine);
  out.push_back('}');
}

}  // namespace

json SemanticLegendJson() {
  json types = json::array();
  for (std::string_view t : lex::SemanticLegend()) types.push_back(std::string(t));
  return {{"tokenTypes", std::move(types)}, {"tokenModifiers", json::array()}};
}

JsonText Server::semanticTokens(const document& d, const json* range) const {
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
  // Five numbers a word, each as the 32 bits the protocol gives them.
  JsonText out;
  out.Piece().append("{\"data\":[");
  bool first = true;
  auto number = [](std::string& piece, std::size_t n) {
    AppendJsonNumber(piece, static_cast<std::uint32_t>(n));
    piece.push_back(',');
  };
  Positions lines(doc, encoding_);
  std::size_t lastLine = 0, lastStart = 0;
  EachLine(text, from, to, [&](std::span<const Word> words) {
    const std::size_t line = lines.LineOf(words.front().Offset);
    const std::size_t lineStart = doc.LineStart(line);
    std::size_t units = 0, at = lineStart;
    for (const Word& w : words) {
      units += CodeUnits(text.substr(at, w.Offset - at), encoding_);
      at = w.Offset;
      const std::size_t start = units;
      const std::size_t length = CodeUnits(text.substr(w.Offset, w.Size), encoding_);
      std::string& piece = out.Piece();
      if (!first) piece.push_back(',');
      first = false;
      number(piece, line - lastLine);
      number(piece, line == lastLine ? start - lastStart : start);
      number(piece, length);
      number(piece, lex::SemanticIndex(w.Class));
      piece.push_back('0');
      lastLine = line;
      lastStart = start;
    }
  });
  out.Piece().append("]}");
  return out;
}

// A flag record (flag,NAME,VALUE[,DESCRIPTION], which the flag loader
// stores) as a keyword, the flag it names, a number and a comment; any
// other record, which the loader ignores (the header), as a comment. A
// field after a quote is left as it is.
JsonText Server::tableTokens(const Document& doc, std::size_t from, std::size_t to) const {
  // The record's kind, as a mnemonic is; its name, as a flag operand; its
  // value, as a number.
  using lex::TokenClass;
  static constexpr std::size_t kinds[] = {lex::SemanticIndex(TokenClass::Mnemonic),
                                          lex::SemanticIndex(TokenClass::Flag),
                                          lex::SemanticIndex(TokenClass::Number)};
  const std::size_t comment = lex::SemanticIndex(TokenClass::Comment);
  tokenList out;
  const std::size_t last = doc.LineOf(std::min(to, doc.Text().size()));
  for (std::size_t line = doc.LineOf(from); line <= last && line < doc.LineCount(); ++line) {
    std::string_view record = doc.Line(line);
    if (record.ends_with('\r')) record.remove_suffix(1);
    if (record.empty()) continue;
    const bool flag = record.starts_with("flag,");
    if (!flag) {
      out.add(line, 0, CodeUnits(record, encoding_), comment);
      continue;
    }
    std::size_t units = 0, at = 0;
    for (std::size_t field = 0;; ++field) {
      std::optional<std::size_t> start = assembler::PlainFieldStart(record, field);
      if (!start || *start > record.size()) break;
      const std::size_t comma = record.find(',', *start);
      // The description runs to the line's end, commas and all.
      const std::size_t end = field >= 3 || comma == std::string_view::npos ? record.size() : comma;
      units += CodeUnits(record.substr(at, *start - at), encoding_);
      at = *start;
      const std::size_t length = CodeUnits(record.substr(*start, end - *start), encoding_);
      if (length != 0) out.add(line, units, length, field < 3 ? kinds[field] : comment);
      if (field >= 3) break;
    }
  }
  return out.Text();
}

JsonText Server::semanticTokensFull(const document& d, const json*) const {
  return semanticTokens(d, nullptr);
}

JsonText Server::semanticTokensRange(const document& d, const json* params) const {
  return semanticTokens(d, Member(params, "range"));
}

JsonText Server::foldingRanges(const document& d, const json*) const {
  const Document& doc = *d.text;
  const std::string_view text = doc.Text();
  JsonText out;
  out.Piece().push_back('[');
  bool first = true;
  Positions lines(doc, encoding_);
  for (const Batch& b : d.checker.Batches()) {
    const std::size_t line = lines.LineOf(b.First);
    const std::size_t close = std::min(b.Close, text.size());
    const std::size_t last = lines.LineOf(close > b.First ? close - 1 : b.First);
    if (last > line) {
      appendFold(out.Piece(), first, line, last, "region");
      first = false;
    }
  }
  std::size_t run = 0;
  for (std::size_t line = 0; line <= doc.LineCount(); ++line) {
    if (line < doc.LineCount() && commentLine(text, doc.LineStart(line))) {
      ++run;
      continue;
    }
    if (run > 1) {
      appendFold(out.Piece(), first, line - run, line - 1, "comment");
      first = false;
    }
    run = 0;
  }
  out.Piece().push_back(']');
  return out;
}

}  // namespace lsp
