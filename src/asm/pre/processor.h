// The flag preprocessor behind -f: loads a flag translation file and rewrites
// the flag operands of CATCH and CROAK lines into their numbers before the
// source is assembled.
//
//   support::Result<assembler::pre::processor> p =
//       assembler::pre::processor::newProcessor("flags.csv");
//   if (!p) return p.error();
//   support::Result<std::string> text = p->run(source, &log);  // "CATCH locked 9 1\n..."
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "asm/flag/flag.h"
#include "asm/pre/syntax.h"
#include "support/progress.h"
#include "support/result.h"

namespace assembler::pre {

class processor {
 public:
  // A processor with the table of the file at `path` loaded, or the error of
  // loading it; `notes` as for FlagParser::Load.
  static support::Result<processor> newProcessor(std::string_view path,
                                                 assembler::LoadNotes* notes = nullptr);
  // The same with the table's records in `text`, read as the file `path`.
  static support::Result<processor> fromText(std::string_view path, std::string_view text,
                                             assembler::LoadNotes* notes = nullptr);

  // The source with the flag operand of every CATCH line (its second) and
  // CROAK line (its first) replaced by the number the table gives it, one
  // instruction per line with single blanks between words; comments, empty
  // lines and CROAK's third operand are gone. A syntax error anywhere in the
  // source wins over an error of a line's rewriting. With a `log`, each
  // translation writes the progress line "translated flag NAME to VALUE",
  // once the whole source has been read, and none when it has a syntax
  // error.
  support::Result<std::string> run(std::string_view source,
                                   support::ProgressLog* log = nullptr) const;
  // The same, the rewritten text made in the buffer of `source` where it
  // fits there, as it nearly always does: the stage then needs no memory
  // for a second text. Positions in errors are those of the source as given.
  support::Result<std::string> runInPlace(std::string source,
                                          support::ProgressLog* log = nullptr) const;

 private:
  class rewriter;

  explicit processor(assembler::FlagParser flags) : flags_(std::move(flags)) {}

  assembler::FlagParser flags_;
};

// Whether a flag operand written `name` is looked up in the table: one word
// that the preprocessor's scanner reads whole, and not an integer, which
// goes through as it stands.
bool TranslatesName(std::string_view name);

// The number the assembler reads where a translation put the value text
// `value`: digits without a sign (base 8 after a leading 0), at most
// 4294967295; nothing for a text it refuses there.
std::optional<std::uint32_t> TranslatedNumber(std::string_view value);

}  // namespace assembler::pre
