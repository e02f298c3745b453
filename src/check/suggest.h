// "Did you mean" for the engine's names: the nearest known name, as the
// command line's options use it too.
#pragma once

#include "support/suggest.h"

namespace check {

using support::EditDistance;
using support::Nearest;

}  // namespace check
