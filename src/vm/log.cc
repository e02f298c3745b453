// The vm package's logger, made on first use so that no code runs before
// main for it.
#include "vm/log.h"

namespace vm {

const logging::Logger& logg() {
  static const logging::Vanilla logger = logging::WithDomain(logging::NewVanilla(), "vm");
  return logger;
}

}  // namespace vm
