// The language server for the page: asm-lsp's server (the lsp library) in
// memory, one JSON-RPC message at a time, for the playground's worker. The
// source is the open document file:///playground/main.asm and the flag
// table the file /playground/flags.csv beside it, which the server reads
// as asm-lsp reads a table on disk; the page writes it with setTable.
//
//   const s = new Module.Session();
//   s.setTable(csv);                    // before the source is opened
//   const out = JSON.parse(s.handle(JSON.stringify(message)));
//   // out: the answers and notifications, in the order sent
//   s.delete();
#include <emscripten/bind.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "lsp/frame.h"
#include "lsp/server.h"
#include "support/numbers.h"
#include "support/writer.h"

namespace {

constexpr const char* kFolder = "/playground";
constexpr const char* kTable = "/playground/flags.csv";

class Session {
 public:
  Session() : server_(out_) { ::mkdir(kFolder, 0755); }

  // The messages that `message` gives rise to, as the text of a JSON array.
  std::string handle(const std::string& message) {
    server_.Receive(lsp::Framed(message));
    server_.Process();
    return drain();
  }

  // Writes the table (none when `text` is empty) and has the server read
  // it again: the answer holds the diagnostics it publishes.
  std::string setTable(const std::string& text) {
    // Removed first, so that the new file is a new one whatever its size
    // and time, and the server sees it changed.
    ::unlink(kTable);
    if (!text.empty()) {
      if (std::FILE* f = std::fopen(kTable, "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
      }
    }
    server_.Publish();
    return drain();
  }

  // The diagnostics of what changed since the last publication.
  std::string publish() {
    server_.Publish();
    return drain();
  }

 private:
  // The bodies of the frames written so far, as one JSON array.
  std::string drain() {
    std::string out = "[";
    std::string_view data = out_.data;
    while (!data.empty()) {
      const std::size_t header = data.find("\r\n\r\n");
      if (header == std::string_view::npos) break;
      const std::string_view head = data.substr(0, header);
      const std::size_t colon = head.find(':');
      std::size_t length = 0;
      if (colon != std::string_view::npos) {
        std::string_view number = head.substr(colon + 1);
        while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
        length = static_cast<std::size_t>(support::ParseInt64(number).value_or(0));
      }
      data.remove_prefix(header + 4);
      if (out.size() > 1) out.push_back(',');
      out.append(data.substr(0, length));
      data.remove_prefix(std::min(length, data.size()));
    }
    out.push_back(']');
    out_.data.clear();
    return out;
  }

  support::StringWriter out_;
  lsp::Server server_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(menuasm_lsp) {
  emscripten::class_<Session>("Session")
      .constructor<>()
      .function("handle", &Session::handle)
      .function("setTable", &Session::setTable)
      .function("publish", &Session::publish);
}
