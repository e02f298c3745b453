// The asm package's logger, made on first use so that no code runs before
// main for it.
#include "asm/log.h"

namespace assembler {

const logging::Logger& logg() {
  static const logging::Vanilla logger = logging::WithDomain(logging::NewVanilla(), "asm");
  return logger;
}

}  // namespace assembler
