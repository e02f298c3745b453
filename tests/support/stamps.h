// The timestamps that start progress lines, made comparable: masked when
// they are a local time from a known span (a real run), or dropped (a run
// with a fixed clock, where only the messages matter).
//
//   std::string err = testsupport::MaskStamps(raw, started, ended);
//   // "YYYY/MM/DD HH:MM:SS parsed total 16 bytes\n"
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace testsupport {

inline constexpr std::string_view kStampMask = "YYYY/MM/DD HH:MM:SS";

enum class StampsAt {
  kLineStart,  // only at the start of a line: one stream on its own
  kAnywhere,   // anywhere: a stream that shares its channel with another
};

// Replaces each "YYYY/MM/DD HH:MM:SS " whose time is a local time from
// `from` to `to` (both included) by kStampMask and the blank; any other text,
// a well-formed stamp of another time included, stays as it is.
std::string MaskStamps(std::string_view text, std::time_t from, std::time_t to,
                       StampsAt where = StampsAt::kLineStart);

// Removes the "dddd/dd/dd dd:dd:dd " at the start of each line that has one.
std::string DropStamps(std::string_view text);

}  // namespace testsupport
