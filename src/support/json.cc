// JSON string escaping. Paths and source texts may hold any bytes, and a
// JSON document must be valid UTF-8, so invalid bytes become U+FFFD.
#include "support/json.h"

#include "support/quote.h"

namespace support {

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      out.push_back(static_cast<char>(c));
      ++at;
      continue;
    }
    if (c >= 0x80) {
      const Utf8Char decoded = DecodeUtf8(text.substr(at));
      if (decoded.Valid) {
        out.append(text.substr(at, decoded.Size));
      } else {
        out.append("\\ufffd");
      }
      at += decoded.Size;
      continue;
    }
    ++at;
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xf]);
    }
  }
  out.push_back('"');
}

}  // namespace support
