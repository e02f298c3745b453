// The flag preprocessor behind -f: loads a flag translation file and rewrites
// the flag operands of CATCH and CROAK lines into their numbers before the
// source is assembled.
//
//   support::Result<cli::processor> p = cli::processor::newProcessor("flags.csv");
//   if (!p) return p.error();
//   support::Result<std::string> text = p->run(source);
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace cli {

class processor {
 public:
  // A processor with the table of the file at `path` loaded.
  static support::Result<processor> newProcessor(std::string_view path);

  // The source with every flag name of a CATCH or CROAK line replaced by its
  // number, one instruction per line.
  support::Result<std::string> run(std::string_view source);

 private:
  processor() = default;
};

}  // namespace cli
