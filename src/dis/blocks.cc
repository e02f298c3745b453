// Runs of display lines, a HALT and match lines, held back until the run
// ends, then handed on as plain lines around at most one menu block.
#include "dis/blocks.h"

#include <string>

#include "asm/menu/menu.h"
#include "dis/names.h"
#include "support/text.h"

namespace dis {
namespace {

using assembler::menu::batchCode;
using assembler::menu::batchRow;

bool isDisplayLine(const Reading& r) { return r.MenuLine && IsDisplayOpcode(r.Opcode); }
bool isMatchLine(const Reading& r) { return r.MenuLine && r.Opcode == vm::INCMP; }

// The entry of the batcher's table that writes a display line of `display`
// and a match line of `target`: one without a target of its own whose fixed
// text it is (UP for "_"), else one that takes the target (DOWN); null for
// none.
const batchRow* entryRow(vm::Opcode display, std::string_view target) {
  const batchRow* withTarget = nullptr;
  for (const batchRow& row : batchCode) {
    if (row.display != display) continue;
    if (!row.takesTarget && row.match == target) return &row;
    if (row.takesTarget && withTarget == nullptr) withTarget = &row;
  }
  return withTarget;
}

// Whether the match line `match` can be the one of the entry whose display
// line is `display`: the same choice, and a target that an entry of the
// display opcode puts there.
bool pairs(vm::Opcode display, std::string_view choice, std::string_view target,
           std::string_view matchChoice) {
  return choice == matchChoice && entryRow(display, target) != nullptr;
}

// The opcode and the two texts of a line that the cutting read as two
// texts, straight from the bytes: the search for a block compares many.
struct texts {
  vm::Opcode opcode;
  std::string_view first, second;
  std::size_t end;
};
texts textsAt(std::string_view bytes, std::size_t at) {
  const auto byte = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const std::size_t n = byte(at + 2);
  const std::size_t m = byte(at + 3 + n);
  return {byte(at + 1), bytes.substr(at + 3, n), bytes.substr(at + 4 + n, m), at + 4 + n + m};
}

// The entry of a display line and its match line that pair, by the fewest
// operands: UP for the target "_", DOWN without a target for an empty one.
Entry entryOf(const batchRow& row, const Reading& display, const Reading& match) {
  Entry e{std::string(row.mnemonic), display, match};
  if (row.takesTarget && !match.First.empty()) e.Text.append(" ").append(match.First);
  e.Text.append(" ").append(display.Second).append(" ").append(display.First);
  return e;
}

}  // namespace

const Reading& BlockFinder::lineAt(std::size_t offset) const {
  const std::size_t n = ReadAt(bytes_, offset, found_);
  for (std::size_t i = 0; i < n; ++i) {
    if (found_[i].MenuLine) return found_[i];
  }
  return found_[0];
}

bool BlockFinder::plain(const Reading& line) {
  if (!line.Plain) {
    Failure f;
    f.Why = Stop::EntryOnly;
    f.Offset = line.Offset;
    f.Line = line;
    failed_ = f;
    return false;
  }
  std::string text;
  if (settings_.Flags != nullptr) {
    AppendNamed(text, line, *settings_.Flags);
  } else {
    AppendPlain(text, line);
  }
  out_.Line(line, text);
  decoded_ = line.End;
  ++lines_;
  return true;
}

std::optional<std::size_t> BlockFinder::plainFrom(std::size_t offset, std::size_t count) {
  for (; count > 0; --count) {
    const Reading& line = lineAt(offset);
    offset = line.End;
    if (!plain(line)) return std::nullopt;
  }
  return offset;
}

bool BlockFinder::allPlain(std::size_t offset, std::size_t count) const {
  for (; count > 0; --count) {
    const Reading& line = lineAt(offset);
    if (!line.Plain) return false;
    offset = line.End;
  }
  return true;
}

bool BlockFinder::Take(const Reading& line) {
  if (failed_) return false;
  if (takeInRun(line)) return true;
  if (failed_) return false;
  return plain(line);
}

bool BlockFinder::takeInRun(const Reading& line) {
  if (halt_) {
    if (isMatchLine(line)) {
      ++matches_;
      return true;
    }
    if (!resolveRun(isDisplayLine(line))) return false;
  }
  if (isDisplayLine(line)) {
    if (displays_++ == 0) displayAt_ = line.Offset;
    return true;
  }
  if (line.Opcode == vm::HALT && line.MenuLine && displays_ > 0) {
    halt_ = line.Offset;
    return true;
  }
  // Display lines that no HALT follows are plain ones.
  if (plainFrom(displayAt_, displays_)) displays_ = 0;
  return false;
}

bool BlockFinder::Note(const Ambiguity& note) {
  if (failed_) return false;
  if (!settings_.Strict) {
    out_.Note(note);
    return true;
  }
  Finish();
  if (failed_) return false;
  Failure f;
  f.Why = Stop::Ambiguous;
  f.Offset = note.Offset;
  f.Note = note;
  failed_ = f;
  return false;
}

void BlockFinder::Finish() {
  if (failed_) return;
  if (halt_) {
    resolveRun(false);
    return;
  }
  if (plainFrom(displayAt_, displays_)) displays_ = 0;
}

std::optional<MenuBlock> BlockFinder::blockAt(std::size_t at, std::size_t count) const {
  MenuBlock block;
  block.Offset = at;
  block.Halt = *halt_;
  block.Entries = count;
  // Each entry is the batcher's own for its two lines, byte for byte: its
  // block of one entry is the display line, the HALT and the match line.
  assembler::menu::MenuProcessor menu;
  std::size_t match = matchAt();
  for (std::size_t j = 0; j < count; ++j) {
    const Reading display = lineAt(at);
    const Reading& m = lineAt(match);
    const batchRow* row = display.Second == m.Second ? entryRow(display.Opcode, m.First) : nullptr;
    if (row == nullptr) return std::nullopt;
    const std::string_view target = row->takesTarget ? m.First : "";
    menu.Clear();
    if (!menu.Add(row->mnemonic, display.Second, display.First, target)) return std::nullopt;
    const std::string lines = menu.ToLines();
    const std::size_t shown = display.End - at;
    const std::string_view one(lines);
    if (one.substr(0, shown) != bytes_.substr(at, shown) ||
        one.substr(shown, 2) != bytes_.substr(*halt_, 2) ||
        one.substr(shown + 2) != bytes_.substr(match, m.End - match)) {
      return std::nullopt;
    }
    at = display.End;
    match = m.End;
  }
  block.End = match;
  return block;
}

void BlockFinder::handOn(const MenuBlock& block) {
  out_.Block(block);
  std::size_t at = block.Offset;
  std::size_t match = matchAt();
  for (std::size_t j = 0; j < block.Entries; ++j) {
    const Reading display = lineAt(at);
    const Reading& m = lineAt(match);
    out_.BlockEntry(block, j, entryOf(*entryRow(display.Opcode, m.First), display, m));
    at = display.End;
    match = m.End;
  }
  out_.BlockEnd(block);
  decoded_ = block.End;
  lines_ += block.Entries;
  lastBlockEnd_ = block.End;
}

std::optional<std::size_t> BlockFinder::findBlock(bool nextIsDisplay) {
  const std::size_t m = displays_;
  const std::size_t c = matches_;
  if (c == 0) return std::nullopt;
  // Display lines before a block and match lines after it are plain ones:
  // a block starts no later than the first display line that is not, and
  // takes every match line up to the last that is not.
  std::size_t latestStart = 0;
  for (std::size_t at = displayAt_; latestStart < m; ++latestStart) {
    const Reading& line = lineAt(at);
    if (!line.Plain) break;
    at = line.End;
  }
  std::size_t fewestEntries = 0;
  for (std::size_t j = 0, at = matchAt(); j < c; ++j) {
    const Reading& line = lineAt(at);
    if (!line.Plain) fewestEntries = j + 1;
    at = line.End;
  }
  // Checking every start is quadratic in a long run whose choices all
  // agree; past this many comparisons the run is left as plain lines.
  std::size_t budget = 16 * (m + c) + 65536;
  std::optional<std::size_t> fallback;
  std::size_t start = m > c ? m - c : 0;
  std::size_t startAt = displayAt_;
  for (std::size_t i = 0; i < start; ++i) startAt = textsAt(bytes_, startAt).end;
  for (; start < m && start <= latestStart; ++start, startAt = textsAt(bytes_, startAt).end) {
    const std::size_t k = m - start;
    if (k < fewestEntries) break;
    if (start == 0 && lastBlockEnd_ == displayAt_) continue;  // would merge with the last block
    bool ok = true;
    std::size_t at = startAt;
    std::size_t matchOffset = matchAt();
    for (std::size_t j = 0; j < k && ok; ++j) {
      if (budget-- == 0) return fallback;
      const texts display = textsAt(bytes_, at);
      const texts match = textsAt(bytes_, matchOffset);
      ok = pairs(display.opcode, display.second, match.first, match.second);
      at = display.end;
      matchOffset = match.end;
    }
    if (!ok) continue;
    // A block that takes the last match line would touch a block of the
    // next run; one that leaves a plain line between is better.
    if (k == c && nextIsDisplay) {
      if (!fallback) fallback = start;
      continue;
    }
    return start;
  }
  return fallback;
}

bool BlockFinder::resolveRun(bool nextIsDisplay) {
  const std::size_t haltAt = *halt_;
  const auto linesPlain = [this] {
    return allPlain(displayAt_, displays_) && allPlain(matchAt(), matches_);
  };
  std::optional<std::size_t> start;
  if (!(settings_.Raw && linesPlain())) start = findBlock(nextIsDisplay);
  // A block that ends where the next run begins would be one batch with a
  // block of that run: it stays plain lines where they can write it, so
  // that the next run may be printed as entries, which it may need.
  if (start && nextIsDisplay && displays_ - *start == matches_ && linesPlain()) start.reset();
  std::optional<MenuBlock> block;
  std::size_t before = displays_;
  std::size_t blockAtOffset = displayAt_;
  if (start) {
    for (std::size_t i = 0; i < *start; ++i) blockAtOffset = textsAt(bytes_, blockAtOffset).end;
    block = blockAt(blockAtOffset, displays_ - *start);
    if (block) before = *start;
  }
  if (!plainFrom(displayAt_, before)) return false;
  std::size_t matchFrom = 0;
  if (block) {
    matchFrom = block->Entries;
    handOn(*block);
  } else if (!plain(lineAt(haltAt))) {
    return false;
  }
  std::size_t at = matchAt();
  for (std::size_t i = 0; i < matchFrom; ++i) at = textsAt(bytes_, at).end;
  if (!plainFrom(at, matches_ - matchFrom)) return false;
  displays_ = 0;
  matches_ = 0;
  halt_.reset();
  return true;
}

}  // namespace dis
