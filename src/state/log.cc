// The state package's logger, made on first use so that no code runs before
// main for it.
#include "state/log.h"

namespace state {

const logging::Logger& logg() {
  static const logging::Vanilla logger = logging::WithDomain(logging::NewVanilla(), "state");
  return logger;
}

}  // namespace state
