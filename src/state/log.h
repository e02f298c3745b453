// The state package's domain logger, domain "state", which is all of the
// package this tool builds. Silent at the tool's threshold; a test that wants its records sets
// logging::LogLevel and logging::LogWriter before the first call.
//
//   state::logg().Debugf("restored", {"key", key});
#pragma once

#include "logging/vanilla.h"

namespace state {

// Made on first use, copying logging::LogLevel at that moment.
const logging::Logger& logg();

}  // namespace state
