// JSON string escaping. Paths and source texts may hold any bytes, and a
// JSON document must be valid UTF-8, so invalid bytes become U+FFFD.
#include "support/json.h"

#include "support/quote.h"

namespace support {

namespace {

// Appends `text` as a JSON string; each byte that is not valid UTF-8 becomes
// \ufffd, or, when `stop`, makes it give up: `out` is left as it was and
// the answer is false.
bool appendJsonString(std::string& out, std::string_view text, bool stop) {
  const std::size_t before = out.size();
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
      } else if (stop) {
        out.resize(before);
        return false;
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
  return true;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  appendJsonString(out, text, false);
}

bool AppendValidJsonString(std::string& out, std::string_view text) {
  return appendJsonString(out, text, true);
}

}  // namespace support
