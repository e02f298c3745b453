// What the server answers about a source: completions, the flag table's
// record as a definition, and the
// diagnostics it publishes for sources and tables.
#include <algorithm>

#include "asm/menu/menu.h"
#include "lex/scanner.h"
#include "lsp/server.h"
#include "lsp/words.h"
#include "support/text.h"
#include "vm/opcodes.h"

namespace lsp {
namespace {

json item(std::string label, int kind, std::string detail, std::string documentation = {}) {
  json j = {{"label", std::move(label)}, {"kind", kind}, {"detail", std::move(detail)}};
  // The field is left out altogether when there is no text for it.
  if (!documentation.empty()) j["documentation"] = std::move(documentation);
  return j;
}

// The protocol's kinds of completion item and symbol.
constexpr int kVariable = 6, kKeyword = 14, kConstant = 21;

}  // namespace

std::optional<std::string> PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  std::string out;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    // A '%' without two hex digits after it is no escape and is copied as it stands. The bound is
    // tested first, so both digits lie inside the URI.
    if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2])));
      i += 2;
      continue;
    }
    out.push_back(uri[i]);
  }
  return out;
}

// The reverse of PathOfUri: each byte outside the plain set becomes '%' and two hex digits, so a
// multi-byte character gives one escape for each of its bytes.
std::string UriOfPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (char c : path) {
    const bool plain = lex::IsWordChar(c) || c == '/' || c == '-' || c == '.' || c == '~';
    if (plain) {
      out.push_back(c);
      continue;
    }
    // Made unsigned first, since a negative char would shift to a negative index into kHex.
    const auto b = static_cast<unsigned char>(c);
    out.push_back('%');
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xf]);
  }
  return out;
}

// Chooses the list by what stands on the line before the cursor: mnemonics while the first word is
// being typed, otherwise flag names and, outside a flag slot, symbols too.
json Server::completion(const document& d, std::size_t at) const {
  const Document& doc = *d.text;
  const std::size_t begin = doc.LineStart(doc.LineOf(at));
  std::string_view before = std::string_view(doc.Text()).substr(begin, at - begin);
  while (!before.empty() && lex::IsBlank(before.front())) before.remove_prefix(1);
  // True for an empty line as well, so that one offers the mnemonics. After "MO" it holds; after
  // "MOVE " the trailing blank makes it false and operands are offered.
  const bool mnemonic = std::all_of(before.begin(), before.end(), lex::IsWordChar);
  json items = json::array();
  if (mnemonic) {
    for (const auto& row : vm::internal::opcodeTable) {
      std::string detail = "opcode ";
      support::AppendUint(detail, row.value);
      items.push_back(item(std::string(row.mnemonic), kKeyword, std::move(detail)));
    }
    for (const auto& row : assembler::menu::batchCode) {
      items.push_back(item(std::string(row.mnemonic), kKeyword, "menu entry"));
    }
    // The list is whole, so the client can narrow it by itself as more letters are typed.
    return {{"isIncomplete", false}, {"items", std::move(items)}};
  }
  auto t = tables_.find(d.table);
  if (t != tables_.end()) {
    for (const FlagRecord& r : t->second->Records()) {
      items.push_back(item(r.Name, kConstant, "flag " + r.Value, r.Description));
    }
  }
  // In a flag slot only a flag name can stand.
  if (InFlagSlot(doc.Text(), at)) return {{"isIncomplete", false}, {"items", std::move(items)}};
  // A word half typed at the cursor is itself scanned as a symbol; without this filter it could be
  // offered back as its own completion.
  const std::vector<std::string> unsure = wordsOnlyInErrors(d);
  for (const std::string& s : d.checker.Symbols(d.text->Text())) {
    // A name the table holds is already in the list as a flag.
    if (t != tables_.end() && t->second->Find(s) != nullptr) continue;
    if (std::binary_search(unsure.begin(), unsure.end(), s)) continue;
    items.push_back(item(s, kVariable, "symbol"));
  }
  return {{"isIncomplete", false}, {"items", std::move(items)}};
}

// Collects the symbol and flag words of the lines with errors, then drops those that also stand as
// whole words on a line without one. The result is sorted for the caller's binary search; a word
// may be in it twice, which does not disturb that search.
std::vector<std::string> Server::wordsOnlyInErrors(const document& d) const {
  const Document& doc = *d.text;
  const std::string_view text = doc.Text();
  std::vector<std::size_t> bad;  // lines with an error, in order
  for (const Diagnostic& diagnostic : d.checker.Diagnostics(text)) {
    if (!diagnostic.Error) continue;
    const std::size_t line = doc.LineOf(diagnostic.Offset);
    // Diagnostics come in source order, so comparing with the last line is enough to keep each
    // line once, and `bad` stays sorted for the binary search below.
    if (bad.empty() || bad.back() != line) bad.push_back(line);
  }
  std::vector<std::string> out;
  for (std::size_t line : bad) {
    const std::size_t begin = doc.LineStart(line);
    EachLine(text, begin, begin + 1, [&](std::span<const Word> words) {
      for (const Word& w : words) {
        if (w.Class != lex::TokenClass::Symbol && w.Class != lex::TokenClass::Flag) continue;
        const std::string_view word = text.substr(w.Offset, w.Size);
        // Kept when it also stands on a line without an error.
        bool elsewhere = false;
        // Looks through the raw text, so a mention in a comment counts too. The step is one byte
        // from the last match, and the loop stops at the first place that settles it.
        for (std::size_t p = text.find(word); p != std::string_view::npos && !elsewhere;
             p = text.find(word, p + 1)) {
          // Both neighbours must be no word characters, or the text's edge: "ab" inside "abc" does
          // not count.
          const bool whole =
              (p == 0 || !lex::IsWordChar(text[p - 1])) &&
              (p + word.size() == text.size() || !lex::IsWordChar(text[p + word.size()]));
          elsewhere = whole && !std::binary_search(bad.begin(), bad.end(), doc.LineOf(p));
        }
        if (!elsewhere) out.emplace_back(word);
      }
    });
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Finds the flag name under `at` among the rows listed for its line, then points to that name's
// record in the table. The answer is null without a table, off a flag name, or when the table has
// no such record.
json Server::definition(const document& d, std::size_t at) const {
  const Document& doc = *d.text;
  const std::size_t line = doc.LineOf(at);
  const std::size_t begin = doc.LineStart(line);
  auto t = tables_.find(d.table);
  if (t == tables_.end()) return nullptr;
  // The extra byte takes in the line end, so the range is not empty even for an empty line.
  for (const RowInfo& r : d.checker.RowsIn(doc.Text(), begin, begin + doc.Line(line).size() + 1)) {
    // The name's range is half open: a cursor right behind its last byte is not on it.
    if (!r.FlagAt || at < *r.FlagAt || at >= *r.FlagAt + r.FlagSize) continue;
    const std::string_view name = std::string_view(doc.Text()).substr(*r.FlagAt, r.FlagSize);
    const FlagRecord* record = t->second->Find(name);
    if (record == nullptr) return nullptr;
    // The name's place on its record's line, in the text its line was
    // counted in; the file is not read again, as it may be anything now.
    std::size_t column = 0;
    const Document table{std::string(t->second->Table().Text())};
    // Records count their lines from 1, Document from 0.
    const auto k = static_cast<std::size_t>(record->Line - 1);
    if (k < table.LineCount()) {
      const std::string_view text = table.Line(k);
      const std::size_t comma = text.find(',');
      // Starting at the comma skips a match in the first field: for the name "2" in "12,2" this
      // finds 3, not 1. If nothing is found, the column stays 0.
      const std::size_t found = text.find(name, comma == std::string_view::npos ? 0 : comma);
      if (found != std::string_view::npos) column = found;
    }
    const std::size_t lineNo = static_cast<std::size_t>(record->Line - 1);
    return {
        {"uri", UriOfPath(d.table)},
        {"range",
         {{"start", ToJson({lineNo, column})}, {"end", ToJson({lineNo, column + name.size()})}}}};
  }
  return nullptr;
}

// `doc` is the text the diagnostic itself stands in, while `source` and `table` serve only its
// notes. Either may be null, and notes that point into it are then left out.
json Server::diagnosticJson(const Diagnostic& d, const Document& doc, const Document* source,
                            std::string_view sourceUri, const Document* table,
                            std::string_view tableUri) const {
  // The protocol's severities: 1 is an error, 2 a warning.
  json j = {{"range", RangeJson(doc, d.Offset, d.End, encoding_)},
            {"severity", d.Error ? 1 : 2},
            {"source", "asm-lsp"},
            {"message", d.Message}};
  if (!d.Code.empty()) j["code"] = std::string(d.Code);
  json related = json::array();
  for (const check::Note& n : d.Notes) {
    // A note in the source is about a token there; in the table, about a place.
    const bool inSource = n.File == check::In::Source;
    const Document* in = inSource ? source : table;
    if (in == nullptr) continue;
    // The table is not in the assembler's syntax, so no token end is looked for there and the
    // range is empty.
    const std::size_t end = inSource ? TokenEnd(in->Text(), n.Offset) : n.Offset;
    related.push_back({{"location",
                        {{"uri", std::string(inSource ? sourceUri : tableUri)},
                         {"range", RangeJson(*in, n.Offset, end, encoding_)}}},
                       {"message", n.Message}});
  }
  if (!related.empty()) j["relatedInformation"] = std::move(related);
  return j;
}

// Works in three steps whose order matters: changed tables are loaded again and mark the documents
// that use them, then the marked tables are published, then the marked documents. A document is so
// judged by the new table in the same call.
void Server::Publish() {
  for (auto& [path, t] : tables_) {
    if (!t->Changed()) continue;
    t = FlagTable::Load(path);
    dirtyTables_.insert(path);
    for (auto& [uri, d] : documents_) {
      if (d.isTable || d.table != path) continue;
      // The checker keeps a bare pointer to its table, so each document on this path must be reset
      // before its checker reads again.
      d.checker.Reset(d.text->Text(), t->Loaded());
      dirty_.insert(uri);
    }
  }
  for (const std::string& path : dirtyTables_) {
    auto t = tables_.find(path);
    // Stays empty for a path no longer in tables_; publishing the empty list clears what the
    // client still shows for it.
    json list = json::array();
    if (t != tables_.end()) {
      const Document table(std::string(t->second->Table().Text()));
      const std::string uri = UriOfPath(path);
      for (const check::Diagnostic& d : t->second->Diagnostics()) {
        // A diagnostic without a position is shown at the start of the table.
        const std::size_t at = d.Positioned ? d.Offset : 0;
        const Diagnostic placed{d.Severity == check::Diagnostic::Level::Error,
                                at,
                                TokenEnd(table.Text(), at),
                                d.Message,
                                d.Name ? check::NameOf(*d.Name) : std::string_view(),
                                d.Notes,
                                {}};
        // No source is passed here, so only notes that point into the table are kept.
        list.push_back(diagnosticJson(placed, table, nullptr, {}, &table, uri));
      }
    }
    notify("textDocument/publishDiagnostics",
           {{"uri", UriOfPath(path)}, {"diagnostics", std::move(list)}});
  }
  dirtyTables_.clear();
  for (const std::string& uri : dirty_) {
    auto it = documents_.find(uri);
    // A document may have gone from documents_ after it was marked.
    if (it == documents_.end()) continue;
    const Document& doc = *it->second.text;
    json list = json::array();
    const document& d = it->second;
    auto t = tables_.find(d.table);
    // The table's text and lines, made once the first note in it needs them.
    std::optional<Document> table;
    const std::string tableUri = t == tables_.end() ? std::string() : UriOfPath(d.table);
    // A table that did not load is said once; the flag lines wait for it.
    const std::optional<json> failure = tableFailure(d);
    if (failure) list.push_back(*failure);
    for (const Diagnostic& diagnostic : d.checker.Diagnostics(doc.Text())) {
      if (failure && judgedByTable(d, diagnostic.Offset)) continue;
      // Copying the table's text and finding its lines costs time on each publish, so documents
      // whose notes stay in the source skip it.
      if (!table && t != tables_.end() &&
          std::any_of(diagnostic.Notes.begin(), diagnostic.Notes.end(),
                      [](const check::Note& n) { return n.File == check::In::Table; })) {
        table.emplace(std::string(t->second->Table().Text()));
      }
      list.push_back(
          diagnosticJson(diagnostic, doc, &doc, uri, table ? &*table : nullptr, tableUri));
    }
    notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", std::move(list)}});
  }
  dirty_.clear();
}

}  // namespace lsp
