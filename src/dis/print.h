// asm-dis's output for one bytecode file: the source on one stream and its
// notes and errors on the other, or one JSON document, so that the tool and
// the playground print the same bytes.
//
//   support::StringWriter source, messages;
//   int status = dis::Print("menu.bin", bytes, {.Raw = false}, false, source, messages);
#pragma once

#include <string_view>

#include "dis/disassemble.h"
#include "support/writer.h"

namespace dis {

// Decodes `bytes`, shown as the file `name`: the source (or, with `json`,
// the document) to `out`, notes and errors to `err`. Returns 0, or 1 when
// the bytes could not be decoded whole or `out` failed.
int Print(std::string_view name, std::string_view bytes, const Settings& settings, bool json,
          support::Writer& out, support::Writer& err);

}  // namespace dis
