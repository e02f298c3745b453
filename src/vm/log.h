// The vm package's domain logger, domain "vm". Silent at the tool's
// threshold; a test that wants its records sets logging::LogLevel and
// logging::LogWriter before the first call.
//
//   vm::logg().Debugf("opcode", {"name", name, "value", code});
#pragma once

#include "logging/vanilla.h"

namespace vm {

// Made on first use, copying logging::LogLevel at that moment.
const logging::Logger& logg();

}  // namespace vm
