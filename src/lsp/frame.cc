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

// The Content-Length of a header block, or why there is none.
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
  if (!found) return {std::nullopt, "header without Content-Length"};
  return {found, {}};
}

}  // namespace

void FrameReader::Feed(std::string_view bytes) {
  const std::size_t dropped = std::min(skip_, bytes.size());
  skip_ -= dropped;
  bytes.remove_prefix(dropped);
  buffer_.append(bytes);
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

std::optional<Frame> FrameReader::Next() {
  const std::string_view rest = std::string_view(buffer_).substr(at_);
  const std::size_t end = rest.find("\r\n\r\n");
  if (end == std::string_view::npos || end > MAX_HEADER) {
    if (end == std::string_view::npos && rest.size() <= MAX_HEADER) return std::nullopt;
    // No header ends here: start again where the next one seems to begin.
    const std::size_t next = rest.find("Content-Length", 1);
    at_ += next == std::string_view::npos ? rest.size() : next;
    compact();
    return Frame{Frame::Kind::BadHeader, {}, "header block too long"};
  }
  const length got = contentLength(rest.substr(0, end));
  const std::size_t bodyAt = end + 4;
  if (!got.value) {
    at_ += bodyAt;
    compact();
    return Frame{Frame::Kind::BadHeader, {}, got.problem};
  }
  if (*got.value > maxContent_) {
    const std::size_t have = std::min(rest.size() - bodyAt, *got.value);
    skip_ = *got.value - have;
    at_ += bodyAt + have;
    compact();
    std::string problem = "Content-Length ";
    support::AppendUint(problem, *got.value);
    problem.append(" is past the limit of ");
    support::AppendUint(problem, maxContent_);
    return Frame{Frame::Kind::TooLarge, {}, std::move(problem)};
  }
  if (rest.size() - bodyAt < *got.value) return std::nullopt;
  Frame frame{Frame::Kind::Message, std::string(rest.substr(bodyAt, *got.value)), {}};
  at_ += bodyAt + *got.value;
  compact();
  return frame;
}

std::string Framed(std::string_view body) {
  std::string out = "Content-Length: ";
  support::AppendUint(out, body.size());
  out.append("\r\n\r\n").append(body);
  return out;
}

}  // namespace lsp
