// The built asm-lsp opened on a hostile workspace: a flag table that is a
// FIFO, a symlink to /dev/zero, a directory, a 2 GB sparse file or a file
// it may not read, then replaced by a good table while the source is open.
// Every request must still be answered, and the table's problem published
// on the table; a server that blocks or reads without end never answers,
// which the generous wait below catches (the speed is not what is tested).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// How long an answer may take before the server counts as stuck.
constexpr auto kPatience = std::chrono::seconds(20);

// asm-lsp as a child on two pipes, driven message by message.
class server {
 public:
  explicit server(const std::string& cwd) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    toServer_ = in[1];
    fromServer_ = out[0];
    command_.binary = ASM_LSP_BINARY;
    command_.argv = {"asm-lsp"};
    command_.cwd = cwd;
    command_.in = testsupport::Redirect::Fd(in[0]);
    command_.out = testsupport::Redirect::Fd(out[1]);
    command_.err = testsupport::Redirect::Null();
    // A server that reads without end fails here instead of taking the
    // machine's memory; sanitizer builds reserve more than this themselves.
    if (!testsupport::kAddressSanitizer) {
      command_.childSetup = [] {
        const rlimit cap{std::size_t{1} << 30, std::size_t{1} << 30};
        return setrlimit(RLIMIT_AS, &cap) == 0;
      };
    }
    runner_ = std::thread([this, in0 = in[0], out1 = out[1]] {
      outcome_ = testsupport::Run(command_);
      ::close(in0);
      ::close(out1);
    });
  }
  ~server() {
    if (toServer_ >= 0) ::close(toServer_);
    if (runner_.joinable()) runner_.join();  // the child's alarm ends one that hangs
    if (fromServer_ >= 0) ::close(fromServer_);
  }

  void send(const json& m) {
    const std::string body = m.dump();
    const std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    ASSERT_EQ(::write(toServer_, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  }
  void request(int id, const std::string& method, json params) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
  }
  void notify(const std::string& method, json params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }

  // The first message not taken yet that satisfies `wanted`, read when it
  // has not come yet; nothing if none comes in time.
  std::optional<json> until(const std::function<bool(const json&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      while (std::optional<json> m = frame()) unread_.push_back(std::move(*m));
      for (auto it = unread_.begin(); it != unread_.end(); ++it) {
        if (!wanted(*it)) continue;
        json m = std::move(*it);
        unread_.erase(it);
        return m;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fromServer_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char buffer[1 << 16];
      const ssize_t n = ::read(fromServer_, buffer, sizeof buffer);
      if (n <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  std::optional<json> answer(int id) {
    return until([id](const json& m) { return m.contains("id") && m["id"] == id; });
  }
  // The next diagnostics published for `uri`.
  std::optional<json> diagnostics(const std::string& uri) {
    std::optional<json> got = until([&](const json& m) {
      return m.value("method", "") == "textDocument/publishDiagnostics" &&
             m["params"]["uri"] == uri;
    });
    if (!got) return std::nullopt;
    return (*got)["params"]["diagnostics"];
  }

  // The child's end, once it is told to exit.
  testsupport::Outcome finish() {
    ::close(toServer_);
    toServer_ = -1;
    runner_.join();
    return outcome_;
  }

 private:
  std::optional<json> frame() {
    const std::size_t end = pending_.find("\r\n\r\n");
    if (end == std::string::npos) return std::nullopt;
    const std::size_t length = std::stoul(pending_.substr(pending_.find(':') + 1, end));
    if (pending_.size() < end + 4 + length) return std::nullopt;
    json m = json::parse(pending_.substr(end + 4, length));
    pending_.erase(0, end + 4 + length);
    return m;
  }

  testsupport::Command command_;
  testsupport::Outcome outcome_;
  std::thread runner_;
  int toServer_ = -1, fromServer_ = -1;
  std::string pending_;
  std::vector<json> unread_;
};

struct Workspace {
  std::string name;
  // Makes the table at the path given; false when it cannot.
  std::function<bool(const std::string&)> make;
  std::string problem;  // the table's diagnostic
  bool named = false;   // the table is named by initializationOptions, not found beside the source
};

void PrintTo(const Workspace& w, std::ostream* os) { *os << w.name; }

class LspWorkspace : public testing::TestWithParam<Workspace> {};

TEST_P(LspWorkspace, EveryRequestIsAnsweredAndTheTableSaysWhy) {
  const Workspace& w = GetParam();
  if (w.name == "unreadable" && ::geteuid() == 0) {
    GTEST_SKIP() << "running as root, which reads a file whatever its mode";
  }
  testsupport::TempDir dir("lsp-workspace");
  ASSERT_FALSE(dir.path().empty());
  fs::create_directory(dir.path() / "tables");
  const std::string table = w.named ? dir / "tables/named.csv" : dir / "flags.csv";
  ASSERT_TRUE(w.make(table)) << table;
  const std::string source = "file://" + (dir / "main.asm");
  const std::string tableUri = "file://" + table;

  server lsp(dir.path().string());
  json init = {{"rootUri", "file://" + dir.path().string()}, {"capabilities", json::object()}};
  if (w.named) init["initializationOptions"] = {{"flagTable", "tables/named.csv"}};
  lsp.request(1, "initialize", init);
  ASSERT_TRUE(lsp.answer(1)) << "no answer to initialize";
  lsp.notify("initialized", json::object());
  lsp.notify("textDocument/didOpen", {{"textDocument",
                                       {{"uri", source},
                                        {"languageId", "menuasm"},
                                        {"version", 1},
                                        {"text", "CATCH locked blocked 1\n"}}}});
  const json at = {{"textDocument", {{"uri", source}}},
                   {"position", {{"line", 0}, {"character", 15}}}};
  lsp.request(2, "textDocument/hover", at);
  ASSERT_TRUE(lsp.answer(2)) << "no answer to a hover with the table there";
  std::optional<json> problem = lsp.diagnostics(tableUri);
  ASSERT_TRUE(problem);
  ASSERT_EQ(problem->size(), 1u) << problem->dump();
  EXPECT_EQ((*problem)[0]["message"], w.problem);
  ASSERT_TRUE(lsp.diagnostics(source));

  // The table is replaced by a good one while the source is open.
  const std::string good = dir / "tables/good.csv";
  ASSERT_TRUE(testsupport::WriteBytes(good, "flag,blocked,9,the user is blocked\n"));
  std::error_code ec;
  fs::remove_all(table, ec);
  fs::rename(good, table, ec);
  ASSERT_FALSE(ec) << ec.message();
  lsp.request(3, "textDocument/hover", at);
  std::optional<json> hover = lsp.answer(3);
  ASSERT_TRUE(hover) << "no answer to a hover once the table was replaced";
  problem = lsp.diagnostics(tableUri);
  ASSERT_TRUE(problem);
  EXPECT_TRUE(problem->empty()) << problem->dump();
  // A publication may have caught the moment with no table at all; the
  // one after this request has the new table.
  ASSERT_TRUE(lsp.until([&](const json& m) {
    return m.value("method", "") == "textDocument/publishDiagnostics" &&
           m["params"]["uri"] == source && m["params"]["diagnostics"].empty();
  })) << "the source was never checked against the new table";
  lsp.request(4, "textDocument/hover", at);
  hover = lsp.answer(4);
  ASSERT_TRUE(hover);
  EXPECT_EQ((*hover)["result"]["contents"]["value"], "flag `blocked` = 9 — the user is blocked");

  lsp.request(5, "shutdown", nullptr);
  ASSERT_TRUE(lsp.answer(5));
  lsp.notify("exit", nullptr);
  const testsupport::Outcome end = lsp.finish();
  EXPECT_EQ(end.error, "");
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.status, 0);
}

const std::string kNotRegular = "cannot read file: not a regular file";

INSTANTIATE_TEST_SUITE_P(
    Tables, LspWorkspace,
    testing::Values(
        Workspace{"fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
                  kNotRegular},
        Workspace{"zero",
                  [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; },
                  kNotRegular},
        Workspace{"named_zero",
                  [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; },
                  kNotRegular, true},
        Workspace{"directory", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; },
                  "cannot read file: is a directory"},
        Workspace{"sparse",
                  [](const std::string& p) {
                    return testsupport::WriteBytes(p, "flag,blocked,9\n") &&
                           ::truncate(p.c_str(), off_t{2} << 30) == 0;
                  },
                  "cannot read file: its size 2147483648 is past the limit of 16777216"},
        Workspace{"unreadable",
                  [](const std::string& p) {
                    return testsupport::WriteBytes(p, "flag,blocked,9\n") &&
                           ::chmod(p.c_str(), 0) == 0;
                  },
                  "cannot open file: permission denied"}),
    [](const testing::TestParamInfo<Workspace>& param) { return param.param.name; });

}  // namespace
