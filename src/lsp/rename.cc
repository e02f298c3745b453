// References, highlights and rename of the two kinds of name a source
// shares: flag names (in CATCH's and CROAK's flag slot, across the open
// sources that read the same table, and in the table's records) and node
// names (MOVE's, DOWN's, CATCH's and INCMP's target, across the open
// sources). A new name must read back as the same kind of word.
#include <algorithm>

#include "asm/tokens.h"
#include "lex/scanner.h"
#include "lsp/server.h"
#include "lsp/words.h"
#include "support/text.h"

namespace lsp {
namespace {

constexpr int kRequestFailed = -32803;

// Whether `w`, on a line of `words`, names a node.
bool nodeSlot(std::string_view text, std::span<const Word> words, const Word& w) {
  if (w.Class != lex::TokenClass::Symbol || w.Operand != 1 || words.empty()) return false;
  const std::string_view mnemonic = text.substr(words[0].Offset, words[0].Size);
  const std::string_view name = text.substr(w.Offset, w.Size);
  if (name == "*" || name == "_") return false;
  return mnemonic == "MOVE" || mnemonic == "DOWN" || mnemonic == "CATCH" || mnemonic == "INCMP";
}

// The name's places in the flag records of a table's text: the second
// field of each record "flag,NAME,...".
std::vector<std::size_t> recordsNaming(std::string_view table, std::string_view name) {
  std::vector<std::size_t> out;
  std::size_t line = 0;
  while (line < table.size()) {
    std::size_t end = table.find('\n', line);
    if (end == std::string_view::npos) end = table.size();
    const std::string_view record = table.substr(line, end - line);
    if (record.starts_with("flag,") && record.substr(5).starts_with(name) &&
        (record.size() == 5 + name.size() || record[5 + name.size()] == ',' ||
         record[5 + name.size()] == '\r')) {
      out.push_back(line + 5);
    }
    line = end + 1;
  }
  return out;
}

}  // namespace

std::optional<Server::named> Server::nameAt(const document& d, std::size_t at) const {
  const std::string_view text = d.text->Text();
  std::optional<named> found;
  EachLine(text, at, at + 1, [&](std::span<const Word> words) {
    for (const Word& w : words) {
      if (at < w.Offset || at > w.Offset + w.Size) continue;
      const bool flag = w.Class == lex::TokenClass::Flag;
      if (!flag && !nodeSlot(text, words, w)) continue;
      found = named{flag, std::string(text.substr(w.Offset, w.Size)), w.Offset};
      return;
    }
  });
  return found;
}

std::vector<Server::place> Server::placesOf(const document& from, const named& n,
                                            bool withTable) const {
  std::vector<place> out;
  for (const auto& entry : documents_) {
    const document& d = entry.second;
    if (d.isTable || (n.Flag && d.table != from.table)) continue;
    // Only the lines that hold the name are read.
    const std::string_view text = d.text->Text();
    std::size_t next = 0;  // the first byte not yet read
    for (std::size_t p = text.find(n.Name); p != std::string_view::npos;
         p = text.find(n.Name, std::max(p + 1, next))) {
      if (p < next) continue;
      EachLine(text, p, p + 1, [&](std::span<const Word> words) {
        for (const Word& w : words) {
          if (w.Size != n.Name.size() || text.substr(w.Offset, w.Size) != n.Name) continue;
          const bool flag = w.Class == lex::TokenClass::Flag;
          if (flag == n.Flag && (flag || nodeSlot(text, words, w))) out.push_back({&d, w.Offset});
        }
      });
      next = p;
      while (next < text.size() && !lex::IsLineEnd(text[next])) ++next;
    }
  }
  if (withTable && n.Flag) {
    auto t = tables_.find(from.table);
    if (t != tables_.end()) {
      for (std::size_t at : recordsNaming(t->second->Table().Text(), n.Name))
        out.push_back({nullptr, at});
    }
  }
  return out;
}

json Server::locations(const document& from, const std::vector<place>& places,
                       std::size_t length) const {
  json out = json::array();
  std::optional<Document> table;
  for (const place& p : places) {
    const Document* in = p.In != nullptr ? p.In->text.get() : nullptr;
    if (in == nullptr) {
      if (!table) table.emplace(std::string(tables_.at(from.table)->Table().Text()));
      in = &*table;
    }
    json l = json::object();
    l["uri"] = p.In != nullptr ? p.In->uri : UriOfPath(from.table);
    l["range"] = RangeJson(*in, p.Offset, p.Offset + length, encoding_);
    out.push_back(std::move(l));
  }
  return out;
}

void Server::references(const json& id, const document& d, std::size_t at, const json* params) {
  std::optional<named> n = nameAt(d, at);
  if (!n) {
    reply(id, nullptr);
    return;
  }
  const json* declaration = Member(params, "context", "includeDeclaration");
  const bool withTable = declaration == nullptr || True(declaration);
  reply(id, locations(d, placesOf(d, *n, withTable), n->Name.size()));
}

json Server::highlights(const document& d, std::size_t at) const {
  std::optional<named> n = nameAt(d, at);
  if (!n) return nullptr;
  json out = json::array();
  for (const place& p : placesOf(d, *n, false)) {
    if (p.In != &d) continue;
    json h = json::object();
    h["range"] = RangeJson(*d.text, p.Offset, p.Offset + n->Name.size(), encoding_);
    h["kind"] = 1;
    out.push_back(std::move(h));
  }
  return out;
}

json Server::prepareRename(const document& d, std::size_t at) const {
  std::optional<named> n = nameAt(d, at);
  if (!n) return nullptr;
  return {{"range", RangeJson(*d.text, n->Offset, n->Offset + n->Name.size(), encoding_)},
          {"placeholder", n->Name}};
}

std::optional<std::string> Server::refusal(const document& d, const named& n,
                                           std::string_view to) const {
  const std::string what = n.Flag ? "a flag name" : "a node name";
  if (to.empty()) return what + " cannot be empty";
  assembler::AsmScanner scanner("", to);
  const lex::Lexeme t = scanner.Scan();
  if (t.Kind == lex::Ident)
    return support::Concat("'", to, "' begins with a capital letter, which starts a mnemonic");
  if (t.Kind == lex::Number)
    return support::Concat("'", to, "' begins with a digit, which starts a number");
  if (t.Kind != lex::Sym || t.Text.size() != to.size())
    return support::Concat("'", to, "' is not one word: ", what,
                           " is a letter, _ * . ^ < or > followed by letters, digits and _");
  if (to == "*" || to == "_") return support::Concat("'", to, "' has a meaning of its own here");
  if (n.Flag) {
    auto table = tables_.find(d.table);
    if (table != tables_.end() && table->second->Find(to) != nullptr)
      return support::Concat("the flag table already has a flag '", to, "'");
  }
  return std::nullopt;
}

void Server::rename(const json& id, const document& d, std::size_t at, const json* params) {
  std::optional<named> n = nameAt(d, at);
  std::optional<std::string_view> to = String(Member(params, "newName"));
  if (!n) {
    fail(id, kRequestFailed, "only a flag name or a node name can be renamed");
    return;
  }
  if (!to) {
    fail(id, INVALID_PARAMS, "the request has no newName");
    return;
  }
  if (std::optional<std::string> why = refusal(d, *n, *to)) {
    fail(id, kRequestFailed, *why);
    return;
  }
  // Built edit by edit in place: a rename may carry 100,000 of them.
  json changes = json::object();
  const json newText = std::string(*to);
  std::optional<Document> table;
  json* edits = nullptr;
  const document* last = nullptr;
  for (const place& p : placesOf(d, *n, true)) {
    const Document* in = p.In != nullptr ? p.In->text.get() : nullptr;
    if (edits == nullptr || p.In != last) {
      const std::string uri = p.In != nullptr ? p.In->uri : UriOfPath(d.table);
      edits = &changes[uri];
      if (edits->is_null()) *edits = json::array();
      last = p.In;
    }
    if (in == nullptr) {
      if (!table) table.emplace(std::string(tables_.at(d.table)->Table().Text()));
      in = &*table;
    }
    json edit = json::object();
    edit["range"] = RangeJson(*in, p.Offset, p.Offset + n->Name.size(), encoding_);
    edit["newText"] = newText;
    edits->push_back(std::move(edit));
  }
  reply(id, {{"changes", std::move(changes)}});
}

}  // namespace lsp
