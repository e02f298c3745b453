// The diagnostics of one source, kept up to date edit by edit. The source is
// cut into blocks of a few thousand lines, each read by asm-list's engine on
// its own; a block ends where no menu batch is open, so reading it alone
// gives what reading the whole source gives there, and an edit re-reads
// only the blocks it touches (and the next, when an edit leaves a batch
// open at a block's end). Each block keeps how many instructions it holds,
// so that asm's limit of a million is placed by reading the one block where
// the count runs out with the count before it; the blocks after it say
// nothing, as asm-list reads nothing after the limit.
//
//   lsp::Checker checker;
//   checker.Reset(text, table);                 // table: asm-list's flag table, or null
//   checker.Edit(newText, from, oldTo, newTo);  // bytes [from, oldTo) became [from, newTo)
//   for (const lsp::Diagnostic& d : checker.Diagnostics(newText)) use(d);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/diagnostic.h"
#include "check/lister.h"
#include "check/table.h"

namespace lsp {

struct Diagnostic {
  bool Error = true;
  std::size_t Offset = 0;  // the token it is about: [Offset, End)
  std::size_t End = 0;
  std::string Message;
  std::string_view Code;           // a warning's name
  std::vector<check::Note> Notes;  // offsets in the source or the table
  std::vector<check::Fix> Fixes;   // likewise
};

// A menu batch: its entries from First, closed by the line at Close (or
// the end of the source).
struct Batch {
  std::size_t First = 0, Close = 0, Entries = 0;
};

// A listed row, placed in the whole source and the whole bytecode.
struct RowInfo {
  check::Row::Kind What = check::Row::Kind::Instruction;
  std::size_t SourceOffset = 0;
  std::size_t ByteOffset = 0;
  std::string Bytes;
  std::string Text;
  // The flag name the table translated on this line: where it is, its value.
  std::optional<std::size_t> FlagAt;
  std::size_t FlagSize = 0;
  std::string FlagValue;
  // For a menu block: its first lines as the disassembler reads them back,
  // and how many more there are.
  struct BlockLine {
    std::size_t ByteOffset = 0, Size = 0;
    std::string Text;
  };
  static constexpr std::size_t kShownLines = 40;
  std::vector<BlockLine> Lines;
  std::size_t MoreLines = 0;
  // False when the source was too long to read from its start: ByteOffset
  // is then from the start of the row's block.
  bool Placed = true;
};

class Checker {
 public:
  static constexpr std::size_t kPlacedBytes = std::size_t{1} << 20;

  // `blockLines`: how many lines a block holds at least, bar the last.
  explicit Checker(std::size_t blockLines = 2048) : blockLines_(blockLines) {}

  // Reads `text` from scratch, through `table` when given (it must outlive
  // the checker's use of it, or the next Reset).
  void Reset(std::string_view text, const check::Table* table);
  // The text is now `text`, whose bytes [from, newTo) replaced [from, oldTo).
  void Edit(std::string_view text, std::size_t from, std::size_t oldTo, std::size_t newTo);

  // In source order, as asm-list sorts them.
  std::vector<Diagnostic> Diagnostics(std::string_view text) const;
  std::vector<Batch> Batches() const;
  // The symbol words of `text`, sorted, each once: worked out when asked,
  // for the blocks read since the last time.
  std::vector<std::string> Symbols(std::string_view text) const;
  // The rows listed for the source's bytes [from, to), and for a menu entry
  // among them the block of its batch. Bytes are placed in the bytecode by
  // reading the source from its start up to the end of the block that holds
  // `from`, as long as that stays within kPlacedBytes; past it only the
  // block is read.
  std::vector<RowInfo> RowsIn(std::string_view text, std::size_t from, std::size_t to) const;
  std::size_t BlockCount() const { return blocks_.size(); }

 private:
  struct block {
    std::size_t begin = 0, end = 0;
    std::vector<check::Diagnostic> diagnostics;  // offsets from begin
    std::vector<Batch> batches;                  // offsets from begin
    // The symbol words, once a completion asked for them.
    mutable std::optional<std::vector<std::string>> symbols;
    std::size_t instructions = 0;  // read in the block, up to the limit
    std::size_t before = 0;        // the instructions counted before it when it was read
    bool afterLimit = false;       // past asm's limit: nothing of it is told
    bool clean = true;             // no batch open at its end
  };

  // `before`: the instructions ahead of the block, toward asm's limit.
  block read(std::string_view text, std::size_t begin, std::size_t end, std::size_t before,
             check::RowSink* also = nullptr) const;
  // Re-reads [begin, end), which ends at a block's end or the text's, into
  // blocks that replace blocks_[first, last). `asCut`: one block edited
  // without many lines brought in, read again as it was cut.
  void reread(std::string_view text, std::size_t begin, std::size_t end, std::size_t first,
              std::size_t last, bool asCut = false);
  // Reads again the block where asm's limit now falls, with the count ahead
  // of it, and any block read for a limit that has moved.
  void placeLimit(std::string_view text);

  std::size_t blockLines_;
  const check::Table* table_ = nullptr;
  std::vector<block> blocks_;
};

// Where a cut between blocks may fall after `from`, `lines` line feeds on:
// after a line feed and before a byte that ends no line, so that the
// cut falls between two of the engine's lines. The end of the text if none.
std::size_t NextCut(std::string_view text, std::size_t from, std::size_t lines);

// The end of the token that starts at `offset`, for a diagnostic's range.
std::size_t TokenEnd(std::string_view text, std::size_t offset);

}  // namespace lsp
