// A flag processor loaded once from a table given as text, for the fuzz
// targets that run the flag stage.
//
//   const assembler::pre::processor& p = fuzz::LoadedProcessor(kTable);
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "asm/pre/processor.h"
#include "fuzz/fuzz.h"

namespace fuzz {

// The processor of `table`, written to a temporary file and loaded from it.
inline assembler::pre::processor LoadProcessor(std::string_view table) {
  std::string path = "/tmp/fuzz-table-XXXXXX";
  const int fd = mkstemp(path.data());
  FUZZ_CHECK(fd >= 0, "cannot make the table file");
  FUZZ_CHECK(write(fd, table.data(), table.size()) == static_cast<ssize_t>(table.size()),
             "cannot write the table file");
  close(fd);
  support::Result<assembler::pre::processor> made = assembler::pre::processor::newProcessor(path);
  unlink(path.c_str());
  FUZZ_CHECK(made.ok(), made.error().Message());
  return std::move(*made);
}

}  // namespace fuzz
