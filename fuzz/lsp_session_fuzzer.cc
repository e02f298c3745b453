// Fuzz target: the language server through whole sessions. The input is a
// script of steps: open, edit and close sources in three folders, ask for
// hovers, completions, definitions, references, renames, signature help,
// symbols, folds, tokens, quick fixes, inlay hints and formatting, cancel, send a
// frame the reader must skip, switch the table in the settings, and make a
// folder's flags.csv a table, a broken one, a FIFO, a directory, a symlink
// to /dev/zero or nothing, between bursts that the server handles and
// publishes. Every request must get exactly one answer, and each skipped
// frame one error without an id.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz.h"
#include "lsp/frame.h"
#include "lsp/server.h"

namespace {

using lsp::json;
namespace fs = std::filesystem;

// The script: bytes taken one at a time, and texts of a length byte and as
// many bytes; an input that runs out ends the session.
class script {
 public:
  explicit script(std::string_view in) : in_(in) {}
  bool more() const { return !in_.empty(); }
  unsigned byte() {
    if (in_.empty()) return 0;
    const auto b = static_cast<unsigned char>(in_.front());
    in_.remove_prefix(1);
    return b;
  }
  std::string text() {
    const std::size_t n = std::min<std::size_t>(byte(), in_.size());
    std::string out(in_.substr(0, n));
    in_.remove_prefix(n);
    return out;
  }

 private:
  std::string_view in_;
};

// Three folders under one temporary directory, made once per process and
// removed when it ends; each session starts with no flags.csv in them.
class workspace {
 public:
  workspace() {
    std::string root = (fs::temp_directory_path() / "lsp-session-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr) ::abort();
    root_ = root;
    for (const char* name : {"a", "b", "c"}) {
      dirs.push_back(root + "/" + name);
      fs::create_directory(dirs.back());
    }
  }
  ~workspace() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::vector<std::string> dirs;

 private:
  fs::path root_;
};

const std::vector<std::string>& folders() {
  static const workspace made;
  return made.dirs;
}

void makeTable(const std::string& dir, unsigned kind, const std::string& text) {
  const std::string path = dir + "/flags.csv";
  std::error_code ec;
  fs::remove_all(path, ec);
  switch (kind % 6) {
    case 0: {
      std::string records = "flag,blocked,9,the user is blocked\nflag,";
      records.append(text).append(",12\n");
      std::FILE* f = std::fopen(path.c_str(), "w");
      if (f == nullptr) return;
      std::fwrite(records.data(), 1, records.size(), f);
      std::fclose(f);
      return;
    }
    case 1: {
      std::FILE* f = std::fopen(path.c_str(), "w");
      if (f == nullptr) return;
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
      return;
    }
    case 2:
      ::mkfifo(path.c_str(), 0600);
      return;
    case 3:
      ::mkdir(path.c_str(), 0700);
      return;
    case 4:
      ::symlink("/dev/zero", path.c_str());
      return;
    default:
      return;  // none
  }
}

// Frames that the reader refuses, each answered by one error without an id;
// the frame after each must still be read. Each has a Content-Length, which
// is where reading starts again after the one before.
constexpr std::string_view kBadFrames[] = {
    "Content-Length: abc\r\n\r\n{}",
    "Content-Length: 3\r\n\r\n{\"a\":1}",
    "Content-Length: 9223372036854775808\r\n\r\n{\"jsonrpc\":\"2.0\"}",
};

class session {
 public:
  session() : server_(out_) {}

  void request(json id, const std::string& method, json params) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
    ++asked_[lsp::Dump(id)];
    sent_.push_back(std::move(id));
  }
  void notify(const std::string& method, json params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }
  void bad(unsigned which) {
    server_.Receive(kBadFrames[which % std::size(kBadFrames)]);
    ++skipped_;
  }
  void round() {
    server_.Process();
    FUZZ_CHECK(!server_.Exited(), "only exit ends the session");
    server_.Publish();
  }
  json someId(unsigned b) const { return sent_.empty() ? json(0) : sent_[b % sent_.size()]; }

  // The answers, checked against the requests.
  void check() {
    lsp::FrameReader frames;
    frames.Feed(out_.data);
    std::map<std::string, int> answered;
    std::size_t anonymous = 0;
    while (std::optional<lsp::Frame> f = frames.Next()) {
      FUZZ_CHECK(f->What == lsp::Frame::Kind::Message, "the server writes whole frames");
      const json m = json::parse(f->Body, nullptr, false);
      FUZZ_CHECK(m.is_object(), "of JSON objects");
      if (m.contains("method") || !m.contains("id")) continue;  // its own notifications
      if (m["id"].is_null()) {
        ++anonymous;
        continue;
      }
      ++answered[lsp::Dump(m["id"])];
    }
    FUZZ_CHECK(frames.Buffered() == 0, "and nothing else");
    FUZZ_CHECK(answered.size() == asked_.size(), "no answer to what was not asked");
    for (const auto& [id, n] : asked_) {
      auto it = answered.find(id);
      FUZZ_CHECK(it != answered.end() && it->second == n, "every request gets one answer");
    }
    FUZZ_CHECK(anonymous == skipped_, "and each skipped frame one error without an id");
  }

 private:
  void send(const json& m) { server_.Receive(lsp::Framed(lsp::Dump(m))); }

  fuzz::KeepWriter out_;
  lsp::Server server_;
  std::vector<json> sent_;
  std::map<std::string, int> asked_;  // request ids, as text, and how often sent
  std::size_t skipped_ = 0;
};

json position(script& s) { return {{"line", s.byte() % 8}, {"character", s.byte() % 24}}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string>& dirs = folders();
  for (const std::string& dir : dirs) makeTable(dir, 5, {});
  script s(fuzz::Text(data, size));
  session lsp;
  int id = 1;
  lsp.request(id++, "initialize",
              {{"capabilities", json::object()},
               {"rootUri", lsp::UriOfPath(dirs[0])},
               {"initializationOptions", {{"inlayHints", true}}}});
  lsp.notify("initialized", json::object());
  auto uri = [&](unsigned b) {
    return lsp::UriOfPath(dirs[b % dirs.size()] + (b / 4 % 2 ? "/b.asm" : "/a.asm"));
  };
  static constexpr const char* kAt[] = {
      "textDocument/hover",      "textDocument/completion",        "textDocument/definition",
      "textDocument/references", "textDocument/documentHighlight", "textDocument/prepareRename",
      "textDocument/rename",     "textDocument/signatureHelp"};
  static constexpr const char* kWhole[] = {"textDocument/documentSymbol",
                                           "textDocument/formatting",
                                           "textDocument/foldingRange",
                                           "textDocument/semanticTokens/full",
                                           "textDocument/semanticTokens/range",
                                           "textDocument/codeAction",
                                           "textDocument/inlayHint"};
  while (s.more()) {
    switch (s.byte() % 12) {
      case 0:
        lsp.notify("textDocument/didOpen", {{"textDocument",
                                             {{"uri", uri(s.byte())},
                                              {"languageId", "menuasm"},
                                              {"version", 1},
                                              {"text", s.text()}}}});
        break;
      case 1: {
        const std::string doc = uri(s.byte());
        const json range = {{"start", position(s)}, {"end", position(s)}};
        lsp.notify("textDocument/didChange",
                   {{"textDocument", {{"uri", doc}, {"version", 2}}},
                    {"contentChanges", {{{"range", range}, {"text", s.text()}}}}});
        break;
      }
      case 2:
        lsp.notify("textDocument/didChange", {{"textDocument", {{"uri", uri(s.byte())}}},
                                              {"contentChanges", {{{"text", s.text()}}}}});
        break;
      case 3:
        lsp.notify("textDocument/didClose", {{"textDocument", {{"uri", uri(s.byte())}}}});
        break;
      case 4: {
        const std::string doc = uri(s.byte());
        const char* method = kAt[s.byte() % std::size(kAt)];
        json params = {{"textDocument", {{"uri", doc}}}, {"position", position(s)}};
        if (std::string_view(method) == "textDocument/rename") params["newName"] = s.text();
        lsp.request(id++, method, std::move(params));
        break;
      }
      case 5: {
        const char* method = kWhole[s.byte() % std::size(kWhole)];
        json params = {{"textDocument", {{"uri", uri(s.byte())}}}};
        params["range"] = {{"start", position(s)}, {"end", position(s)}};
        params["context"] = {{"diagnostics", json::array()}};
        lsp.request(id++, method, std::move(params));
        break;
      }
      case 6:
        // A string id, and a method the server does not know.
        lsp.request("s" + std::to_string(id++), "no/such", json::object());
        break;
      case 7:
        lsp.notify("$/cancelRequest", {{"id", lsp.someId(s.byte())}});
        break;
      case 8: {
        const unsigned kind = s.byte();
        makeTable(dirs[kind / 8 % dirs.size()], kind, s.text());
        break;
      }
      case 9:
        lsp.bad(s.byte());
        break;
      case 10: {
        const unsigned b = s.byte();
        const json table = b % 3 == 0 ? json(nullptr) : json(dirs[b % 3] + "/flags.csv");
        lsp.notify("workspace/didChangeConfiguration",
                   {{"settings", {{"menuasm", {{"flagTable", table}}}}}});
        break;
      }
      default:
        lsp.round();
        break;
    }
  }
  lsp.request(id++, "shutdown", nullptr);
  lsp.round();
  lsp.check();
  return 0;
}
