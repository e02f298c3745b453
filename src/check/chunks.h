// Cutting a source into chunks that hold at most one instruction each, so
// that a bad line can be read on its own and reading can go on after it. The
// tokeniser cuts: a chunk ends with its run of line feeds and carriage
// returns, as the grammar's line end does, comments being no part of it.
//
//   std::vector<check::chunk> chunks = check::chunksOf(text);
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace check {

struct chunk {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool bad = false;  // holds a byte that no token rule takes, at badAt
  std::size_t badAt = 0;
};

// The chunks of `text`. A byte that no rule takes spoils the rest of its line:
// its chunk runs past the next line end, unless a comment hides it.
std::vector<chunk> chunksOf(std::string_view text);

}  // namespace check
