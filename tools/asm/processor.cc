// Placeholder for the flag preprocessor: the option is accepted and the
// driver's stage is wired, but loading a table reports that it is missing.
#include "processor.h"

namespace cli {

support::Result<processor> processor::newProcessor(std::string_view /*path*/) {
  return support::Error("flag preprocessing is not built yet");
}

support::Result<std::string> processor::run(std::string_view /*source*/) {
  return support::Error("flag preprocessing is not built yet");
}

}  // namespace cli
