// Mapping rewritten lines back to their source lines, word by word.
#include "check/rewritten.h"

#include <algorithm>
#include <vector>

namespace check {
namespace {

// The words of a rewritten line: single blanks between them.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
}

// The source words a rewritten line was made of, in its order: the k-th
// word of the line comes from the k-th word of the source line.
std::vector<std::string_view> sourceWords(const assembler::pre::instruction& line) {
  std::vector<std::string_view> out{line.OpCode};
  if (!line.OpArg) return out;
  for (const std::optional<std::string_view>& word :
       {line.OpArg->One, line.OpArg->Two, line.OpArg->Three}) {
    if (word) out.push_back(*word);
  }
  return out;
}

}  // namespace

// Where byte `at` of a rewritten line came from: the same place in the
// source word it was made of, or just past that word for a blank or a
// longer value.
std::size_t sourceOffset(std::string_view text, std::string_view line,
                         const assembler::pre::instruction& source, std::size_t at) {
  auto offset = [&](std::string_view word) {
    return static_cast<std::size_t>(word.data() - text.data());
  };
  const std::vector<std::string_view> words = wordsOf(line);
  const std::vector<std::string_view> from = sourceWords(source);
  std::size_t start = 0;
  for (std::size_t k = 0; k < words.size() && k < from.size(); ++k) {
    const std::size_t end = start + words[k].size();
    const std::size_t origin = offset(from[k]);
    if (at < end) return origin + std::min(at - start, from[k].size() - 1);
    if (at == end || k + 1 == words.size() || k + 1 == from.size()) {
      return origin + from[k].size();
    }
    start = end + 1;
  }
  return offset(source.OpCode);
}

// The flag word of a CATCH or CROAK line, when the table changed it.
std::optional<Translation> translationOf(std::string_view line,
                                         const assembler::pre::instruction& source) {
  if (!source.OpArg) return std::nullopt;
  std::size_t k = 0;
  std::optional<std::string_view> name;
  if (source.OpCode == "CATCH") {
    k = 2;
    name = source.OpArg->Two;
  } else if (source.OpCode == "CROAK") {
    k = 1;
    name = source.OpArg->One;
  }
  if (!name) return std::nullopt;
  const std::vector<std::string_view> words = wordsOf(line);
  if (k >= words.size() || words[k] == *name) return std::nullopt;
  return Translation{*name, words[k]};
}

std::optional<std::string_view> leftOut(std::string_view line,
                                        const assembler::pre::instruction& source) {
  const std::vector<std::string_view> words = sourceWords(source);
  if (words.size() <= wordsOf(line).size()) return std::nullopt;
  return words.back();
}

}  // namespace check
