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
};
texts textsAt(std::string_view bytes, std::size_t at) {
  const auto byte = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const std::size_t n = byte(at + 2);
  return {byte(at + 1), bytes.substr(at + 3, n), bytes.substr(at + 4 + n, byte(at + 3 + n))};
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

bool BlockFinder::plainAt(std::size_t offset) { return plain(lineAt(offset)); }

bool BlockFinder::displaysPlain() {
  for (std::size_t offset : display_) {
    if (!plainAt(offset)) return false;
  }
  display_.clear();
  return true;
}

bool BlockFinder::allPlain(const std::vector<std::size_t>& offsets) const {
  for (std::size_t offset : offsets) {
    if (!lineAt(offset).Plain) return false;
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
      match_.push_back(line.Offset);
      return true;
    }
    if (!resolveRun(isDisplayLine(line))) return false;
  }
  if (isDisplayLine(line)) {
    display_.push_back(line.Offset);
    return true;
  }
  if (line.Opcode == vm::HALT && line.MenuLine && !display_.empty()) {
    halt_ = line.Offset;
    return true;
  }
  // Display lines that no HALT follows are plain ones.
  (void)displaysPlain();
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
  (void)displaysPlain();
}

std::optional<MenuBlock> BlockFinder::blockAt(std::size_t start) const {
  const std::size_t k = display_.size() - start;
  MenuBlock block;
  block.Offset = display_[start];
  block.Halt = *halt_;
  block.Entries.reserve(k);
  assembler::menu::MenuProcessor menu;
  for (std::size_t j = 0; j < k; ++j) {
    const Reading display = lineAt(display_[start + j]);
    const Reading& match = lineAt(match_[j]);
    const batchRow* row =
        display.Second == match.Second ? entryRow(display.Opcode, match.First) : nullptr;
    if (row == nullptr) return std::nullopt;
    block.Entries.push_back(entryOf(*row, display, match));
    const std::string_view target = row->takesTarget ? match.First : "";
    if (!menu.Add(row->mnemonic, display.Second, display.First, target)) return std::nullopt;
    block.End = match.End;
  }
  // The batcher's own block for these entries, byte for byte.
  if (menu.ToLines() != bytes_.substr(block.Offset, block.End - block.Offset)) return std::nullopt;
  return block;
}

std::optional<std::size_t> BlockFinder::findBlock(bool nextIsDisplay) {
  const std::size_t m = display_.size();
  const std::size_t c = match_.size();
  if (c == 0) return std::nullopt;
  // Display lines before a block and match lines after it are plain ones:
  // a block starts no later than the first display line that is not, and
  // takes every match line up to the last that is not.
  std::size_t latestStart = 0;
  while (latestStart < m && lineAt(display_[latestStart]).Plain) ++latestStart;
  std::size_t fewestEntries = c;
  while (fewestEntries > 0 && lineAt(match_[fewestEntries - 1]).Plain) --fewestEntries;
  // Checking every start is quadratic in a long run whose choices all
  // agree; past this many comparisons the run is left as plain lines.
  std::size_t budget = 16 * (m + c) + 65536;
  std::optional<std::size_t> fallback;
  for (std::size_t start = m > c ? m - c : 0; start < m && start <= latestStart; ++start) {
    const std::size_t k = m - start;
    if (k < fewestEntries) break;
    if (start == 0 && lastBlockEnd_ == display_[0]) continue;  // would merge with the last block
    bool ok = true;
    for (std::size_t j = 0; j < k && ok; ++j) {
      if (budget-- == 0) return fallback;
      const texts display = textsAt(bytes_, display_[start + j]);
      const texts match = textsAt(bytes_, match_[j]);
      ok = pairs(display.opcode, display.second, match.first, match.second);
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
  const bool allLinesPlain = settings_.Raw && allPlain(display_) && allPlain(match_);
  std::optional<std::size_t> start;
  std::optional<MenuBlock> block;
  if (!allLinesPlain) start = findBlock(nextIsDisplay);
  // A block that ends where the next run begins would be one batch with a
  // block of that run: it stays plain lines where they can write it, so
  // that the next run may be printed as entries, which it may need.
  if (start && nextIsDisplay && display_.size() - *start == match_.size() && allPlain(display_) &&
      allPlain(match_)) {
    start.reset();
  }
  std::size_t before = display_.size();
  if (start) {
    block = blockAt(*start);
    if (block) before = *start;
  }
  for (std::size_t i = 0; i < before; ++i) {
    if (!plainAt(display_[i])) return false;
  }
  std::size_t matchFrom = 0;
  if (block) {
    matchFrom = block->Entries.size();
    out_.Block(*block);
    decoded_ = block->End;
    lines_ += block->Entries.size();
    lastBlockEnd_ = block->End;
  } else if (!plainAt(haltAt)) {
    return false;
  }
  for (std::size_t i = matchFrom; i < match_.size(); ++i) {
    if (!plainAt(match_[i])) return false;
  }
  display_.clear();
  match_.clear();
  halt_.reset();
  return true;
}

}  // namespace dis
