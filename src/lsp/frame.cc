// Reading and writing the header blocks of the base protocol.
#include "lsp/frame.h"

#include <algorithm>
#include <charconv>

#include "support/text.h"

namespace lsp {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The Content-Length of a header block that begins with that line (a later
// one wins), or why it is no use.
struct length {
  std::optional<std::size_t> value;
  std::string problem;
};

length contentLength(std::string_view header) {
  std::optional<std::size_t> found;
  while (!header.empty()) {
    const std::size_t eol = header.find("\r\n");
    const std::string_view line = header.substr(0, eol);
    header.remove_prefix(eol == std::string_view::npos ? header.size() : eol + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {std::nullopt, "header line without a colon"};
    if (!sameName(trimmed(line.substr(0, colon)), "Content-Length")) continue;
    const std::string_view digits = trimmed(line.substr(colon + 1));
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
      return {std::nullopt, support::Concat("bad Content-Length '", digits, "'")};
    }
    found = n;
  }
  return {found, {}};
}

// The offset of the first "Content-Length:" in `s`, in any case, or npos.
std::size_t findLength(std::string_view s) {
  constexpr std::string_view kName = "content-length:";
  for (std::size_t i = s.find_first_of("cC"); i != std::string_view::npos;
       i = s.find_first_of("cC", i + 1)) {
    if (s.size() - i < kName.size()) return std::string_view::npos;
    if (sameName(s.substr(i, kName.size()), kName)) return i;
  }
  return std::string_view::npos;
}

}  // namespace

void FrameReader::Feed(std::string_view bytes) {
  buffer_.append(bytes);
  cut();
}

std::optional<Frame> FrameReader::Next() {
  if (frames_.empty()) return std::nullopt;
  Frame f = std::move(frames_.front());
  frames_.pop_front();
  return f;
}

void FrameReader::compact() {
  if (at_ == buffer_.size()) {
    buffer_.clear();
    at_ = 0;
  } else if (at_ > buffer_.size() / 2) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
}

void FrameReader::refuse(Frame::Kind what, std::string problem) {
  frames_.push_back(Frame{what, {}, std::move(problem)});
  lost_ = true;
}

bool FrameReader::resync() {
  const std::string_view rest = std::string_view(buffer_).substr(at_);
  const std::size_t next = findLength(rest);
  if (next == std::string_view::npos) {
    // Only the last bytes can still be the start of a "Content-Length:".
    at_ = buffer_.size() - std::min(rest.size(), std::size_t{14});
    compact();
    return false;
  }
  at_ += next;
  lost_ = false;
  return true;
}

void FrameReader::cut() {
  for (;;) {
    if (body_) {
      if (Buffered() < *body_) break;
      frames_.push_back(Frame{Frame::Kind::Message, buffer_.substr(at_, *body_), {}});
      at_ += *body_;
      body_.reset();
      continue;
    }
    if (lost_ && !resync()) return;
    const std::string_view rest = std::string_view(buffer_).substr(at_);
    const std::size_t end = rest.substr(0, MAX_HEADER + 4).find("\r\n\r\n");
    if (end == std::string_view::npos) {
      if (rest.size() < MAX_HEADER + 4) break;
      at_ += 1;
      refuse(Frame::Kind::BadHeader, "header block too long");
      continue;
    }
    // What stands before the Content-Length line is another header or the
    // tail of a body longer than its stated length, which clients follow
    // with the next header on the same line; both are passed over.
    const std::string_view block = rest.substr(0, end);
    const std::size_t from = findLength(block);
    if (from == std::string_view::npos) {
      at_ += end + 4;
      refuse(Frame::Kind::BadHeader, "header without Content-Length");
      continue;
    }
    const length got = contentLength(block.substr(from));
    if (!got.value) {
      at_ += from + 1;
      refuse(Frame::Kind::BadHeader, got.problem);
      continue;
    }
    if (*got.value > maxContent_) {
      // The length may be a lie, so the body is not counted off: reading
      // starts again at the next Content-Length.
      at_ += from + 1;
      std::string problem = "Content-Length ";
      support::AppendUint(problem, *got.value);
      problem.append(" is past the limit of ");
      support::AppendUint(problem, maxContent_);
      refuse(Frame::Kind::TooLarge, std::move(problem));
      continue;
    }
    at_ += end + 4;
    body_ = *got.value;
  }
  compact();
}

std::string Framed(std::string_view body) {
  std::string out = "Content-Length: ";
  support::AppendUint(out, body.size());
  out.append("\r\n\r\n").append(body);
  return out;
}

std::string Framed(std::span<const std::string_view> body) {
  std::size_t size = 0;
  for (std::string_view piece : body) size += piece.size();
  std::string out = "Content-Length: ";
  support::AppendUint(out, size);
  out.append("\r\n\r\n");
  out.reserve(out.size() + size);
  for (std::string_view piece : body) out.append(piece);
  return out;
}

}  // namespace lsp
