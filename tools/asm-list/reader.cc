// Going on after an error needs the text cut into lines that the parser can
// read one at a time. The tokeniser cuts it: a line ends with its run of
// line feeds and carriage returns, as the grammar's line end does, and a
// byte that no rule takes spoils the rest of its line only. Lines are then
// read in windows of many at a time, since every parse sets up a tokeniser;
// a window that fails is halved until the bad line stands alone, and after a
// failure windows start small again, so a source full of errors costs about
// one parse per line and a clean one a handful of parses.
#include "reader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "asm/parser.h"
#include "asm/pre/syntax.h"
#include "asm/tokens.h"
#include "chunks.h"
#include "lex/errors.h"
#include "lex/scanner.h"
#include "rewritten.h"
#include "support/quote.h"
#include "support/text.h"

namespace asmlist {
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

struct positioned {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string_view message;
};

// "NAME:LINE:COLUMN: MESSAGE" taken apart, for a parse run under `name`.
std::optional<positioned> splitPosition(std::string_view error, std::string_view name) {
  if (error.substr(0, name.size()) != name || error.substr(name.size(), 1) != ":") {
    return std::nullopt;
  }
  positioned out;
  const char* at = error.data() + name.size() + 1;
  const char* const end = error.data() + error.size();
  auto number = [&](std::size_t& value) {
    std::from_chars_result r = std::from_chars(at, end, value);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != ':') return false;
    at = r.ptr + 1;
    return true;
  };
  if (!number(out.line) || !number(out.column)) return std::nullopt;
  if (end - at < 1 || *at != ' ') return std::nullopt;
  out.message = std::string_view(at + 1, static_cast<std::size_t>(end - at - 1));
  return out;
}

// The byte offset of LINE:COLUMN in `text`, counted as the tokeniser counts.
std::size_t offsetOf(std::string_view text, std::size_t line, std::size_t column) {
  std::size_t start = 0;
  for (std::size_t l = 1; l < line; ++l) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return start + support::CharsPrefix(text.substr(start), column > 0 ? column - 1 : 0);
}

// The number tokens of a text that tokenises, in order.
std::vector<std::string_view> numbersOf(std::string_view text) {
  std::vector<std::string_view> out;
  assembler::AsmScanner lexer("", text);
  for (lex::Lexeme token = lexer.Scan();
       token.Kind != lex::END_OF_INPUT && token.Kind != lex::NO_MATCH; token = lexer.Scan()) {
    if (token.Kind == assembler::token::Size) out.push_back(token.Text);
  }
  return out;
}

// The numbers among `numbers` that lie in `text`.
std::span<const std::string_view> numbersIn(const std::vector<std::string_view>& numbers,
                                            std::string_view text) {
  auto before = [](std::string_view n, const char* at) { return n.data() < at; };
  auto first = std::lower_bound(numbers.begin(), numbers.end(), text.data(), before);
  auto last = std::lower_bound(first, numbers.end(), text.data() + text.size(), before);
  return {first, last};
}

// A number conversion error names no position: it belongs to the first
// number of the line (Size) or the second (Flag), `numbers` being those of
// `text`.
std::optional<std::size_t> conversionAt(std::string_view text,
                                        std::span<const std::string_view> numbers,
                                        std::string_view message) {
  std::size_t which = 0;
  if (message.substr(0, 10) == "Arg.Flag: ") {
    which = 1;
  } else if (message.substr(0, 10) != "Arg.Size: ") {
    return std::nullopt;
  }
  if (numbers.size() <= which) return std::nullopt;
  return static_cast<std::size_t>(numbers[which].data() - text.data());
}

struct failure {
  std::size_t offset = 0;
  std::string message;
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
  reader(std::string_view text, const assembler::pre::processor* table, Lister& lister)
      : text_(text), table_(table), lister_(lister), chunks_(chunksOf(text, numbers_)) {}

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
      lister_.Error(why.offset, std::move(why.message));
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
    const std::string error = lex::InvalidInput(token).Message();
    std::optional<positioned> p = splitPosition(error, "");
    lister_.Error(c.badAt, std::string(p ? p->message : error));
  }

  // An error of the assembler's parse of `text`, whose offset `x` came from
  // the source at map(x).
  template <typename Map>
  failure asmFailure(std::string_view text, std::span<const std::string_view> numbers,
                     const std::string& error, Map&& map) const {
    if (std::optional<positioned> p = splitPosition(error, "")) {
      return {map(offsetOf(text, p->line, p->column)), std::string(p->message)};
    }
    if (std::optional<std::size_t> at = conversionAt(text, numbers, error)) {
      return {map(*at), error};
    }
    return {map(0), error};
  }

  bool attempt(std::size_t i, std::size_t j, window& w, failure* why) {
    const std::size_t begin = chunks_[i].begin;
    const std::string_view piece = text_.substr(begin, chunks_[j - 1].end - begin);
    collector parsed;
    support::Status status = assembler::parseSourceInto("", piece, parsed);
    if (!status.ok()) {
      if (why != nullptr) {
        *why = asmFailure(piece, numbersIn(numbers_, piece), status.error().Message(),
                          [&](std::size_t x) { return begin + x; });
      }
      return false;
    }
    const std::span<const std::string_view> numbers = numbersIn(numbers_, piece);
    std::size_t next = 0;
    w.lines.reserve(parsed.lines.size());
    for (const Instruction& line : parsed.lines) {
      Operands where;
      fill(
          line, numbers, next, [&](std::string_view v) { return offset(v); }, where);
      w.lines.push_back({line, where});
    }
    return true;
  }

  // The positions of a line's fields, `at` giving the source offset of a
  // text of the line; numbers are taken from `numbers` on from `next`.
  template <typename At>
  static void fill(const Instruction& line, std::span<const std::string_view> numbers,
                   std::size_t& next, At&& at, Operands& where) {
    const assembler::Arg& arg = line.OpArg;
    where.Mnemonic = at(line.OpCode);
    if (arg.Sym) where.Sym = at(*arg.Sym);
    if (arg.Selector) where.Selector = at(*arg.Selector);
    if (arg.Desc) where.Desc = at(*arg.Desc);
    while (next < numbers.size() && numbers[next].data() < line.OpCode.data()) ++next;
    if (arg.Size && next < numbers.size()) {
      where.SizeText = numbers[next];
      where.Size = at(numbers[next++]);
    }
    if (arg.Flag && next < numbers.size()) {
      where.FlagText = numbers[next];
      where.Flag = at(numbers[next++]);
    }
  }

  bool attemptTranslated(std::size_t i, std::size_t j, window& w, failure* why) {
    const std::size_t begin = chunks_[i].begin;
    const std::string_view piece = text_.substr(begin, chunks_[j - 1].end - begin);
    support::Result<assembler::pre::asmAsm> pre = assembler::pre::parsePreprocessorSource(piece);
    if (!pre) {
      if (why != nullptr) *why = sourceFailure(piece, begin, pre.error().Message(), nullptr);
      return false;
    }
    support::Result<std::string> rewritten = table_->run(piece);
    if (!rewritten) {
      if (why != nullptr) *why = sourceFailure(piece, begin, rewritten.error().Message(), &*pre);
      return false;
    }
    w.rewritten = std::move(*rewritten);
    const std::string_view text = w.rewritten;
    const std::vector<assembler::pre::instruction>& source = pre->Instructions;
    // One rewritten line per source instruction, each ending in a line feed.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) starts.push_back(at);
    if (starts.size() != source.size()) {
      if (why != nullptr) *why = {begin, "the flag preprocessor's lines do not match the source"};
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
      if (why != nullptr) *why = asmFailure(text, numbersOf(text), status.error().Message(), map);
      return false;
    }
    const std::vector<std::string_view> numbers = numbersOf(text);
    std::size_t next = 0;
    for (std::size_t k = 0; k < parsed.lines.size() && k < source.size(); ++k) {
      const Instruction& line = parsed.lines[k];
      Operands where;
      fill(
          line, numbers, next,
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

  // An error of the flag preprocessor on `piece`, which starts at `begin`. A
  // failed lookup names no position: it belongs to the flag word that holds
  // the name.
  failure sourceFailure(std::string_view piece, std::size_t begin, const std::string& error,
                        const assembler::pre::asmAsm* parsed) const {
    if (std::optional<positioned> p = splitPosition(error, assembler::pre::PREPROCESSOR_SOURCE)) {
      return {begin + offsetOf(piece, p->line, p->column), std::string(p->message)};
    }
    constexpr std::string_view kLookup = "no flag registered under key: ";
    if (parsed != nullptr && std::string_view(error).substr(0, kLookup.size()) == kLookup) {
      const std::string_view name = std::string_view(error).substr(kLookup.size());
      for (const assembler::pre::instruction& line : parsed->Instructions) {
        if (!line.OpArg) continue;
        const std::optional<std::string_view> flag =
            line.OpCode == "CATCH" ? line.OpArg->Two
                                   : (line.OpCode == "CROAK" ? line.OpArg->One : std::nullopt);
        if (flag && *flag == name) return {offset(*flag), error};
      }
    }
    return {begin, error};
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
    std::string message = "too many iterations of Instruction* (> ";
    support::AppendUint(message, lex::MAX_INSTRUCTIONS);
    message.push_back(')');
    lister_.Error(at, std::move(message));
    stopped_ = true;
  }

  std::string_view text_;
  const assembler::pre::processor* table_;
  Lister& lister_;
  std::vector<std::string_view> numbers_;  // before chunks_, which fills it
  std::vector<chunk> chunks_;
  std::size_t count_ = 0;
  bool stopped_ = false;
};

}  // namespace

void ReadSource(std::string_view text, const assembler::pre::processor* table, Lister& lister) {
  reader(text, table, lister).run();
}

}  // namespace asmlist
