// The outline: each menu batch named by the node that the MOVE before it
// enters, its entries as children with their choices and where they lead,
// and each MOVE target; and workspace/symbol over all open sources.
#include <algorithm>
#include <cctype>

#include "lsp/json_text.h"
#include "lsp/server.h"
#include "lsp/words.h"
#include "support/text.h"

namespace lsp {
namespace {

// The protocol's kinds of symbol.
constexpr int kModule = 2, kNamespace = 3, kEnumMember = 22;

// A symbol of the outline, its ranges as byte offsets. The walk keeps its
// symbols' strings in buffers that the next ones reuse, so that an outline
// of hundreds of thousands of symbols is made without as many allocations.
struct outlineSymbol {
  std::string name, detail;
  int kind = 0;
  std::size_t from = 0, to = 0, selectFrom = 0, selectTo = 0;
};

// Calls f(s, entries) for each symbol of the outline of `text` in order: a
// MOVE target with no entries, and each menu batch of `batches` with the
// entries it holds, once the batch is read.
template <typename F>
void eachSymbol(std::string_view text, const std::vector<Batch>& batches, F&& f) {
  outlineSymbol top;
  std::vector<outlineSymbol> entries;
  std::size_t used = 0;  // the entries of the batch under way
  const Batch* batch = nullptr;
  std::size_t end = 0;  // where the batch's last entry ends
  std::string_view node;
  std::size_t b = 0;
  std::vector<std::string_view> operands;
  auto entry = [&](std::string_view mnemonic, std::size_t begin, std::size_t lineEnd) {
    if (IdentClass(mnemonic) != lex::TokenClass::Menu) return;
    if (used == entries.size()) entries.emplace_back();
    outlineSymbol& e = entries[used++];
    const MenuChoice c = ChoiceOf(mnemonic, operands);
    e.name.assign(c.Choice.empty() ? "?" : c.Choice).append(": ").append(c.Display);
    e.detail.assign(mnemonic).append(", ").append(c.Leads).append(c.Target);
    e.kind = kEnumMember;
    e.from = e.selectFrom = begin;
    e.to = lineEnd;
    e.selectTo = begin + mnemonic.size();
    end = lineEnd;
  };
  auto finish = [&] {
    top.name.assign(node.empty() ? "menu" : node);
    top.detail.assign("menu of ");
    support::AppendUint(top.detail, batch->Entries);
    top.detail.append(batch->Entries == 1 ? " entry" : " entries");
    top.kind = kNamespace;
    top.from = top.selectFrom = batch->First;
    top.to = end;
    top.selectTo = TokenEnd(text, batch->First);
    f(top, std::span<const outlineSymbol>(entries.data(), used));
    batch = nullptr;
  };
  EachLine(text, 0, text.size(), [&](std::span<const Word> words) {
    // The line's mnemonic and operands, comments left out.
    std::string_view mnemonic;
    std::size_t begin = 0, lineEnd = 0, firstOperand = 0;
    operands.clear();
    for (const Word& w : words) {
      if (w.Class == lex::TokenClass::Comment) continue;
      const std::string_view t = text.substr(w.Offset, w.Size);
      if (operands.empty() && mnemonic.empty() && w.Operand == 0) {
        mnemonic = t;
        begin = w.Offset;
      } else {
        if (operands.empty()) firstOperand = w.Offset;
        operands.push_back(t);
      }
      lineEnd = w.Offset + w.Size;
    }
    if (mnemonic.empty()) return;
    if (batch != nullptr) {
      if (begin < batch->Close) {
        entry(mnemonic, begin, lineEnd);
        return;
      }
      finish();
    }
    if (mnemonic == "MOVE" && !operands.empty()) {
      node = operands[0];
      top.name.assign(node);
      top.detail.assign("MOVE target");
      top.kind = kModule;
      top.from = begin;
      top.to = lineEnd;
      top.selectFrom = firstOperand;
      top.selectTo = firstOperand + node.size();
      f(top, std::span<const outlineSymbol>());
    }
    while (b < batches.size() && batches[b].First < begin) ++b;
    if (b == batches.size() || batches[b].First != begin) return;
    batch = &batches[b++];
    used = 0;
    end = lineEnd;
    entry(mnemonic, begin, lineEnd);
  });
  if (batch != nullptr) finish();
}

}  // namespace

JsonText Server::outline(const document& d, const json*) const {
  const Document& doc = *d.text;
  Positions at(doc, encoding_);
  JsonText text;
  text.Piece().push_back('[');
  bool first = true;
  // A DocumentSymbol's members after its children, and its closing brace.
  auto members = [&](std::string& out, const outlineSymbol& s) {
    out.append("\"detail\":");
    AppendJsonString(out, s.detail);
    out.append(",\"kind\":");
    AppendJsonNumber(out, static_cast<std::uint64_t>(s.kind));
    out.append(",\"name\":");
    AppendJsonString(out, s.name);
    out.append(",\"range\":");
    AppendJsonRange(out, at.Of(s.from), at.Of(s.to));
    out.append(",\"selectionRange\":");
    AppendJsonRange(out, at.Of(s.selectFrom), at.Of(s.selectTo));
    out.push_back('}');
  };
  eachSymbol(doc.Text(), d.checker.Batches(),
             [&](const outlineSymbol& s, std::span<const outlineSymbol> entries) {
               std::string& out = text.Piece();
               out.append(first ? "{" : ",{");
               first = false;
               if (s.kind == kNamespace) {
                 out.append("\"children\":[");
                 for (std::size_t k = 0; k < entries.size(); ++k) {
                   out.append(k == 0 ? "{" : ",{");
                   members(out, entries[k]);
                 }
                 out.append("],");
               }
               members(out, s);
             });
  text.Piece().push_back(']');
  return text;
}

void Server::workspaceSymbols(const json& id, const json* params) {
  constexpr std::size_t kMost = 1000;
  std::string query(String(Member(params, "query")).value_or(""));
  for (char& c : query) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  json out = json::array();
  auto matches = [&](std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find(query) != std::string::npos;
  };
  for (const auto& entry : documents_) {
    // Named, as clang 14 captures no structured binding in a lambda.
    const std::string& uri = entry.first;
    const document& d = entry.second;
    if (d.isTable) continue;
    const Document& doc = *d.text;
    auto found = [&](const outlineSymbol& s, const std::string* container) {
      if (out.size() >= kMost || !matches(s.name)) return;
      json j = json::object();
      j["name"] = s.name;
      j["kind"] = s.kind;
      if (container != nullptr) j["containerName"] = *container;
      j["location"] = {{"uri", uri},
                       {"range", RangeJson(doc, s.selectFrom, s.selectTo, encoding_)}};
      out.push_back(std::move(j));
    };
    eachSymbol(doc.Text(), d.checker.Batches(),
               [&](const outlineSymbol& s, std::span<const outlineSymbol> entries) {
                 found(s, nullptr);
                 for (const outlineSymbol& e : entries) found(e, &s.name);
               });
  }
  reply(id, std::move(out));
}

}  // namespace lsp
