// The server against what a hostile client or workspace sends: bodies too
// deep or too many to parse, ids it must not turn into text, frames it
// cannot use, and tables that outlive the sources that used them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lsp/frame.h"
#include "lsp/protocol.h"
#include "lsp/server.h"
#include "tests/support/files.h"
#include "tests/unit/lsp_session.h"

namespace {

using lsp::json;
using lsptest::session;

// An id may be any JSON from the client, and so may any value: a body
// nested deeper than the stack can dump, or of more values than are worth
// a tree some 25 times its size, is refused unparsed, with a null id, and
// the server reads on.
TEST(LspServer, AMessageNestedTooDeepOrOfTooManyValuesIsRefusedUnparsed) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Values count as opening brackets and commas, and the body itself.
  auto values = [](std::size_t n, std::string_view each) {
    std::string out = "[";
    for (std::size_t k = 1; k < n; ++k) out.append(each).append(",");
    return out.append(each).append("]");
  };
  const std::string many = values(lsp::MAX_VALUES / 2, "[]");
  const std::string bodies[] = {
      R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":)" + deep + "}}",
      R"({"jsonrpc":"2.0","id":)" + deep + R"(,"method":"shutdown"})",
      R"({"jsonrpc":"1.0","id":)" + deep + "}",
      R"({"jsonrpc":"2.0","id":)" + deep + R"(,"result":)" + deep + "}",
      R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":)" + many + "}",
  };
  session s;
  s.start();
  int id = 2;
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 60));
    s.server.Receive(lsp::Framed(body));
    s.request(id, "no/such");
    std::vector<json> got = s.round();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["id"], nullptr);
    EXPECT_EQ(got[0]["error"]["code"], -32600);
    EXPECT_EQ(got.back()["id"], id++);
  }
  // At the limits, and with brackets and escaped quotes in strings.
  const std::string fits = R"({"jsonrpc":"2.0","id":1,"method":"x","params":{"a":"[["\",")" +
                           std::string(lsp::MAX_DEPTH - 2, '[') +
                           std::string(lsp::MAX_DEPTH - 2, ']') + "]}}";
  EXPECT_FALSE(lsp::TooBig(fits));
  EXPECT_TRUE(lsp::TooBig("[" + fits.substr(0, fits.size() - 1) + "]}"));
  EXPECT_FALSE(lsp::TooBig(values(lsp::MAX_VALUES - 1, "0")));
  EXPECT_TRUE(lsp::TooBig(values(lsp::MAX_VALUES, "0")));
}

// After a header that gives no usable length, or a body longer than its
// length, the frame that follows is read as it was sent.
TEST(LspServer, OneBadFrameCostsThatFrameAlone) {
  const std::string bad[] = {
      "Content-Length: abc\r\n\r\n{}",
      "Content-Type: x\r\n\r\n{}",
      "Content-Length: -5\r\n\r\n{}",
      "Content-Length: 1e3\r\n\r\n{}",
      "Content-Length: 9223372036854775808\r\n\r\n{}",
      "Content-Length: 5\r\n\r\n{\"jsonrpc\":\"2.0\"}",
  };
  for (const std::string& frame : bad) {
    SCOPED_TRACE(frame);
    session s;
    s.server.Receive(frame);
    s.request(1, "initialize", {{"capabilities", json::object()}});
    std::vector<json> got = s.round();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["id"], nullptr);
    EXPECT_EQ(got[0]["error"]["code"], -32700);
    EXPECT_EQ(got[1]["id"], 1);
    EXPECT_TRUE(got[1].contains("result"));
  }
}

// A table stays loaded while an open source uses it; then it is dropped,
// with its diagnostics, and no longer looked at.
TEST(LspServer, ATableThatNoOpenSourceUsesIsDropped) {
  testsupport::TempDir dir("lsp-server");
  const std::string table = dir / "flags.csv";
  const std::string tableUri = lsp::UriOfPath(table);
  ASSERT_TRUE(testsupport::WriteBytes(table, "flag,a\"b,9\n"));
  const std::string a = lsp::UriOfPath(dir / "a.asm"), b = lsp::UriOfPath(dir / "b.asm");
  auto aboutTable = [&](const std::vector<json>& got) {
    std::vector<std::size_t> counts;
    for (const json& m : got) {
      if (m.value("method", "") == "textDocument/publishDiagnostics" &&
          m["params"]["uri"] == tableUri)
        counts.push_back(m["params"]["diagnostics"].size());
    }
    return counts;
  };
  session s;
  s.start();
  s.open(a, "HALT\n");
  s.open(b, "HALT\n");
  EXPECT_EQ(aboutTable(s.round()), std::vector<std::size_t>{1});
  s.notify("textDocument/didClose", {{"textDocument", {{"uri", a}}}});
  EXPECT_EQ(aboutTable(s.round()), std::vector<std::size_t>{});
  s.notify("textDocument/didClose", {{"textDocument", {{"uri", b}}}});
  EXPECT_EQ(aboutTable(s.round()), std::vector<std::size_t>{0});
  ASSERT_TRUE(testsupport::WriteBytes(table, "flag,x,y\n"));
  EXPECT_EQ(aboutTable(s.round()), std::vector<std::size_t>{});
  s.open(a, "HALT\n");
  EXPECT_EQ(aboutTable(s.round()), std::vector<std::size_t>{1});
}

}  // namespace
