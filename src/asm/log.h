// The asm package's domain logger, domain "asm". Silent at the tool's
// threshold; a test that wants its records sets logging::LogLevel and
// logging::LogWriter before the first call.
//
//   assembler::logg().Debugf("added flag translation", {"from", name, "to", value});
#pragma once

#include "logging/vanilla.h"

namespace assembler {

// Made on first use, copying logging::LogLevel at that moment.
const logging::Logger& logg();

}  // namespace assembler
