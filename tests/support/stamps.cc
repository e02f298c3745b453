/*
 * Finds timestamps in text by a fixed shape and masks or drops them. Both functions share one
 * shape test, but masking also looks the candidate up in a set of the span's local times, while
 * dropping takes the shape alone as enough. Each builds its result from left to right in a new
 * string.
 */
#include "tests/support/stamps.h"

#include <cstdio>
#include <set>

namespace testsupport {
namespace {

// "dddd/dd/dd dd:dd:dd " at `at`, digits anywhere the d's are.
bool stampShapeAt(std::string_view text, std::size_t at) {
  constexpr std::string_view form = "dddd/dd/dd dd:dd:dd ";
  // Needs at <= text.size(), or the unsigned difference wraps.
  if (text.size() - at < form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = text[at + i];
    if (form[i] == 'd' ? c < '0' || c > '9' : c != form[i]) return false;
  }
  return true;
}

}  // namespace

std::string MaskStamps(std::string_view text, std::time_t from, std::time_t to, StampsAt where) {
  std::set<std::string, std::less<>> stamps;
  // One entry per second: 12:00:00 to 12:00:02 gives three. If from is after to, the set stays
  // empty and nothing is masked.
  for (std::time_t t = from; t <= to; ++t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    stamps.insert(buf);
  }
  std::string out;
  bool lineStart = true;
  for (std::size_t at = 0; at < text.size();) {
    if ((lineStart || where == StampsAt::kAnywhere) && stampShapeAt(text, at) &&
        stamps.count(text.substr(at, kStampMask.size())) != 0) {
      out.append(kStampMask);
      // The blank after the stamp is not skipped; the next turn copies it.
      at += kStampMask.size();
      lineStart = false;
      continue;
    }
    lineStart = text[at] == '\n';
    out.push_back(text[at++]);
  }
  return out;
}

std::string DropStamps(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (stampShapeAt(text, at)) at += kStampMask.size() + 1;
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    out.append(text.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace testsupport
