// A language server session on recorded frames, for the protocol tests:
// requests and notifications in, the frames that come back out, parsed.
//
//   testsupport::session s;
//   s.start();                                   // initialize, initialized
//   s.open(uri, "HALT\n");
//   s.request(2, "textDocument/hover", testsupport::session::at(uri, 0, 1));
//   std::vector<lsp::json> got = s.round();
#pragma once

#include <string>
#include <vector>

#include "lsp/frame.h"
#include "lsp/server.h"
#include "tests/support/writers.h"

namespace testsupport {

using lsp::json;

class session {
 public:
  session() : server(out) {}
  void send(const json& m) { server.Receive(lsp::Framed(m.dump())); }
  void request(int id, std::string method, json params = json::object()) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  }
  void notify(std::string method, json params = json::object()) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  // Handles what was sent and gives what came back, in order.
  std::vector<json> round() {
    server.Process();
    if (!server.Exited()) server.Publish();
    lsp::FrameReader frames;
    for (std::size_t k = seen_; k < out.writes.size(); ++k) frames.Feed(out.writes[k]);
    seen_ = out.writes.size();
    std::vector<json> got;
    while (std::optional<lsp::Frame> f = frames.Next()) got.push_back(json::parse(f->Body));
    return got;
  }
  void start(json init = json::object()) {
    if (!init.contains("capabilities")) init["capabilities"] = json::object();
    request(1, "initialize", init);
    notify("initialized");
    round();
  }
  void open(const std::string& uri, const std::string& text) {
    notify("textDocument/didOpen",
           {{"textDocument",
             {{"uri", uri}, {"languageId", "menuasm"}, {"version", 1}, {"text", text}}}});
  }
  static json at(const std::string& uri, int line, int character) {
    return {{"textDocument", {{"uri", uri}}},
            {"position", {{"line", line}, {"character", character}}}};
  }

  RecordingWriter out;
  lsp::Server server;

 private:
  std::size_t seen_ = 0;
};

}  // namespace testsupport
