// Reading a whole file into memory, byte for byte. The size the system
// reports is only a hint: pipes and /dev/stdin have none, and a file may
// change while it is read, so reading goes on to the end of the file.
//
//   support::Result<std::string> text = support::ReadFile("menu.asm");
//   if (!text) return text.error();  // "open menu.asm: no such file or directory"
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace support {

// The bytes of the file at `path`. Failures read "open PATH: cause" or
// "read PATH: cause" ("read DIR: is a directory").
Result<std::string> ReadFile(std::string_view path);
// The same from a descriptor already open for reading at its start, which
// stays open; `path` names it in errors.
Result<std::string> ReadOpenFile(int fd, std::string_view path);

}  // namespace support
