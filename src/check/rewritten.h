// The flag preprocessor's rewritten lines traced back to the source as
// written: a rewritten line is its source line's words joined by single
// blanks, the flag word replaced by its value and CROAK's third word left
// out, so its k-th word comes from the k-th word of the source line.
//
//   std::size_t at = check::sourceOffset(text, "CATCH locked 9 1", line, 13);
//   // the offset of "blocked" in `text`, for a line CATCH locked blocked 1
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "asm/pre/syntax.h"
#include "check/lister.h"

namespace check {

// Where byte `at` of the rewritten `line` came from in `text`, which `source`
// (the preprocessor's record of the line) points into.
std::size_t sourceOffset(std::string_view text, std::string_view line,
                         const assembler::pre::instruction& source, std::size_t at);

// The flag word of a CATCH or CROAK line, when the table changed it.
std::optional<Translation> translationOf(std::string_view line,
                                         const assembler::pre::instruction& source);

// The source word that the rewritten line left out, if any.
std::optional<std::string_view> leftOut(std::string_view line,
                                        const assembler::pre::instruction& source);

}  // namespace check
