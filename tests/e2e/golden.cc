// Reading, checking and rewriting golden files. A mistake in a golden file
// is an error naming its line, so that a typo fails the case instead of
// quietly testing something else.
#include "golden.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>

#include "dis/reading.h"
#include "support/text.h"
#include "tests/support/hex.h"

namespace golden {
namespace {

// Turns golden text into sections, sections into a checked case, and actual results back into
// text. ReadSections splits at the header lines, Interpret decodes the sections, SetExpected
// replaces expected sections that differ from a run, and Render writes the result out. Writes in a
// stdout block go through parseWrites, which has CheckComment hold a line's comment to its bytes;
// WriteLines tests the comments it makes with the same function. Errors are passed up as values,
// and parseWrites and Interpret add the line or section at fault.
constexpr std::string_view kHeader = "--- ";

// Splits at blanks alone, so a tab stays inside a word. The views point into `header`, which must
// outlive them.
std::vector<std::string_view> words(std::string_view header) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < header.size()) {
    while (i < header.size() && header[i] == ' ') ++i;
    std::size_t start = i;
    while (i < header.size() && header[i] != ' ') ++i;
    if (i > start) out.push_back(header.substr(start, i - start));
  }
  return out;
}

// Returns -1 for a character that is no digit, which callers test before using the value. Decimal
// and octal numbers are read with it too, so number() also compares the result with its base.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one line's escapes into `out`; returns whether the line ends in a
// line feed (a final lone backslash says it does not).
support::Result<bool> unescape(std::string_view line, std::string& out) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      out.push_back(line[i]);
      continue;
    }
    // The backslash was the last character: nothing is added for it, and what was decoded before
    // it stays in `out`.
    if (++i == line.size()) return false;
    switch (line[i]) {
      case '\\':
        out.push_back('\\');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case '0':
        out.push_back('\0');
        break;
      case 'x': {
        // A digit past the end of the line counts as a bad one, so "\x4" at the end is an error
        // and not a read beyond the view. "\x41" gives 4 * 16 + 1 = 65.
        int hi = i + 1 < line.size() ? hexDigit(line[i + 1]) : -1;
        int lo = i + 2 < line.size() ? hexDigit(line[i + 2]) : -1;
        if (hi < 0 || lo < 0) return support::Error("\\x needs two hex digits");
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        return support::Error(support::Concat("unknown escape \\", line.substr(i, 1)));
    }
  }
  return true;
}

// Puts a line feed after a line unless it ends in a lone backslash. Lines `a` and `b` give
// "a\nb\n"; `a\` and `b` give "ab\n". A section without lines gives the empty string.
support::Result<std::string> block(const Section& s) {
  std::string out;
  for (const std::string& line : s.lines) {
    support::Result<bool> feed = unescape(line, out);
    if (!feed) return feed.error();
    if (*feed) out.push_back('\n');
  }
  return out;
}

// One line of a `stdout` block: whether it goes on with the write above,
// its bytes and its comment.
struct HexLine {
  bool continues = false;
  std::string bytes;
  std::string comment;
};

support::Result<HexLine> hexLine(std::string_view line) {
  HexLine out;
  // The first `#` ends the data. Without one, find returns npos and substr takes the whole line.
  const std::size_t hash = line.find('#');
  std::string_view data = line.substr(0, hash);
  if (hash != std::string_view::npos) out.comment = std::string(line.substr(hash + 1));
  std::size_t lead = data.find_first_not_of(" \t");
  // A plus sign counts as a continuation mark just in front of the data; one further on is left
  // for ParseHex to judge.
  if (lead != std::string_view::npos && data[lead] == '+') {
    out.continues = true;
    data.remove_prefix(lead + 1);
  }
  support::Result<std::string> bytes = testsupport::ParseHex(data);
  if (!bytes) return bytes.error();
  out.bytes = std::move(*bytes);
  return out;
}

std::string_view trimmed(std::string_view s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") + 1 - a);
}

// The mnemonic of the opcode that `bytes` begin with, as the disassembler
// reads it; empty when no opcode does.
std::string_view mnemonicAt(std::string_view bytes) {
  // bytes[1] is read after OpcodeAt has accepted the position, so the test must stay in front of
  // the lookup.
  return dis::OpcodeAt(bytes, 0) ? dis::Mnemonic(static_cast<unsigned char>(bytes[1]))
                                 : std::string_view();
}

// An operand of one line as CheckComment reads it: the texts that may name
// it in a comment.
struct Operand {
  std::string_view bytes;
  bool flag = false;  // the last lone byte
};

// Reads what follows an opcode as length byte and text, repeatedly. A single byte left at the end
// is a flag, even when it is 00. For 04 62 61 63 6b 01 the length 4 takes "back", and the 01 left
// over becomes the flag.
support::Result<std::vector<Operand>> operands(std::string_view rest) {
  std::vector<Operand> out;
  while (!rest.empty()) {
    if (rest.size() == 1) {
      out.push_back(Operand{rest, true});
      break;
    }
    const std::size_t n = static_cast<unsigned char>(rest[0]);
    // `rest` is not empty here, so the subtraction cannot wrap. Without this check substr would
    // quietly return a shorter operand.
    if (rest.size() - 1 < n) return support::Error("the bytes end inside an operand");
    out.push_back(Operand{rest.substr(1, n), false});
    rest.remove_prefix(1 + n);
  }
  return out;
}

// How a symbol operand reads in a comment: its text when every byte is a
// printable character other than a blank, `#` and a comma.
std::optional<std::string> symbolText(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  for (char c : bytes) {
    // Bytes from 0x80 up are refused whether char is signed or not: they are negative and fail the
    // first test, or lie above `~` and fail the second. Blanks, `#` and commas would be lost when
    // the comment is split again.
    if (c <= ' ' || c > '~' || c == '#' || c == ',') return std::nullopt;
  }
  return std::string(bytes);
}

// Reads one to four bytes as a big-endian number: 01 00 gives 1 * 256 + 0 = "256". Empty and
// longer operands have no number form.
std::optional<std::string> numberText(const Operand& op) {
  if (op.bytes.empty() || op.bytes.size() > 4) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : op.bytes) v = v * 256 + static_cast<unsigned char>(c);
  return support::UintText(v);
}

// The comment that WriteLines gives a line.
std::string describe(std::string_view bytes) {
  std::string out(mnemonicAt(bytes));
  support::Result<std::vector<Operand>> ops = operands(bytes.substr(2));
  for (const Operand& o : *ops) {
    // A flag is given as its number even if the byte is printable, so 31 becomes "49".
    // CheckComment accepts no other form for it.
    std::optional<std::string> text = o.flag ? numberText(o) : symbolText(o.bytes);
    if (!text) text = numberText(o);
    // An operand with neither form becomes "?", which CheckComment does not match, so WriteLines
    // then gives up the whole comment.
    out.append(" ").append(text ? *text : "?");
  }
  return out;
}

// The lines of one menu block as the disassembler reads them (HALT, and
// display and match lines with their two texts), or nothing when `bytes` is
// not made of such lines exactly.
std::optional<std::vector<std::string_view>> menuLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    dis::Reading found[dis::kMaxReadings];
    const std::size_t n = dis::ReadAt(bytes, at, found);
    // One position may have several readings; the first that is a menu line is taken. If none is,
    // the whole of `bytes` is rejected, not just the rest.
    std::size_t i = 0;
    while (i < n && !found[i].MenuLine) ++i;
    if (i == n) return std::nullopt;
    // End is an offset into `bytes`, not a length, hence the subtraction.
    lines.push_back(bytes.substr(at, found[i].End - at));
    at = found[i].End;
  }
  return lines;
}

// The writes of a `stdout` block and, for each, the indices of its lines.
struct Writes {
  std::vector<std::string> bytes;
  // Runs parallel to `bytes`: entry i lists the input lines that make up write i, which lets
  // SetExpected copy them with their comments.
  std::vector<std::vector<std::size_t>> lines;
};

support::Result<Writes> parseWrites(const std::vector<std::string>& lines) {
  Writes out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto fail = [&](std::string_view why) {
      return support::Error(support::Concat("stdout line ", support::UintText(i + 1), ": ", why));
    };
    support::Result<HexLine> line = hexLine(lines[i]);
    if (!line) return fail(line.error().Message());
    if (line->bytes.empty()) {
      // A line without bytes is accepted if it is blank or has an empty comment, but not with a
      // `+` or with words after the `#`.
      if (line->continues || !trimmed(line->comment).empty()) return fail("a comment needs bytes");
      // The index of a blank line is not recorded, so SetExpected drops the line when it rebuilds
      // the block.
      continue;
    }
    // Continuation lines are checked like the others, so each must start with an opcode of its
    // own; a `+` cannot split an instruction in the middle of an operand.
    support::Status named = CheckComment(line->bytes, line->comment);
    if (!named) return fail(named.error().Message());
    if (line->continues) {
      if (out.bytes.empty()) return fail("\"+\" with no write above");
      // The bytes join the write above and the index joins its list. Three lines of which the
      // second has a `+` give two writes, with line lists {0, 1} and {2}.
      out.bytes.back().append(line->bytes);
      out.lines.back().push_back(i);
    } else {
      out.bytes.push_back(line->bytes);
      out.lines.push_back({i});
    }
  }
  return out;
}

// Lines of a block that decodes back to `bytes`.
std::vector<std::string> escapeLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      lines.push_back(std::move(line));
      // A moved-from string has unspecified contents, so it is cleared before the next line is
      // collected.
      line.clear();
      continue;
    }
    // Text that starts a line with the header mark would be read back as a new section. Escaping
    // its first character prevents that: "--- a" is written `\x2d-- a`.
    bool headerLike = line.empty() && bytes.substr(i, kHeader.size()) == kHeader;
    if (c == '\\') {
      line.append("\\\\");
    } else if (c == '\t') {
      line.append("\\t");
    } else if (c == '\r') {
      line.append("\\r");
    } else if (c == '\0') {
      line.append("\\0");
    } else if (c < 0x20 || c == 0x7f || headerLike) {
      // Room for the backslash, the x, two digits and the terminating zero.
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      line.append(esc);
    } else {
      // Bytes from 0x80 up are kept as they are, so UTF-8 text stays readable in the file.
      line.push_back(static_cast<char>(c));
    }
  }
  // The lone backslash tells block() to add no line feed. "a\n" gives the line `a`, "a" gives
  // `a\`, and empty input gives no lines.
  if (!bytes.empty() && bytes.back() != '\n') lines.push_back(line + "\\");
  return lines;
}

// A final line feed ends the last line and does not open an empty one: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Refuses the empty path, a leading slash and a component that is exactly "..". A name such as
// "a..b" passes, since components are compared whole.
bool safePath(std::string_view path) {
  if (path.empty() || path[0] == '/') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    // For the last component find returns npos, which min cuts to the end. `start` then moves past
    // the size and the loop stops, so the final component is checked too.
    std::size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

support::Result<int> number(std::string_view text, int base) {
  if (text.empty()) return support::Error("missing number");
  int value = 0;
  for (char c : text) {
    int d = hexDigit(c);
    // The limit is tested before the multiplication: with base 10 the value can reach 100000 * 10
    // + 9 = 1000009 at most, well within int.
    if (d < 0 || d >= base || value > 100000) return support::Error("bad number");
    value = value * base + d;
  }
  return value;
}

// Finds the first section whose header starts with the word `kind`. The pointer goes into
// file.sections, so a later insert() may leave it dangling.
Section* find(File& file, std::string_view kind) {
  for (Section& s : file.sections) {
    std::vector<std::string_view> w = words(s.header);
    if (!w.empty() && w[0] == kind) return &s;
  }
  return nullptr;
}

// Puts a new expected section before the expected sections that follow it
// in the usual order (stdout, stderr, status), or at the end.
Section& insert(File& file, std::string header, std::vector<std::string_view> later) {
  // With stderr and status in `later`, a new stdout section lands before whichever of them comes
  // first. If neither exists, find_if returns end() and the section is appended.
  auto at = std::find_if(file.sections.begin(), file.sections.end(), [&](const Section& s) {
    std::vector<std::string_view> w = words(s.header);
    return !w.empty() && std::find(later.begin(), later.end(), w[0]) != later.end();
  });
  return *file.sections.insert(at, Section{std::move(header), {}});
}

}  // namespace

// Accepts any text and reports no errors; judging names and contents is left to Interpret. Lines
// before the first header go to the prologue, so that Render can write them back.
File ReadSections(std::string_view text) {
  File file;
  for (std::string& line : splitLines(text)) {
    if (std::string_view(line).substr(0, kHeader.size()) == kHeader) {
      file.sections.push_back(Section{line.substr(kHeader.size()), {}});
    } else if (file.sections.empty()) {
      file.prologue.push_back(std::move(line));
    } else {
      file.sections.back().lines.push_back(std::move(line));
    }
  }
  return file;
}

support::Result<Case> Interpret(const File& file) {
  Case c;
  // The views point into the headers of `file`, which outlives the set.
  std::set<std::string_view> seen;
  for (const Section& s : file.sections) {
    std::vector<std::string_view> w = words(s.header);
    auto fail = [&](std::string_view why) {
      return support::Error(support::Concat("section \"", s.header, "\": ", why));
    };
    if (w.empty()) return fail("no section name");
    std::string_view kind = w[0];
    // The three ways of giving standard output count as one section.
    const bool out = kind == "stdout" || kind == "stdout-text" || kind == "stdout-from";
    bool single = kind == "args" || kind == "stdin" || kind == "stdout-to" || out ||
                  kind == "stderr" || kind == "status" || kind == "skip-as-root";
    // The shared entry "stdout*" makes a stdout section beside a stdout-text one an error, though
    // their names differ. It must be entered besides the name itself, which the next line adds.
    if (out && !seen.insert("stdout*").second) return fail("standard output given twice");
    if (single && !seen.insert(kind).second) return fail("given twice");
    bool hasBlock = kind == "args" || kind == "file" || kind == "stdin" || kind == "stdout" ||
                    kind == "stdout-text" || kind == "stderr";
    if (!hasBlock && !s.lines.empty()) return fail("takes no lines");
    // The number of words wanted after the name. A file section takes a path and, optionally, a
    // mode, so three words ask for two and other counts for one: "file" alone and "file" with
    // three words after it both fail below.
    std::size_t params =
        kind == "file"                           ? (w.size() == 3 ? 2 : 1)
        : (kind == "copy" || kind == "copy-hex") ? 2
        : (kind == "dir" || kind == "stdout-to" || kind == "status" || kind == "stdout-from") ? 1
                                                                                              : 0;
    if (w.size() != params + 1) return fail("wrong number of words");
    // w[1] exists for these kinds because the word count has just been checked.
    if ((kind == "file" || kind == "dir" || kind == "copy" || kind == "copy-hex" ||
         kind == "stdout-from") &&
        !safePath(w[1])) {
      return fail("path must be relative and stay inside the working directory");
    }

    if (kind == "args") {
      for (const std::string& line : s.lines) {
        std::string arg;
        support::Result<bool> feed = unescape(line, arg);
        if (!feed) return fail(feed.error().Message());
        // An argument is one line and gets no line feed after it, so the mark for a missing one
        // has no meaning here. An argument that needs a line feed writes it as \n.
        if (!*feed) return fail("an argument cannot end in a lone backslash");
        c.args.push_back(std::move(arg));
      }
    } else if (kind == "file") {
      support::Result<std::string> bytes = block(s);
      if (!bytes) return fail(bytes.error().Message());
      // Mode -1 stands for no mode given.
      Input in{Input::Kind::kFile, std::string(w[1]), std::move(*bytes), -1};
      if (w.size() == 3) {
        support::Result<int> mode = number(w[2], 8);
        if (!mode) return fail("mode must be octal");
        in.mode = *mode;
      }
      c.inputs.push_back(std::move(in));
    } else if (kind == "dir") {
      c.inputs.push_back(Input{Input::Kind::kDirectory, std::string(w[1]), "", -1});
    } else if (kind == "copy") {
      c.inputs.push_back(Input{Input::Kind::kCopy, std::string(w[1]), std::string(w[2]), -1});
    } else if (kind == "copy-hex") {
      c.inputs.push_back(Input{Input::Kind::kCopyHex, std::string(w[1]), std::string(w[2]), -1});
    } else if (kind == "stdin") {
      support::Result<std::string> bytes = block(s);
      if (!bytes) return fail(bytes.error().Message());
      c.input = std::move(*bytes);
    } else if (kind == "stdout-to") {
      c.stdoutTo = std::string(w[1]);
    } else if (kind == "skip-as-root") {
      c.skipAsRoot = true;
    } else if (kind == "stdout") {
      support::Result<std::vector<std::string>> writes = ParseWrites(s.lines);
      if (!writes) return fail(writes.error().Message());
      c.stdoutWrites = std::move(*writes);
      // The writes are kept apart, so that their boundaries can be compared, and are also joined
      // for uses that need just the bytes.
      for (const std::string& one : c.stdoutWrites) c.stdoutBytes.append(one);
    } else if (kind == "stdout-from") {
      c.stdoutFrom = std::string(w[1]);
    } else if (kind == "stdout-text") {
      support::Result<std::string> bytes = block(s);
      if (!bytes) return fail(bytes.error().Message());
      c.stdoutBytes = std::move(*bytes);
      c.stdoutIsText = true;
    } else if (kind == "stderr") {
      support::Result<std::string> bytes = block(s);
      if (!bytes) return fail(bytes.error().Message());
      c.stderrText = std::move(*bytes);
    } else if (kind == "status") {
      support::Result<int> status = number(w[1], 10);
      if (!status) return fail("status must be a number");
      c.status = *status;
    } else {
      return fail("unknown section");
    }
  }
  // Checked after the loop because the sections may come in any order. It looks at the contents,
  // so an empty stdout block beside stdout-to is accepted.
  if (!c.stdoutTo.empty() && (!c.stdoutBytes.empty() || !c.stdoutFrom.empty())) {
    return support::Error("stdout is not captured when it goes to a file");
  }
  return c;
}

support::Result<std::vector<std::string>> ParseWrites(const std::vector<std::string>& lines) {
  support::Result<Writes> writes = parseWrites(lines);
  if (!writes) return writes.error();
  return std::move(writes->bytes);
}

// Checks that the comment starts with the mnemonic and then names each operand of `bytes`. Words
// left over are not an error, so a comment may say more than it has to.
support::Status CheckComment(std::string_view bytes, std::string_view comment) {
  if (bytes.size() < 2) return support::Error("a line holds at least an opcode");
  const std::string_view name = mnemonicAt(bytes);
  if (name.empty()) {
    const unsigned op =
        static_cast<unsigned char>(bytes[0]) * 256u + static_cast<unsigned char>(bytes[1]);
    return support::Error(support::Concat("no opcode ", support::UintText(op)));
  }
  support::Result<std::vector<Operand>> ops = operands(bytes.substr(2));
  if (!ops) return ops.error();
  std::vector<std::string_view> said;
  for (std::string_view word : words(trimmed(comment))) {
    // Punctuation is taken off the end of a word, so "next," still matches the operand next.
    while (!word.empty() && (word.back() == ',' || word.back() == ':' || word.back() == ';')) {
      word.remove_suffix(1);
    }
    said.push_back(word);
  }
  if (said.empty() || said[0] != name) {
    return support::Error(support::Concat("the comment must start with ", name));
  }
  // In any order, since a comment may give the operands as the source
  // writes them (INCMP * next is written next, then *); each word names one.
  std::vector<bool> used(said.size(), false);
  // The search starts at 1 to pass over the mnemonic. A matched word is marked as used, so two
  // equal operands need the word twice. A missing text or number equals no word, so an operand
  // with neither form cannot be matched.
  for (const Operand& o : *ops) {
    const std::optional<std::string> text = o.flag ? std::nullopt : symbolText(o.bytes);
    const std::optional<std::string> number = numberText(o);
    std::size_t at = 1;
    while (at < said.size() && (used[at] || (said[at] != text && said[at] != number))) ++at;
    if (at == said.size()) {
      return support::Error(
          support::Concat("the comment does not name the operand ",
                          text ? *text : (number ? *number : testsupport::Hex(o.bytes))));
    }
    used[at] = true;
  }
  return support::Status::Ok();
}

std::vector<std::string> WriteLines(const std::vector<std::string>& writes) {
  std::vector<std::string> out;
  for (const std::string& w : writes) {
    std::optional<std::vector<std::string_view>> parts = menuLines(w);
    // A write that is not a menu block, or is a single line of one, is written as one line with
    // all its bytes.
    if (!parts || parts->size() < 2) parts = std::vector<std::string_view>{w};
    for (std::size_t i = 0; i < parts->size(); ++i) {
      std::string_view part = (*parts)[i];
      std::string line = (i == 0 ? "" : "+ ") + testsupport::Hex(part);
      // CheckComment refuses "?", so a golden file with such a line fails to parse until someone
      // writes a proper comment there.
      const std::string comment =
          part.size() >= 2 && CheckComment(part, describe(part)).ok() ? describe(part) : "?";
      // Comments line up at column 40. A longer line keeps two blanks before its comment: 60
      // characters are padded to 62.
      line.resize(std::max<std::size_t>(line.size() + 2, 40), ' ');
      out.push_back(line + "# " + comment);
    }
  }
  return out;
}

bool SetExpected(File& file, const Actual& actual) {
  bool changed = false;
  // If the file cannot be interpreted, the status is rewritten whatever it holds, and so is
  // standard output unless a stdout-from section supplies it.
  support::Result<Case> now = Interpret(file);
  std::string stderrNow = now ? now->stderrText : std::string();

  if (actual.stdoutIsText) {
    if (!now || now->stdoutBytes != actual.stdoutBytes) {
      Section* s = find(file, "stdout-text");
      // The pointer from find() or insert() is used up before the next insert, which may move the
      // sections.
      if (s == nullptr) s = &insert(file, "stdout-text", {"stderr", "status"});
      s->lines = escapeLines(actual.stdoutBytes);
      changed = true;
    }
  } else if (find(file, "stdout-from") == nullptr &&
             (!now || now->stdoutWrites != actual.stdoutWrites)) {
    // Writes that agree with the old ones keep their lines, comments and all.
    Section* s = find(file, "stdout");
    if (s == nullptr) s = &insert(file, "stdout", {"stderr", "status"});
    // `old` holds indices into s->lines, so those lines must stay untouched until the loop below
    // is done.
    support::Result<Writes> old = parseWrites(s->lines);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < actual.stdoutWrites.size(); ++i) {
      const std::string& w = actual.stdoutWrites[i];
      // Writes are compared position by position. If a new write comes first, the ones after it
      // shift and lose their old comments, unless equal writes happen to meet.
      if (old && i < old->bytes.size() && old->bytes[i] == w) {
        for (std::size_t at : old->lines[i]) lines.push_back(s->lines[at]);
      } else {
        for (std::string& line : WriteLines({w})) lines.push_back(std::move(line));
      }
    }
    // Replaced last, because the loop still copies from the old lines.
    s->lines = std::move(lines);
    changed = true;
  }
  if (stderrNow != actual.stderrText) {
    Section* s = find(file, "stderr");
    if (s == nullptr) s = &insert(file, "stderr", {"status"});
    // When the run wrote nothing to standard error, an existing section stays with no lines. A
    // file without the section does not get one in that case.
    s->lines = escapeLines(actual.stderrText);
    changed = true;
  }
  Section* status = find(file, "status");
  // A file without a status section gets one even if the run matched in everything else, so the
  // function then returns true.
  if (status == nullptr || !now || now->status != std::optional<int>(actual.status)) {
    if (status == nullptr) status = &insert(file, "status", {});
    // The status is held in the header itself, so the header is replaced and not the lines.
    status->header = "status " + support::UintText(static_cast<unsigned>(actual.status));
    changed = true;
  }
  return changed;
}

// Undoes ReadSections: the mark that was cut from a header is put back. A last line that had no
// line feed gains one.
std::string Render(const File& file) {
  std::string out;
  for (const std::string& line : file.prologue) out.append(line).push_back('\n');
  for (const Section& s : file.sections) {
    out.append(kHeader).append(s.header).push_back('\n');
    for (const std::string& line : s.lines) out.append(line).push_back('\n');
  }
  return out;
}

}  // namespace golden
