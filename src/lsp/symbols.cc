// The outline: each menu batch named by the node that the MOVE before it
// enters, its entries as children with their choices and where they lead,
// and each MOVE target; and workspace/symbol over all open sources.
#include <algorithm>
#include <cctype>

#include "lsp/server.h"
#include "lsp/words.h"
#include "support/text.h"

namespace lsp {
namespace {

// The protocol's kinds of symbol.
constexpr int kModule = 2, kNamespace = 3, kEnumMember = 22;

struct outlineLine {
  std::size_t begin = 0, end = 0;  // the words' span
  std::string_view mnemonic;
  std::vector<std::pair<std::size_t, std::string_view>> operands;  // offset, text
};

std::vector<outlineLine> linesOf(std::string_view text) {
  std::vector<outlineLine> out;
  EachLine(text, 0, text.size(), [&](std::span<const Word> words) {
    outlineLine l;
    for (const Word& w : words) {
      if (w.Class == lex::TokenClass::Comment) continue;
      const std::string_view t = text.substr(w.Offset, w.Size);
      if (l.operands.empty() && l.mnemonic.empty() && w.Operand == 0) {
        l.mnemonic = t;
        l.begin = w.Offset;
      } else {
        l.operands.emplace_back(w.Offset, t);
      }
      l.end = w.Offset + w.Size;
    }
    if (!l.mnemonic.empty()) out.push_back(std::move(l));
  });
  return out;
}

// A DocumentSymbol, built member by member: the outline of a long source
// holds hundreds of thousands.
json symbol(std::string name, std::string detail, int kind, json range, json selection) {
  json j = json::object();
  j["name"] = std::move(name);
  j["detail"] = std::move(detail);
  j["kind"] = kind;
  j["range"] = std::move(range);
  j["selectionRange"] = std::move(selection);
  return j;
}

// An entry's choice, display text and where it leads, as the menu shows it.
json entrySymbol(const Document& doc, const outlineLine& l, Encoding e) {
  std::vector<std::string_view> operands;
  for (const auto& o : l.operands) operands.push_back(o.second);
  const MenuChoice c = ChoiceOf(l.mnemonic, operands);
  return symbol(support::Concat(c.Choice.empty() ? "?" : c.Choice, ": ", c.Display),
                support::Concat(l.mnemonic, ", ", c.Leads), kEnumMember,
                RangeJson(doc, l.begin, l.end, e),
                RangeJson(doc, l.begin, l.begin + l.mnemonic.size(), e));
}

}  // namespace

json Server::symbols(document& d) { return outline(d); }

json Server::outline(const document& d) const {
  const Document& doc = *d.text;
  const std::string_view text = doc.Text();
  const std::vector<outlineLine> lines = linesOf(text);
  const std::vector<Batch> batches = d.checker.Batches();
  json out = json::array();
  std::string_view node;
  std::size_t b = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const outlineLine& l = lines[k];
    if (l.mnemonic == "MOVE" && !l.operands.empty()) {
      node = l.operands[0].second;
      const std::size_t at = l.operands[0].first;
      out.push_back(symbol(std::string(node), "MOVE target", kModule,
                           RangeJson(doc, l.begin, l.end, encoding_),
                           RangeJson(doc, at, at + node.size(), encoding_)));
    }
    while (b < batches.size() && batches[b].First < l.begin) ++b;
    if (b == batches.size() || batches[b].First != l.begin) continue;
    const Batch& batch = batches[b++];
    json children = json::array();
    std::size_t end = l.end;
    for (; k < lines.size() && lines[k].begin < batch.Close; ++k) {
      if (IdentClass(lines[k].mnemonic) != lex::TokenClass::Menu) continue;
      children.push_back(entrySymbol(doc, lines[k], encoding_));
      end = lines[k].end;
    }
    --k;
    std::string detail = "menu of ";
    support::AppendUint(detail, batch.Entries);
    detail.append(batch.Entries == 1 ? " entry" : " entries");
    json menu = symbol(node.empty() ? std::string("menu") : std::string(node), std::move(detail),
                       kNamespace, RangeJson(doc, batch.First, end, encoding_),
                       RangeJson(doc, batch.First, TokenEnd(text, batch.First), encoding_));
    menu["children"] = std::move(children);
    out.push_back(std::move(menu));
  }
  return out;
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
  for (const auto& [uri, d] : documents_) {
    if (d.isTable) continue;
    for (json& s : outline(d)) {
      json children = s.contains("children") ? std::move(s["children"]) : json::array();
      const std::string container = s["name"];
      if (out.size() < kMost && matches(container)) {
        out.push_back({{"name", container},
                       {"kind", s["kind"]},
                       {"location", {{"uri", uri}, {"range", s["selectionRange"]}}}});
      }
      for (json& c : children) {
        if (out.size() < kMost && matches(c["name"])) {
          out.push_back({{"name", c["name"]},
                         {"kind", c["kind"]},
                         {"containerName", container},
                         {"location", {{"uri", uri}, {"range", c["selectionRange"]}}}});
        }
      }
    }
  }
  reply(id, std::move(out));
}

}  // namespace lsp
