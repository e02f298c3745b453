// Block-wise reading with asm-list's engine. A block is read by the
// engine exactly as a whole source is, with its own Lister; the only state
// that runs across lines is the open menu batch and the count of
// instructions: blocks are cut where no batch is open, and each is read
// with the count before it once the limit is near.
#include "lsp/checker.h"

#include <algorithm>
#include <cstring>

#include "asm/tokens.h"
#include "check/explain.h"
#include "check/reader.h"
#include "lex/scanner.h"

namespace lsp {
namespace {

// The rows of one block: its bytes, batches and whether the last batch was
// left open, passing each row on to `also` too.
class blockRows : public check::RowSink {
 public:
  explicit blockRows(check::RowSink* also) : also_(also) {}
  void Take(const check::Row& row) override {
    if (also_ != nullptr) also_->Take(row);
    if (finishing) openAtEnd = true;
    if (row.What == check::Row::Kind::MenuEntry) {
      if (open.Entries++ == 0) open.First = row.SourceOffset;
      return;
    }
    if (row.What != check::Row::Kind::MenuBlock) return;
    open.Close = row.SourceOffset;
    batches.push_back(open);
    open = Batch{};
  }
  bool finishing = false;
  bool openAtEnd = false;
  std::vector<Batch> batches;

 private:
  check::RowSink* also_;
  Batch open;
};

// The symbol words of `text`, sorted, each once. A byte that no rule takes
// spoils the rest of its line, as the engine reads it: the scanner goes on
// past that line's end.
std::vector<std::string> scanWords(std::string_view text) {
  std::vector<std::string> symbols;
  assembler::AsmScanner scanner("", text);
  for (lex::Lexeme t = scanner.Scan(); t.Kind != lex::END_OF_INPUT; t = scanner.Scan()) {
    if (t.Kind == lex::NO_MATCH) {
      (void)scanner.Synchronize(t);
    } else if (t.Kind == lex::Sym && t.Text.size() > 1) {
      symbols.emplace_back(t.Text);
    }
  }
  std::sort(symbols.begin(), symbols.end());
  symbols.erase(std::unique(symbols.begin(), symbols.end()), symbols.end());
  return symbols;
}

// Where asm's limit stops the reading after the instruction that ends at
// `at`: the next token that counts, past blanks and a comment.
std::size_t pastBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at < text.size() && text[at] == '#') at = std::min(text.find('\n', at), text.size());
  return at;
}

}  // namespace

std::size_t NextCut(std::string_view text, std::size_t from, std::size_t lines) {
  std::size_t p = from;
  for (std::size_t n = 0; n < lines; ++n) {
    const std::size_t lf = text.find('\n', p);
    if (lf == std::string_view::npos) return text.size();
    p = lf + 1;
  }
  while (p < text.size() && lex::IsLineEnd(text[p])) {
    const std::size_t lf = text.find('\n', p);
    if (lf == std::string_view::npos) return text.size();
    p = lf + 1;
  }
  return std::min(p, text.size());
}

std::size_t TokenEnd(std::string_view text, std::size_t offset) {
  return lex::WordEnd(text, offset);
}

Checker::block Checker::read(std::string_view text, std::size_t begin, std::size_t end,
                             std::size_t before, check::RowSink* also) const {
  const std::string_view piece = text.substr(begin, end - begin);
  block b;
  b.begin = begin;
  b.end = end;
  b.before = before;
  blockRows rows(also);
  // A byte-order mark is the file's mistake only at its very start.
  const check::Context context{piece, table_, begin == 0};
  check::Lister lister(rows, b.diagnostics, context);
  b.instructions =
      check::ReadSource(piece, table_ != nullptr ? table_->Processor() : nullptr, lister, before);
  if (before + b.instructions == lex::MAX_INSTRUCTIONS && end < text.size()) {
    // The limit's error at the block's end stands at the next token that
    // counts, which may be in the next block.
    for (check::Diagnostic& d : b.diagnostics) {
      if (d.File == check::In::Source && d.Offset == piece.size()) {
        d.Offset = pastBlanks(text, end) - begin;
      }
    }
  }
  rows.finishing = true;
  lister.Finish(piece.size());
  std::stable_sort(
      b.diagnostics.begin(), b.diagnostics.end(),
      [](const check::Diagnostic& x, const check::Diagnostic& y) { return x.Offset < y.Offset; });
  b.batches = std::move(rows.batches);
  b.clean = !rows.openAtEnd;
  return b;
}

void Checker::Reset(std::string_view text, const check::Table* table) {
  table_ = table;
  blocks_.clear();
  reread(text, 0, text.size(), 0, 0);
}

void Checker::Edit(std::string_view text, std::size_t from, std::size_t oldTo, std::size_t newTo) {
  // The blocks the old range touches, a block that ends right at it included.
  std::size_t first = 0;
  while (first + 1 < blocks_.size() && blocks_[first].end < from) ++first;
  std::size_t last = first;
  while (last < blocks_.size() && blocks_[last].begin <= oldTo) ++last;
  if (blocks_.empty() || last == first) {
    Reset(text, table_);
    return;
  }
  const std::size_t begin = blocks_[first].begin;
  const std::size_t end = blocks_[last - 1].end - oldTo + newTo;
  for (std::size_t k = last; k < blocks_.size(); ++k) {
    blocks_[k].begin = blocks_[k].begin - oldTo + newTo;
    blocks_[k].end = blocks_[k].end - oldTo + newTo;
  }
  // A block that takes in a pasted program is cut anew, or every later
  // keystroke in it would read it whole.
  const auto brought =
      static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(from),
                                          text.begin() + static_cast<std::ptrdiff_t>(newTo), '\n'));
  reread(text, begin, end, first, last, last == first + 1 && brought < blockLines_);
}

void Checker::reread(std::string_view text, std::size_t begin, std::size_t end, std::size_t first,
                     std::size_t last, bool asCut) {
  // Read with the count before them, unless they lie past the limit.
  std::size_t before = 0;
  for (std::size_t k = 0; k < first; ++k) before += blocks_[k].instructions;
  // One block edited is read again as it was cut: one that holds a long
  // batch is then read once, where cutting it anew would read its first
  // lines again for each later cut tried.
  std::vector<block> fresh;
  for (std::size_t at = begin; at < end || (fresh.empty() && at == end);) {
    if (before >= lex::MAX_INSTRUCTIONS) before = 0;
    std::size_t cut = asCut ? end : std::min(NextCut(text, at, blockLines_), end);
    asCut = false;
    block b = read(text, at, cut, before);
    // A batch left open would take the next block's first entries: read on
    // to a later cut, taking in the blocks that the longer one covers, each
    // try twice as long as the one before, so that a batch of any length
    // costs a few readings of it at most.
    std::size_t lines = blockLines_;
    while (!b.clean && cut < text.size()) {
      if (cut == end) {
        end = blocks_[last].end;
        ++last;
      }
      lines *= 2;
      cut = std::min(NextCut(text, cut, lines), end);
      b = read(text, at, cut, before);
    }
    before += b.instructions;
    fresh.push_back(std::move(b));
    at = cut;
  }
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(first),
                blocks_.begin() + static_cast<std::ptrdiff_t>(last));
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(first),
                 std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  placeLimit(text);
}

void Checker::placeLimit(std::string_view text) {
  std::size_t before = 0;
  for (block& b : blocks_) {
    b.afterLimit = before >= lex::MAX_INSTRUCTIONS;
    if (b.afterLimit) continue;
    // A block says what it says in the source as long as the limit falls
    // in it neither as it was read nor where it stands now: a count
    // changed ahead of it (a line that no longer counts) leaves the blocks
    // after it as they are.
    const bool asInSource =
        b.before == before || (b.before + b.instructions < lex::MAX_INSTRUCTIONS &&
                               before + b.instructions < lex::MAX_INSTRUCTIONS);
    if (!asInSource) b = read(text, b.begin, b.end, before);
    before += b.instructions;
  }
}

std::vector<Diagnostic> Checker::Diagnostics(std::string_view text) const {
  std::vector<Diagnostic> out;
  for (const block& b : blocks_) {
    if (b.afterLimit) break;
    for (const check::Diagnostic& d : b.diagnostics) {
      // The table's own diagnostics are published on the table.
      if (d.File != check::In::Source) continue;
      const std::size_t at = std::min(b.begin + d.Offset, text.size());
      Diagnostic out1{d.Severity == check::Diagnostic::Level::Error,
                      at,
                      TokenEnd(text, at),
                      d.Message,
                      d.Name ? check::NameOf(*d.Name) : std::string_view(),
                      d.Notes,
                      d.Fixes};
      for (check::Note& n : out1.Notes) {
        if (n.File == check::In::Source) n.Offset += b.begin;
      }
      for (check::Fix& f : out1.Fixes) {
        if (f.File == check::In::Source) f.Offset += b.begin;
      }
      out.push_back(std::move(out1));
    }
  }
  return out;
}

std::vector<Batch> Checker::Batches() const {
  std::vector<Batch> out;
  for (const block& b : blocks_) {
    if (b.afterLimit) break;
    for (Batch batch : b.batches) {
      batch.First += b.begin;
      batch.Close += b.begin;
      out.push_back(batch);
    }
  }
  return out;
}

std::vector<std::string> Checker::Symbols(std::string_view text) const {
  std::vector<std::string> out;
  for (const block& b : blocks_) {
    if (!b.symbols) b.symbols = scanWords(text.substr(b.begin, b.end - b.begin));
    out.insert(out.end(), b.symbols->begin(), b.symbols->end());
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

namespace {

// The rows of one range, and the block that closes a batch with an entry in it.
class rangeRows : public check::RowSink {
 public:
  rangeRows(std::string_view piece, std::size_t from, std::size_t to, std::size_t base,
            std::size_t bytes)
      : piece_(piece), from_(from), to_(to), base_(base), bytes_(bytes) {}
  void Take(const check::Row& row) override {
    // A block's lines follow it, each at the entry that made it: their
    // bytes are the block's.
    if (row.What == check::Row::Kind::MenuLine) {
      if (!collecting_) return;
      RowInfo& block = out.back();
      block.Bytes.append(row.Bytes);
      if (block.Lines.size() < RowInfo::kShownLines) {
        block.Lines.push_back({bytes_ + row.ByteOffset, row.Bytes.size(), std::string(row.Text)});
      } else {
        ++block.MoreLines;
      }
      return;
    }
    collecting_ = false;
    const bool inside = row.SourceOffset >= from_ && row.SourceOffset < to_;
    const bool closesEntry = row.What == check::Row::Kind::MenuBlock && entryOpen_;
    if (row.What == check::Row::Kind::MenuEntry && inside) entryOpen_ = true;
    if (row.What == check::Row::Kind::MenuBlock) entryOpen_ = false;
    if (!inside && !closesEntry) return;
    RowInfo info;
    info.What = row.What;
    info.SourceOffset = base_ + row.SourceOffset;
    info.ByteOffset = bytes_ + row.ByteOffset;
    info.Bytes.assign(row.Bytes);
    info.Text.assign(row.Text);
    const char* name = row.Translated ? row.Translated->Name.data() : nullptr;
    if (name != nullptr && name >= piece_.data() && name <= piece_.data() + piece_.size()) {
      info.FlagAt = base_ + static_cast<std::size_t>(name - piece_.data());
      info.FlagSize = row.Translated->Name.size();
      info.FlagValue.assign(row.Translated->Value);
    }
    out.push_back(std::move(info));
    collecting_ = row.What == check::Row::Kind::MenuBlock;
  }
  std::vector<RowInfo> out;

 private:
  std::string_view piece_;
  std::size_t from_, to_, base_, bytes_;
  bool entryOpen_ = false;
  bool collecting_ = false;  // the last row kept is a block, whose lines come next
};

}  // namespace

std::vector<RowInfo> Checker::RowsIn(std::string_view text, std::size_t from,
                                     std::size_t to) const {
  for (const block& b : blocks_) {
    if (from >= b.end && b.end != text.size()) continue;
    const std::size_t begin = b.end <= kPlacedBytes ? 0 : b.begin;
    const std::string_view piece = text.substr(begin, b.end - begin);
    rangeRows rows(piece, from - std::min(from, begin), to - std::min(to, begin), begin, 0);
    (void)read(text, begin, b.end, 0, &rows);
    for (RowInfo& r : rows.out) r.Placed = begin == 0;
    return std::move(rows.out);
  }
  return {};
}

}  // namespace lsp
