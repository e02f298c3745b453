// Replacing a file's bytes so that a reader sees either the old file or the
// new one whole, never a part: the new bytes go to a temporary file beside
// it, which then takes its name.
//
//   support::Status done = asmfmt::Rewrite("menu.asm", formatted);
#pragma once

#include <string_view>

#include "support/result.h"

namespace asmfmt {

// Writes `bytes` over the file at `path` through a temporary file in its
// directory and a rename, keeping the file's permission bits; through a
// symbolic link, the file it points to is the one replaced. On an error
// the file is as it was and the temporary file is gone.
support::Status Rewrite(std::string_view path, std::string_view bytes);

}  // namespace asmfmt
