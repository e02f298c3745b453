// Fuzz target: the language server fed random bytes as frames, in two
// pieces, must never stop with a crash, and its answers must be frames of
// JSON. The same bytes as a source, checked block by block with an edit in
// its middle, must give the diagnostics of a whole reading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/explain.h"
#include "check/reader.h"
#include "fuzz/fuzz.h"
#include "lsp/checker.h"
#include "lsp/frame.h"
#include "lsp/server.h"

namespace {

std::vector<std::string> whole(std::string_view text) {
  struct none : check::RowSink {
    void Take(const check::Row&) override {}
  } rows;
  std::vector<check::Diagnostic> diagnostics;
  const check::Context context{text, nullptr};
  check::Lister lister(rows, diagnostics, context);
  check::ReadSource(text, nullptr, lister);
  lister.Finish(text.size());
  std::stable_sort(diagnostics.begin(), diagnostics.end(),
                   [](const auto& a, const auto& b) { return a.Offset < b.Offset; });
  std::vector<std::string> out;
  for (const auto& d : diagnostics) out.push_back(std::to_string(d.Offset) + d.Message);
  return out;
}

std::vector<std::string> checked(const lsp::Checker& c, std::string_view text) {
  std::vector<std::string> out;
  for (const lsp::Diagnostic& d : c.Diagnostics(text)) {
    out.push_back(std::to_string(d.Offset) + d.Message);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::Text(data, size);
  fuzz::KeepWriter out;
  {
    lsp::Server server(out);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    server.Receive(input.substr(0, cut));
    server.Process();
    server.Receive(input.substr(cut));
    server.Process();
    if (!server.Exited()) server.Publish();
  }
  lsp::FrameReader frames;
  frames.Feed(out.data);
  while (std::optional<lsp::Frame> f = frames.Next()) {
    FUZZ_CHECK(f->What == lsp::Frame::Kind::Message, "the server writes whole frames");
    FUZZ_CHECK(!lsp::json::parse(f->Body, nullptr, false).is_discarded(), "of JSON");
  }
  FUZZ_CHECK(frames.Buffered() == 0, "and nothing else");

  std::string text(input);
  lsp::Checker checker(2);
  checker.Reset(text, nullptr);
  FUZZ_CHECK(checked(checker, text) == whole(text), "blocks read as the whole source");
  const std::size_t at = text.size() / 2;
  const std::string_view with = size > 1 && data[1] % 2 ? "\nDOWN a 1 b\n" : "";
  const std::size_t to = std::min(text.size(), at + (size > 2 ? data[2] % 8 : 0));
  text.replace(at, to - at, with);
  checker.Edit(text, at, to, at + with.size());
  FUZZ_CHECK(checked(checker, text) == whole(text), "and still after an edit");
  return 0;
}
