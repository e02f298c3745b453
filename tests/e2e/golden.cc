// Reading, checking and rewriting golden files. A mistake in a golden file
// is an error naming its line, so that a typo fails the case instead of
// quietly testing something else.
#include "golden.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "support/text.h"

namespace golden {
namespace {

constexpr std::string_view kHeader = "--- ";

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

support::Result<std::string> block(const Section& s) {
  std::string out;
  for (const std::string& line : s.lines) {
    support::Result<bool> feed = unescape(line, out);
    if (!feed) return feed.error();
    if (*feed) out.push_back('\n');
  }
  return out;
}

support::Result<std::string> hex(const Section& s) {
  std::string out;
  int pending = -1;
  for (const std::string& line : s.lines) {
    for (char c : std::string_view(line).substr(0, line.find('#'))) {
      if (c == ' ' || c == '\t') continue;
      int d = hexDigit(c);
      if (d < 0) return support::Error(support::Concat("not a hex digit: ", std::string(1, c)));
      if (pending < 0) {
        pending = d;
      } else {
        out.push_back(static_cast<char>(pending * 16 + d));
        pending = -1;
      }
    }
  }
  if (pending >= 0) return support::Error("odd number of hex digits");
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
      line.clear();
      continue;
    }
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
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      line.append(esc);
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!bytes.empty() && bytes.back() != '\n') lines.push_back(line + "\\");
  return lines;
}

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

bool safePath(std::string_view path) {
  if (path.empty() || path[0] == '/') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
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
    if (d < 0 || d >= base || value > 100000) return support::Error("bad number");
    value = value * base + d;
  }
  return value;
}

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
  auto at = std::find_if(file.sections.begin(), file.sections.end(), [&](const Section& s) {
    std::vector<std::string_view> w = words(s.header);
    return !w.empty() && std::find(later.begin(), later.end(), w[0]) != later.end();
  });
  return *file.sections.insert(at, Section{std::move(header), {}});
}

}  // namespace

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
  std::set<std::string_view> seen;
  for (const Section& s : file.sections) {
    std::vector<std::string_view> w = words(s.header);
    auto fail = [&](std::string_view why) {
      return support::Error(support::Concat("section \"", s.header, "\": ", why));
    };
    if (w.empty()) return fail("no section name");
    std::string_view kind = w[0];
    bool single = kind == "args" || kind == "stdin" || kind == "stdout-to" || kind == "stdout" ||
                  kind == "stdout-text" || kind == "stderr" || kind == "status" ||
                  kind == "skip-as-root";
    if (single && !seen.insert(kind).second) return fail("given twice");
    bool hasBlock = kind == "args" || kind == "file" || kind == "stdin" || kind == "stdout" ||
                    kind == "stdout-text" || kind == "stderr";
    if (!hasBlock && !s.lines.empty()) return fail("takes no lines");
    std::size_t params = kind == "file"   ? (w.size() == 3 ? 2 : 1)
                         : kind == "copy" ? 2
                         : (kind == "dir" || kind == "stdout-to" || kind == "status") ? 1
                                                                                      : 0;
    if (w.size() != params + 1) return fail("wrong number of words");
    if ((kind == "file" || kind == "dir" || kind == "copy") && !safePath(w[1])) {
      return fail("path must be relative and stay inside the working directory");
    }

    if (kind == "args") {
      for (const std::string& line : s.lines) {
        std::string arg;
        support::Result<bool> feed = unescape(line, arg);
        if (!feed) return fail(feed.error().Message());
        if (!*feed) return fail("an argument cannot end in a lone backslash");
        c.args.push_back(std::move(arg));
      }
    } else if (kind == "file") {
      support::Result<std::string> bytes = block(s);
      if (!bytes) return fail(bytes.error().Message());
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
    } else if (kind == "stdin") {
      support::Result<std::string> bytes = block(s);
      if (!bytes) return fail(bytes.error().Message());
      c.input = std::move(*bytes);
    } else if (kind == "stdout-to") {
      c.stdoutTo = std::string(w[1]);
    } else if (kind == "skip-as-root") {
      c.skipAsRoot = true;
    } else if (kind == "stdout") {
      support::Result<std::string> bytes = hex(s);
      if (!bytes) return fail(bytes.error().Message());
      c.stdoutBytes = std::move(*bytes);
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
  if (!c.stdoutTo.empty() && !c.stdoutBytes.empty()) {
    return support::Error("stdout is not captured when it goes to a file");
  }
  return c;
}

bool SetExpected(File& file, const Actual& actual) {
  bool changed = false;
  support::Result<Case> now = Interpret(file);
  std::string stdoutNow = now ? now->stdoutBytes : std::string();
  std::string stderrNow = now ? now->stderrText : std::string();

  if (stdoutNow != actual.stdoutBytes) {
    const char* kind = actual.stdoutIsText ? "stdout-text" : "stdout";
    Section* s = find(file, kind);
    if (s == nullptr) s = &insert(file, kind, {"stderr", "status"});
    s->lines = actual.stdoutIsText ? escapeLines(actual.stdoutBytes)
                                   : splitLines(HexLines(actual.stdoutBytes));
    changed = true;
  }
  if (stderrNow != actual.stderrText) {
    Section* s = find(file, "stderr");
    if (s == nullptr) s = &insert(file, "stderr", {"status"});
    s->lines = escapeLines(actual.stderrText);
    changed = true;
  }
  Section* status = find(file, "status");
  if (status == nullptr || !now || now->status != std::optional<int>(actual.status)) {
    if (status == nullptr) status = &insert(file, "status", {});
    status->header = "status " + support::UintText(static_cast<unsigned>(actual.status));
    changed = true;
  }
  return changed;
}

std::string Render(const File& file) {
  std::string out;
  for (const std::string& line : file.prologue) out.append(line).push_back('\n');
  for (const Section& s : file.sections) {
    out.append(kHeader).append(s.header).push_back('\n');
    for (const std::string& line : s.lines) out.append(line).push_back('\n');
  }
  return out;
}

std::string MaskStamps(std::string_view text, std::time_t from, std::time_t to) {
  std::set<std::string, std::less<>> stamps;
  for (std::time_t t = from; t <= to; ++t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    stamps.insert(buf);
  }
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, end - start);
    std::string_view stamp = line.substr(0, kStampMask.size());
    if (line.size() > kStampMask.size() && line[kStampMask.size()] == ' ' && stamps.count(stamp)) {
      out.append(kStampMask).append(line.substr(kStampMask.size()));
    } else {
      out.append(line);
    }
    start = end;
  }
  return out;
}

std::string HexLines(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(bytes[i]));
    out.append(pair);
    out.push_back(i % 16 == 15 || i + 1 == bytes.size() ? '\n' : ' ');
  }
  return out;
}

}  // namespace golden
