// The size of a message before it is parsed: how deep it nests and how many
// values it holds, counted over its bytes, so that a body whose tree would
// not fit is refused before any of it is built.
#include "lsp/protocol.h"

#include <string_view>

namespace lsp {

bool TooBig(std::string_view body) {
  std::size_t depth = 0, values = 1;
  for (std::size_t i = 0; i < body.size(); ++i) {
    switch (body[i]) {
      case '"':
        // To the closing quote, over escaped characters.
        for (i = body.find_first_of("\"\\", i + 1); i < body.size() && body[i] == '\\';
             i = body.find_first_of("\"\\", i + 2)) {
        }
        if (i >= body.size()) return false;
        break;
      case '[':
      case '{':
        if (++depth > MAX_DEPTH || ++values > MAX_VALUES) return true;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      case ',':
        if (++values > MAX_VALUES) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace lsp
