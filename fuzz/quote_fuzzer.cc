// Fuzz target: the quoting of texts in messages. Unquote must give back
// exactly the bytes that Quote was given; Quote must write only printable
// text (no raw control byte, no invalid UTF-8); and any text that Unquote
// accepts must come back the same through Quote and Unquote again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz.h"
#include "support/quote.h"

namespace {

bool printableText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return false;
    support::Utf8Char ch = support::DecodeUtf8(text.substr(i));
    if (!ch.Valid || !support::IsPrintable(ch.Code)) return false;
    i += ch.Size;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);

  const std::string quoted = support::Quote(text);
  FUZZ_CHECK(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"', quoted);
  FUZZ_CHECK(printableText(quoted), quoted);
  support::Result<std::string> back = support::Unquote(quoted);
  FUZZ_CHECK(back.ok(), back.error().Message());
  FUZZ_CHECK(*back == text, quoted);

  support::Result<std::string> read = support::Unquote(text);
  if (!read) {
    FUZZ_CHECK(!read.error().Message().empty(), "an error without a message");
    return 0;
  }
  support::Result<std::string> again = support::Unquote(support::Quote(*read));
  FUZZ_CHECK(again.ok() && *again == *read, text);
  return 0;
}
