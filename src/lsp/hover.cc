// Hovers. On a flag name: its record in the table. On a mnemonic: what the
// encoder writes of the line, and its bytes. On a menu entry: the menu as
// the machine shows it (each choice, its display text, where it leads) and
// the block its batch becomes as lines with their offsets and sizes, both
// cut short for a long batch. Elsewhere: the line's bytes.
#include "lsp/server.h"
#include "lsp/words.h"
#include "support/text.h"

namespace lsp {
namespace {

// Turns a cursor offset into markdown, or null when there is nothing to say. A flag name with a
// record in the document's table ends the search at once; otherwise paragraphs are gathered from
// the rows the checker gives for the cursor's line, with the mnemonic's encoding first. Offsets
// and bytes come from those rows, while a menu's choices are read again from the source text.
// Nothing here changes the document or the tables.
constexpr std::size_t kShownChoices = 20;

std::string hexBytes(std::string_view bytes) {
  std::string out;
  support::AppendHexBytes(out, bytes);
  return out;
}

std::string hexOffset(std::size_t offset) {
  std::string out;
  support::AppendHexOffset(out, offset);
  return out;
}

std::string flagText(const FlagRecord& r) {
  std::string out = support::Concat("flag `", r.Name, "` = ", r.Value);
  if (!r.Description.empty()) out.append(" — ").append(r.Description);
  return out;
}

}  // namespace

// Finds the batch whose range, from First up to but not including Close, holds the offset, and
// lists its menu lines; an offset in no batch gives an empty string.
std::string Server::menuText(const document& d, std::size_t at) const {
  const std::string_view text = d.text->Text();
  for (const Batch& b : d.checker.Batches()) {
    if (at < b.First || at >= b.Close) continue;
    std::string out = "menu:\n";
    std::size_t shown = 0, more = 0;
    EachLine(text, b.First, b.Close, [&](std::span<const Word> words) {
      if (words[0].Class != lex::TokenClass::Menu) return;
      // Past the cap, choices are only counted: a batch of 23 lists 20 and ends with "and 3 more".
      if (shown == kShownChoices) {
        ++more;
        return;
      }
      std::vector<std::string_view> operands;
      for (const Word& w : words) {
        if (w.Operand != 0) operands.push_back(text.substr(w.Offset, w.Size));
      }
      const MenuChoice c = ChoiceOf(text.substr(words[0].Offset, words[0].Size), operands);
      out.append(support::Concat("- `", c.Choice, "` ", c.Display, " → ", c.Leads, c.Target, "\n"));
      ++shown;
    });
    if (more != 0) out.append(support::Concat("- … and ", support::UintText(more), " more\n"));
    // Drops the last line feed, since the caller puts its own blank line between paragraphs; the
    // heading ensures there is one to drop.
    out.pop_back();
    return out;
  }
  return {};
}

json Server::hover(const document& d, std::size_t at) const {
  const Document& doc = *d.text;
  const std::string_view source = doc.Text();
  const std::size_t line = doc.LineOf(at);
  const std::size_t begin = doc.LineStart(line);
  const std::size_t end = begin + doc.Line(line).size();
  std::vector<RowInfo> rows = d.checker.RowsIn(doc.Text(), begin, end + 1);
  for (const RowInfo& r : rows) {
    // The end is exclusive, so a cursor just after the name misses it. A flag without a record, or
    // a document without a loaded table, falls through to the line's bytes.
    if (r.FlagAt && at >= *r.FlagAt && at < *r.FlagAt + r.FlagSize) {
      const std::string_view name = source.substr(*r.FlagAt, r.FlagSize);
      auto t = tables_.find(d.table);
      const FlagRecord* record = t == tables_.end() ? nullptr : t->second->Find(name);
      if (record != nullptr)
        return {{"contents", {{"kind", "markdown"}, {"value", flagText(*record)}}}};
    }
  }
  std::string text;
  std::vector<Word> words;
  EachLine(source, begin, begin + 1,
           [&](std::span<const Word> w) { words.assign(w.begin(), w.end()); });
  // Here the end counts too: a mnemonic of 4 bytes at offset 10 answers for 10 through 14. A line
  // without words has no first word to test.
  const bool onMnemonic =
      !words.empty() && at >= words[0].Offset && at <= words[0].Offset + words[0].Size;
  if (onMnemonic) text = EncodingText(source, words);
  for (const RowInfo& r : rows) {
    if (!text.empty()) text.append("\n\n");
    // A block's row stands at its batch's Close, so from an entry it lies beyond this line. On the
    // closing line itself the test fails, and the row is shown below with its bytes like an
    // ordinary one.
    if (r.What == check::Row::Kind::MenuBlock && r.SourceOffset >= end + 1) {
      text.append(support::Concat("its batch becomes the ", r.Text));
      if (r.Placed) {
        text.append(support::Concat(" at ", hexOffset(r.ByteOffset), ", ",
                                    support::UintText(r.Bytes.size()), " bytes:\n"));
      } else {
        text.append(" (the source is too long to place it; asm-list lists it):\n");
      }
      for (const RowInfo::BlockLine& l : r.Lines) {
        text.append(support::Concat("- ", r.Placed ? hexOffset(l.ByteOffset) + " " : std::string(),
                                    "`", l.Text, "` (", support::UintText(l.Size), " bytes)\n"));
      }
      if (r.MoreLines != 0)
        text.append(support::Concat("- … and ", support::UintText(r.MoreLines), " more lines\n"));
      continue;
    }
    if (r.What == check::Row::Kind::MenuEntry) {
      text.append(menuText(d, r.SourceOffset));
      continue;
    }
    const std::string placed = r.Placed ? " at " + hexOffset(r.ByteOffset) : std::string();
    text.append(support::Concat("`", r.Text, "`", placed, ": `", hexBytes(r.Bytes), "`"));
  }
  if (text.empty()) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", std::move(text)}}}};
}

}  // namespace lsp
