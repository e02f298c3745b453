// Going on after an error needs the text cut into lines that the parser can
// read one at a time. The tokeniser cuts it: a line ends with its run of
// line feeds and carriage returns, as the grammar's line end does, and a
// byte that no rule takes spoils the rest of its line only. Lines are then
// read in windows of many at a time, since every parse sets up a tokeniser;
// a window that fails is halved until the bad line stands alone, and after a
// failure windows start small again, so a source full of errors costs about
// one parse per line and a clean one a handful of parses.
#include "check/reader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "asm/parser.h"
#include "asm/pre/syntax.h"
#include "check/chunks.h"
#include "check/rewritten.h"
#include "lex/errors.h"
#include "support/text.h"

namespace check {
namespace {

using assembler::Instruction;

constexpr std::size_t kFirstWindow = 1 << 16;
constexpr std::size_t kMaxWindow = 1 << 16;
constexpr std::size_t kWindowAfterError = 1;

class collector : public assembler::InstructionSink {
 public:
  support::Status Take(const Instruction& instruction) override {
    lines.push_back(instruction);
    return support::Status::Ok();
  }
  std::vector<Instruction> lines;
};

// The digits of a line's numbers, found where the grammar puts them: Size
// after blanks behind the mnemonic or Sym (a Sym swallows the digits that
// touch it), Flag after blanks behind Size.
struct numberTexts {
  std::string_view size, flag;
};

numberTexts numbersOf(const Instruction& line, std::string_view text) {
  const char* const end = text.data() + text.size();
  const std::string_view before = line.OpArg.Sym ? *line.OpArg.Sym : line.OpCode;
  const char* p = before.data() + before.size();
  auto digits = [&] {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const char* from = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    return std::string_view(from, static_cast<std::size_t>(p - from));
  };
  numberTexts out;
  if (line.OpArg.Size) out.size = digits();
  if (line.OpArg.Flag) out.flag = digits();
  return out;
}

struct failure {
  std::size_t offset = 0;
  support::Error error{""};
};

struct ready {
  Instruction line;
  Operands where;
};

// What one window holds once it has been read: its lines, and with -f the
// text that the assembler read, which the lines' texts point into.
struct window {
  std::string rewritten;
  std::vector<ready> lines;
};

class reader {
 public:
  reader(std::string_view text, const assembler::pre::processor* table, Lister& lister,
         std::size_t before)
      : text_(text), table_(table), lister_(lister), chunks_(chunksOf(text)), count_(before) {}

  std::size_t Count() const { return count_; }

  void run() {
    std::size_t width = kFirstWindow;
    for (std::size_t i = 0; i < chunks_.size() && !stopped_;) {
      if (chunks_[i].bad) {
        badChunk(chunks_[i]);
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < chunks_.size() && j - i < width && !chunks_[j].bad) ++j;
      const bool clean = process(i, j);
      width = clean ? std::min(width * 2, kMaxWindow) : kWindowAfterError;
      i = j;
    }
  }

 private:
  std::size_t offset(std::string_view piece) const {
    return static_cast<std::size_t>(piece.data() - text_.data());
  }

  // Reads chunks [i, j) and lists them; false when one of them was bad.
  bool process(std::size_t i, std::size_t j) {
    if (stopped_) return false;
    window w;
    failure why;
    const bool single = j - i == 1;
    if (table_ == nullptr ? attempt(i, j, w, single ? &why : nullptr)
                          : attemptTranslated(i, j, w, single ? &why : nullptr)) {
      emit(i, w);
      return true;
    }
    if (single) {
      lister_.Error(why.offset, why.error);
      return false;
    }
    const std::size_t mid = i + (j - i) / 2;
    process(i, mid);
    process(mid, j);
    return false;
  }

  // The message asm gives for the first byte no rule takes, with its sample
  // of the rest of the text.
  void badChunk(const chunk& c) {
    lex::Token token;
    token.Kind = lex::NO_MATCH;
    token.Text = text_.substr(c.badAt);
    lister_.Error(c.badAt, lex::InvalidInput(token));
  }

  // An error of the assembler's parse of a text whose offset `x` came from
  // the source at map(x); a number that does not convert is placed at its
  // digits.
  template <typename Map>
  static failure asmFailure(const support::Error& error, Map&& map) {
    const support::ErrorFields& f = error.Fields();
    return {map(f.Positioned ? f.Offset : 0), error};
  }

  bool attempt(std::size_t i, std::size_t j, window& w, failure* why) {
    const std::size_t begin = chunks_[i].begin;
    const std::string_view piece = text_.substr(begin, chunks_[j - 1].end - begin);
    collector parsed;
    support::Status status = assembler::parseSourceInto("", piece, parsed);
    if (!status.ok()) {
      if (why != nullptr) {
        *why = asmFailure(status.error(), [&](std::size_t x) { return begin + x; });
      }
      return false;
    }
    w.lines.reserve(parsed.lines.size());
    for (const Instruction& line : parsed.lines) {
      Operands where;
      fill(
          line, text_, [&](std::string_view v) { return offset(v); }, where);
      w.lines.push_back({line, where});
    }
    return true;
  }

  // The positions of a line's fields, `at` giving the source offset of a
  // text of the line, which is a part of `text`.
  template <typename At>
  static void fill(const Instruction& line, std::string_view text, At&& at, Operands& where) {
    const assembler::Arg& arg = line.OpArg;
    where.Mnemonic = at(line.OpCode);
    if (arg.Sym) where.Sym = at(*arg.Sym);
    if (arg.Selector) where.Selector = at(*arg.Selector);
    if (arg.Desc) where.Desc = at(*arg.Desc);
    const numberTexts numbers = numbersOf(line, text);
    if (arg.Size) {
      where.SizeText = numbers.size;
      where.Size = at(numbers.size);
    }
    if (arg.Flag) {
      where.FlagText = numbers.flag;
      where.Flag = at(numbers.flag);
    }
  }

  bool attemptTranslated(std::size_t i, std::size_t j, window& w, failure* why) {
    const std::size_t begin = chunks_[i].begin;
    const std::string_view piece = text_.substr(begin, chunks_[j - 1].end - begin);
    support::Result<assembler::pre::asmAsm> pre = assembler::pre::parsePreprocessorSource(piece);
    if (!pre) {
      if (why != nullptr) *why = sourceFailure(begin, pre.error());
      return false;
    }
    support::Result<std::string> rewritten = table_->run(piece);
    if (!rewritten) {
      if (why != nullptr) *why = sourceFailure(begin, rewritten.error());
      return false;
    }
    w.rewritten = std::move(*rewritten);
    const std::string_view text = w.rewritten;
    const std::vector<assembler::pre::instruction>& source = pre->Instructions;
    // One rewritten line per source instruction, each ending in a line feed.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) starts.push_back(at);
    if (starts.size() != source.size()) {
      if (why != nullptr) {
        *why = {begin, support::Error("the flag preprocessor's lines do not match the source")};
      }
      return false;
    }
    auto lineOf = [&](std::size_t x) {
      return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), x) -
                                      starts.begin()) -
             1;
    };
    auto lineText = [&](std::size_t k) {
      return text.substr(starts[k], text.find('\n', starts[k]) - starts[k]);
    };
    auto map = [&](std::size_t x) {
      if (starts.empty()) return begin;
      const std::size_t k = lineOf(x);
      return sourceOffset(text_, lineText(k), source[k], x - starts[k]);
    };
    collector parsed;
    support::Status status = assembler::parseSourceInto("", text, parsed);
    if (!status.ok()) {
      if (why != nullptr) *why = asmFailure(status.error(), map);
      return false;
    }
    for (std::size_t k = 0; k < parsed.lines.size() && k < source.size(); ++k) {
      const Instruction& line = parsed.lines[k];
      Operands where;
      fill(
          line, text,
          [&](std::string_view v) { return map(static_cast<std::size_t>(v.data() - text.data())); },
          where);
      where.Mnemonic = offset(source[k].OpCode);
      where.Translated = translationOf(lineText(k), source[k]);
      if (std::optional<std::string_view> word = leftOut(lineText(k), source[k])) {
        where.LeftOut = *word;
        where.LeftOutAt = offset(*word);
      }
      w.lines.push_back({line, where});
    }
    return true;
  }

  // An error of the flag preprocessor on the piece of the source that
  // starts at `begin`; a failed lookup is placed at the flag word.
  static failure sourceFailure(std::size_t begin, const support::Error& error) {
    const support::ErrorFields& f = error.Fields();
    return {begin + (f.Positioned ? f.Offset : 0), error};
  }

  void emit(std::size_t first, const window& w) {
    for (std::size_t k = 0; k < w.lines.size(); ++k) {
      lister_.Take(w.lines[k].line, w.lines[k].where);
      if (++count_ == lex::MAX_INSTRUCTIONS) {
        tooMany(chunks_[first + k].end);
        return;
      }
    }
  }

  // asm stops at its millionth instruction, at the next token that counts.
  void tooMany(std::size_t at) {
    while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t')) ++at;
    if (at < text_.size() && text_[at] == '#') at = std::min(text_.find('\n', at), text_.size());
    support::ErrorFields f;
    f.Text = "Instruction*";
    f.Value = lex::MAX_INSTRUCTIONS;
    lister_.Error(at, support::Error(support::ErrorKind::TooManyIterations, std::move(f)));
    stopped_ = true;
  }

  std::string_view text_;
  const assembler::pre::processor* table_;
  Lister& lister_;
  std::vector<chunk> chunks_;
  std::size_t count_;
  bool stopped_ = false;
};

}  // namespace

std::size_t ReadSource(std::string_view text, const assembler::pre::processor* table,
                       Lister& lister, std::size_t before) {
  reader r(text, table, lister, before);
  r.run();
  return r.Count() - before;
}

}  // namespace check
