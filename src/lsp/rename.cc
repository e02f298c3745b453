// References, highlights and rename of the two kinds of name a source
// shares: flag names (in CATCH's and CROAK's flag slot, across the open
// sources that read the same table, and in the table's records) and node
// names (MOVE's, DOWN's, CATCH's and INCMP's target, across the open
// sources). A new name must read back as the same kind of word.
#include <algorithm>

#include "asm/tokens.h"
#include "lex/scanner.h"
#include "lsp/json_text.h"
#include "lsp/server.h"
#include "lsp/words.h"
#include "support/text.h"

namespace lsp {
namespace {

// Sent when the request is well formed but the rename cannot be done: no name under the cursor, or
// a new name that refusal() turns down. A missing newName is INVALID_PARAMS instead.
constexpr int kRequestFailed = -32803;

// Whether `w`, on a line of `words`, names a node.
bool nodeSlot(std::string_view text, std::span<const Word> words, const Word& w) {
  // The node is looked for only in the word whose Operand is 1, and words[0] is read as the
  // mnemonic, so an empty line has to be ruled out before it is indexed.
  if (w.Class != lex::TokenClass::Symbol || w.Operand != 1 || words.empty()) return false;
  const std::string_view mnemonic = text.substr(words[0].Offset, words[0].Size);
  const std::string_view name = text.substr(w.Offset, w.Size);
  // These two have a meaning of their own as targets, so they are not names to find or rename;
  // refusal() keeps a new name from becoming one of them.
  if (name == "*" || name == "_") return false;
  return mnemonic == "MOVE" || mnemonic == "DOWN" || mnemonic == "CATCH" || mnemonic == "INCMP";
}

// The name's places in the flag records of a table's text: the second
// field of each record "flag,NAME,...".
std::vector<std::size_t> recordsNaming(std::string_view table, std::string_view name) {
  // Gives byte offsets into `table`, each at the first byte of the name. For "flag,foo,8" at the
  // start of a line at offset 20 the result is 25, since "flag," takes five bytes.
  std::vector<std::size_t> out;
  std::size_t line = 0;
  while (line < table.size()) {
    std::size_t end = table.find('\n', line);
    if (end == std::string_view::npos) end = table.size();
    const std::string_view record = table.substr(line, end - line);
    // The byte after the name must end the field, or "foo" would also match "flag,foobar,9". A
    // record may stop right at the name, and a '\r' counts as an end because lines are split at
    // '\n' alone.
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

// Finds the flag or node name at byte `at`, or nothing when the word there is of neither kind. The
// name is copied out, so the result does not depend on the document's text staying as it is.
std::optional<Server::named> Server::nameAt(const document& d, std::size_t at) const {
  const std::string_view text = d.text->Text();
  std::optional<named> found;
  EachLine(text, at, at + 1, [&](std::span<const Word> words) {
    for (const Word& w : words) {
      // The end is inclusive, so a cursor just behind the last letter still finds the word: a name
      // at 5 of size 3 answers to offsets 5 to 8.
      if (at < w.Offset || at > w.Offset + w.Size) continue;
      const bool flag = w.Class == lex::TokenClass::Flag;
      if (!flag && !nodeSlot(text, words, w)) continue;
      found = named{flag, std::string(text.substr(w.Offset, w.Size)), w.Offset};
      return;
    }
  });
  return found;
}

// Gathers the places of a name over the open sources. They come grouped by document, with the
// table's own records last under a null In; rename() builds its groups on that order. The pointers
// lead into documents_, so the list must be used before a document is opened or closed.
std::vector<Server::place> Server::placesOf(const document& from, const named& n,
                                            bool withTable) const {
  std::vector<place> out;
  for (const auto& entry : documents_) {
    const document& d = entry.second;
    // A flag name means something only within one table, so sources that read another are passed
    // over. Node names are shared by all open sources, whatever table they use.
    if (d.isTable || (n.Flag && d.table != from.table)) continue;
    // Only the lines that hold the name are read.
    const std::string_view text = d.text->Text();
    // A hit makes its whole line be read once, and the search goes on from that line's end. In
    // "MOVE foo foo" the hit at 5 covers the second "foo" too, which would otherwise be listed
    // twice.
    std::size_t next = 0;  // the first byte not yet read
    for (std::size_t p = text.find(n.Name); p != std::string_view::npos;
         p = text.find(n.Name, std::max(p + 1, next))) {
      if (p < next) continue;
      EachLine(text, p, p + 1, [&](std::span<const Word> words) {
        for (const Word& w : words) {
          // The text search also hits inside longer words, so the word must be exactly the name:
          // "foo" found within "foobar" is dropped here by its size.
          if (w.Size != n.Name.size() || text.substr(w.Offset, w.Size) != n.Name) continue;
          const bool flag = w.Class == lex::TokenClass::Flag;
          // The same spelling can be a flag in one line and a node in another. Only words of the
          // kind asked for count, and one that is not a flag must also stand in a node slot.
          if (flag == n.Flag && (flag || nodeSlot(text, words, w))) out.push_back({&d, w.Offset});
        }
      });
      next = p;
      while (next < text.size() && !lex::IsLineEnd(text[next])) ++next;
    }
  }
  if (withTable && n.Flag) {
    // Looked up without loading: a table that is not held adds no places. Hence a place with a
    // null In implies that tables_ has from.table, which the at() calls in locations() and
    // rename() rely on.
    auto t = tables_.find(from.table);
    if (t != tables_.end()) {
      for (std::size_t at : recordsNaming(t->second->Table().Text(), n.Name))
        out.push_back({nullptr, at});
    }
  }
  return out;
}

// Writes the places as a JSON array of locations. `length` is the name's size in bytes, the same
// for each place, and the positions are counted in the client's encoding.
JsonText Server::locations(const document& from, const std::vector<place>& places,
                           std::size_t length) const {
  JsonText out;
  out.Piece().push_back('[');
  // Built at most once, and only if a place lies in the table. It is declared outside the loop
  // because `at` keeps a reference to it.
  std::optional<Document> table;
  std::optional<Positions> at;
  const document* last = nullptr;
  std::string uri;  // the last place's, as JSON
  for (const place& p : places) {
    // The test of `at` is needed beside the comparison: `last` starts as null, which is also the
    // In of a table's place, so a list beginning with one would otherwise have no Positions to
    // ask.
    if (!at || p.In != last) {
      const Document* in = p.In != nullptr ? p.In->text.get() : nullptr;
      if (in == nullptr) {
        if (!table) table.emplace(std::string(tables_.at(from.table)->Table().Text()));
        in = &*table;
      }
      at.emplace(*in, encoding_);
      uri.clear();
      AppendJsonString(uri, p.In != nullptr ? p.In->uri : UriOfPath(from.table));
      last = p.In;
    }
    std::string& to = out.Piece();
    // The loop variable is a reference into `places`, so its address tells the first element, the
    // one written without a comma.
    to.append(&p == places.data() ? "{\"range\":" : ",{\"range\":");
    AppendJsonRange(to, at->Of(p.Offset), at->Of(p.Offset + length));
    to.append(",\"uri\":").append(uri).push_back('}');
  }
  out.Piece().push_back(']');
  return out;
}

void Server::references(const json& id, const document& d, std::size_t at, const json* params) {
  std::optional<named> n = nameAt(d, at);
  if (!n) {
    reply(id, nullptr);
    return;
  }
  const json* declaration = Member(params, "context", "includeDeclaration");
  // The record in the flag table is what counts as the declaration. A request that does not say
  // whether it wants it gets it.
  const bool withTable = declaration == nullptr || True(declaration);
  replyText(id, locations(d, placesOf(d, *n, withTable), n->Name.size()));
}

void Server::highlights(const json& id, const document& d, std::size_t at, const json*) {
  std::optional<named> n = nameAt(d, at);
  if (!n) {
    reply(id, nullptr);
    return;
  }
  JsonText out;
  out.Piece().push_back('[');
  // A flag is needed here, not a test for the first place: places in other documents are skipped,
  // so the first one written may stand anywhere in the list.
  bool first = true;
  Positions positions(*d.text, encoding_);
  for (const place& p : placesOf(d, *n, false)) {
    if (p.In != &d) continue;
    std::string& to = out.Piece();
    to.append(first ? "{\"kind\":1,\"range\":" : ",{\"kind\":1,\"range\":");
    first = false;
    AppendJsonRange(to, positions.Of(p.Offset), positions.Of(p.Offset + n->Name.size()));
    to.push_back('}');
  }
  out.Piece().push_back(']');
  replyText(id, out);
}

// Null tells the client that nothing here can be renamed. Otherwise it gets the range of the whole
// word, wherever in it the cursor is, and the present name to start editing from.
json Server::prepareRename(const document& d, std::size_t at) const {
  std::optional<named> n = nameAt(d, at);
  if (!n) return nullptr;
  return {{"range", RangeJson(*d.text, n->Offset, n->Offset + n->Name.size(), encoding_)},
          {"placeholder", n->Name}};
}

// Gives the reason `to` cannot replace the name, or nothing when it can. The assembler's own
// scanner decides what a word is, so an accepted name reads back as one symbol.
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
  // The first lexeme must span the whole name: "foo bar" scans as "foo", three bytes of seven, and
  // is refused.
  if (t.Kind != lex::Sym || t.Text.size() != to.size())
    return support::Concat("'", to, "' is not one word: ", what,
                           " is a letter, _ * . ^ < or > followed by letters, digits and _");
  if (to == "*" || to == "_") return support::Concat("'", to, "' has a meaning of its own here");
  if (n.Flag) {
    // A flag's new name must not be in the table yet, or two records would share it. Without a
    // loaded table there is nothing to compare with, and the name passes.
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
  // The places of each document are together, those in the table last:
  // the edits go by URI in the order of their names, as Dump writes an
  // object's members, a URI that two hold taking the edits of both.
  const std::vector<place> places = placesOf(d, *n, true);
  // A run of places in one document, as the half-open range from `first` to `end` of indexes into
  // `places`.
  struct group {
    std::string uri;
    std::size_t first = 0, end = 0;
  };
  std::vector<group> groups;
  for (std::size_t k = 0; k < places.size(); ++k) {
    if (k == 0 || places[k].In != places[k - 1].In) {
      groups.push_back({places[k].In != nullptr ? places[k].In->uri : UriOfPath(d.table), k, k});
    }
    groups.back().end = k + 1;
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const group& a, const group& b) { return a.uri < b.uri; });
  // Each edit but a list's first begins with the comma.
  std::string edit = ",{\"newText\":";
  // The part that is the same in each edit is written and escaped once, up to the range, and then
  // copied for each place.
  AppendJsonString(edit, *to);
  edit.append(",\"range\":");
  std::optional<Document> table;
  JsonText out;
  out.Piece().append("{\"changes\":{");
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // False when the group before has the same URI: its list is still open and simply goes on,
    // since an object must not hold the same key twice.
    bool first = g == 0 || groups[g].uri != groups[g - 1].uri;
    if (first) {
      std::string& piece = out.Piece();
      if (g > 0) piece.append("],");
      AppendJsonString(piece, groups[g].uri);
      piece.append(":[");
    }
    const document* in = places[groups[g].first].In;
    if (in == nullptr && !table) table.emplace(std::string(tables_.at(d.table)->Table().Text()));
    Positions positions(in != nullptr ? *in->text : *table, encoding_);
    for (std::size_t k = groups[g].first; k < groups[g].end; ++k, first = false) {
      const std::size_t offset = places[k].Offset;
      std::string& piece = out.Piece();
      // Starting at byte 1 leaves out the leading comma, for the first edit of a list.
      piece.append(edit, first ? 1 : 0);
      AppendJsonRange(piece, positions.Of(offset), positions.Of(offset + n->Name.size()));
      piece.push_back('}');
    }
  }
  // Closes the last list; the others are closed when the next URI begins. With no places at all
  // the answer is an empty "changes" object.
  if (!groups.empty()) out.Piece().push_back(']');
  out.Piece().append("}}");
  replyText(id, out);
}

}  // namespace lsp
