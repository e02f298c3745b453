// Levels of the domain logger and the state every logger of the process
// shares: the level letters, the threshold new loggers copy, and the stream
// all records go to.
//
//   logging::LogLevel = logging::LVL_DEBUG;  // before loggers are made
//   logging::AsString(logging::LVL_WARN);     // "W"
#pragma once

#include <array>
#include <string_view>

#include "support/writer.h"

namespace logging {

inline constexpr int LVL_NONE = 0;
inline constexpr int LVL_ERROR = 1;
inline constexpr int LVL_WARN = 2;
inline constexpr int LVL_INFO = 3;
inline constexpr int LVL_DEBUG = 4;
inline constexpr int LVL_TRACE = 5;

// Letter of each level, indexed by level; LVL_NONE has none.
inline constexpr std::array<std::string_view, 6> levelStr = {"", "E", "W", "I", "D", "T"};
static_assert(levelStr.size() == LVL_TRACE + 1);
static_assert(levelStr[LVL_ERROR] == "E" && levelStr[LVL_TRACE] == "T");

// The letter of `level`; empty for a level without one.
constexpr std::string_view AsString(int level) {
  if (level < 0 || level >= static_cast<int>(levelStr.size())) return {};
  return levelStr[static_cast<std::size_t>(level)];
}

// Threshold that each new logger copies; LVL_NONE keeps the tool silent.
extern int LogLevel;

// Where every record goes. By default standard error; asm points it at the
// run's ordered standard error, so that records and progress lines keep the
// order of the calls. Tests point it at a support::StringWriter.
extern support::Writer* LogWriter;

}  // namespace logging
