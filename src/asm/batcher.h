// The menu batcher: collects a run of menu entry lines and writes their
// block, in one write, when the run ends. Parse hands it every line whose
// mnemonic is not an opcode, and closes the run before each real instruction
// and at the end of the source.
//
//   assembler::Batcher batcher(&log);  // or no log: no progress lines
//   if (auto added = batcher.MenuAdd(out, "DOWN", arg); !added) return added;
//   support::Result<std::size_t> n = batcher.MenuExit(out);  // the whole block
#pragma once

#include <cstddef>
#include <string_view>

#include "asm/ast.h"
#include "asm/menu/menu.h"
#include "asm/shape.h"
#include "support/progress.h"
#include "support/result.h"
#include "support/writer.h"

namespace assembler {

// The fields a menu line's entry is made of, by the first form that fits:
// Sym, Selector and Desc (target, choice, display); Size, Selector and Sym
// when present (choice, display, target); Sym and Selector (choice,
// display). None when no form fits. Any other present field is not read.
FieldSet EntryFieldsOf(const Arg& arg);

class Batcher {
 public:
  // The progress line of each entry goes to `log` when one is given.
  explicit Batcher(support::ProgressLog* log = nullptr) : log_(log) {}

  // Adds the entry of one menu line to the open batch, opening one if needed.
  // Writes nothing to `w` and counts 0 on success. Fails for a mnemonic that
  // is no menu entry, for a line without a choice and a display text, and
  // for any entry that MenuProcessor::Add refuses.
  support::Result<std::size_t> MenuAdd(support::Writer& w, std::string_view code, const Arg& arg);
  // Writes the block of the open batch in one write and closes the batch;
  // with no batch open, writes nothing and counts 0. Inline: Parse calls it
  // before every real instruction, and most find no batch open.
  support::Result<std::size_t> MenuExit(support::Writer& w) {
    if (!inMenu_) return std::size_t{0};
    return flush(w);
  }
  // The close after the last line; the same as MenuExit.
  support::Result<std::size_t> Exit(support::Writer& w) { return MenuExit(w); }

 private:
  support::Result<std::size_t> flush(support::Writer& w);

  support::ProgressLog* log_;
  menu::MenuProcessor menuProcessor_;
  bool inMenu_ = false;
};

}  // namespace assembler
