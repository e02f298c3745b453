// A session with the language server in the unit tests: frames sent to an
// lsp::Server, its answers read back in order, and the diagnostics of one
// document picked out of them.
#pragma once

#include <string>
#include <vector>

#include "lsp/frame.h"
#include "lsp/server.h"
#include "tests/support/writers.h"

namespace lsptest {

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

  testsupport::RecordingWriter out;
  lsp::Server server;

 private:
  std::size_t seen_ = 0;
};

// The messages about `uri`'s diagnostics, "line:character severity message" each.
inline std::vector<std::string> diagnostics(const std::vector<json>& got, const std::string& uri) {
  std::vector<std::string> out;
  for (const json& m : got) {
    if (m.value("method", "") != "textDocument/publishDiagnostics" || m["params"]["uri"] != uri)
      continue;
    out.clear();
    for (const json& d : m["params"]["diagnostics"]) {
      out.push_back(std::to_string(d["range"]["start"]["line"].get<int>()) + ":" +
                    std::to_string(d["range"]["start"]["character"].get<int>()) + "-" +
                    std::to_string(d["range"]["end"]["character"].get<int>()) + " " +
                    std::to_string(d["severity"].get<int>()) + " " +
                    (d.contains("code") ? "[" + d["code"].get<std::string>() + "] " : "") +
                    d["message"].get<std::string>());
    }
  }
  return out;
}

}  // namespace lsptest
