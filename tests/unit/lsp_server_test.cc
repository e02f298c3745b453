// The server on recorded frames: the lifecycle and every JSON-RPC error it
// names, cancellation, diagnostics through edits, and the flag table: its
// records in hovers, completions and definitions, its own errors, and a
// change to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/format.h"
#include "lsp/frame.h"
#include "lsp/server.h"
#include "tests/support/files.h"
#include "tests/unit/lsp_session.h"

namespace {

using lsp::json;
using lsptest::diagnostics;
using lsptest::session;

TEST(LspServer, EveryBadMessageGetsTheErrorTheProtocolNamesAndTheServerReadsOn) {
  session s;
  const std::string uri = "file:///nowhere/a.asm";
  struct Step {
    std::string send;  // a raw frame body
    json id;           // of the expected answer
    int code;          // 0 for a result
  };
  const Step steps[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{}})", 1, -32002},
      {R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{}})", nullptr, -1},  // dropped
      {R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{"capabilities":{}}})", 2, 0},
      {R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{}})", 3, -32600},
      {R"({"jsonrpc":"2.0","id":4,"method":"no/such","params":{}})", 4, -32601},
      {R"({"jsonrpc":"2.0","method":"no/such"})", nullptr, -1},  // a notification: no answer
      {R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"textDocument":{"uri":")" +
           uri + R"("},"position":{"line":0,"character":0}}})",
       5, -32602},
      {R"({"jsonrpc":"2.0","id":6,"method":"textDocument/hover","params":"x"})", 6, -32602},
      {R"({"jsonrpc":"2.0","id":7,"method)", nullptr, -32700},
      {R"([1,2])", nullptr, -32600},
      {R"({"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"})", nullptr, -32600},
      {R"({"jsonrpc":"1.0","id":8,"method":"shutdown"})", 8, -32600},
      {R"({"jsonrpc":"2.0","id":9})", nullptr, -1},  // a response to nothing
      {R"({"jsonrpc":"2.0","id":10,"method":"shutdown"})", 10, 0},
      {R"({"jsonrpc":"2.0","id":11,"method":"textDocument/hover","params":{}})", 11, -32600},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.send);
    s.server.Receive(lsp::Framed(step.send));
    std::vector<json> got = s.round();
    if (step.code == -1) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["id"], step.id);
    if (step.code == 0) {
      EXPECT_TRUE(got[0].contains("result"));
    } else {
      EXPECT_EQ(got[0]["error"]["code"], step.code);
    }
  }
  s.server.Receive("Content-Length: x\r\n\r\n");
  EXPECT_EQ(s.round().at(0)["error"]["code"], -32700);
  s.notify("exit");
  s.round();
  EXPECT_TRUE(s.server.Exited());
  EXPECT_EQ(s.server.ExitStatus(), 0);

  session quitter;
  quitter.start();
  quitter.notify("exit");
  quitter.round();
  EXPECT_EQ(quitter.server.ExitStatus(), 1);  // no shutdown first
}

TEST(LspServer, ARequestCancelledWhileWaitingIsAnsweredAsCancelled) {
  session s;
  s.start();
  const std::string uri = "file:///nowhere/a.asm";
  s.open(uri, "HALT\n");
  s.request(2, "textDocument/hover", session::at(uri, 0, 0));
  s.request(3, "textDocument/hover", session::at(uri, 0, 0));
  s.notify("$/cancelRequest", {{"id", 2}});
  s.notify("$/cancelRequest", {{"id", "3"}});  // a string: not the request 3
  std::vector<json> got = s.round();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0]["id"], 2);
  EXPECT_EQ(got[0]["error"]["code"], -32800);
  EXPECT_EQ(got[1]["id"], 3);
  EXPECT_NE(got[1]["result"]["contents"]["value"].get<std::string>().find("00 07"),
            std::string::npos);
}

TEST(LspServer, DiagnosticsFollowEditsWithTheirTokensRanges) {
  session s;
  s.start();
  const std::string uri = "file:///nowhere/a.asm";
  s.open(uri, "LOAD greeting 32\nload foo\nMOVE foo 032\n");
  std::vector<json> got;
  EXPECT_EQ(
      diagnostics(s.round(), uri),
      (std::vector<std::string>{
          "1:0-4 1 mnemonics are written in capitals: 'LOAD'",
          "2:9-12 2 [leading-zero] number '032' has a leading zero and is read in base 8 as 26",
          "2:9-12 2 [number-as-text] number '032' is written as the text \"26\", not as a "
          "number"}));
  // Two changes in one notification, the second on the text the first left.
  s.notify(
      "textDocument/didChange",
      {{"textDocument", {{"uri", uri}, {"version", 2}}},
       {"contentChanges",
        {{{"range",
           {{"start", {{"line", 1}, {"character", 0}}}, {"end", {{"line", 1}, {"character", 4}}}}},
          {"text", "LOAD"}},
         {{"range",
           {{"start", {{"line", 2}, {"character", 9}}}, {"end", {{"line", 2}, {"character", 12}}}}},
          {"text", "bar baz"}}}}});
  EXPECT_EQ(diagnostics(s.round(), uri),
            std::vector<std::string>{
                "2:13-16 2 [dropped-operand] operand 'baz' is not written to the bytecode"});
  // A note becomes related information at its own place.
  const std::string menu = "file:///nowhere/menu.asm";
  s.open(menu, "DOWN a 1 x\nDOWN b 1 y\nHALT\n");
  got = s.round();
  ASSERT_EQ(got.size(), 1u);
  const json& d = got[0]["params"]["diagnostics"].at(0);
  EXPECT_EQ(d["code"], "duplicate-choice");
  EXPECT_EQ(d["relatedInformation"].at(0), json({{"location",
                                                  {{"uri", menu},
                                                   {"range",
                                                    {{"start", {{"line", 0}, {"character", 7}}},
                                                     {"end", {{"line", 0}, {"character", 8}}}}}}},
                                                 {"message", "first taken here"}}));
  s.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
  got = s.round();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0]["params"]["diagnostics"].empty());
}

TEST(LspServer, TheFlagTableBesideTheSourceInHoversCompletionsAndDefinitions) {
  testsupport::TempDir dir("lsp-server");
  const std::string table = dir / "flags.csv";
  // The record of blocked stands on line 4, after an empty line and a
  // record whose quoted field spans two lines.
  ASSERT_TRUE(testsupport::WriteBytes(
      table, "flag,retry,10,\"try\nagain\"\n\nflag,blocked,9,the user is blocked\n"));
  const std::string uri = lsp::UriOfPath(dir / "main.asm");
  session s;
  s.start();
  s.open(uri, "CATCH locked blocked 1\nCROAK nothing 1\n");
  EXPECT_EQ(diagnostics(s.round(), uri),
            std::vector<std::string>{"1:6-13 1 unknown flag 'nothing': the table " + table +
                                     " has no such name"});

  s.request(2, "textDocument/hover", session::at(uri, 0, 15));
  s.request(3, "textDocument/definition", session::at(uri, 0, 14));
  s.request(4, "textDocument/completion", session::at(uri, 0, 13));
  s.request(5, "textDocument/completion", session::at(uri, 1, 2));
  std::vector<json> got = s.round();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0]["result"]["contents"]["value"], "flag `blocked` = 9 — the user is blocked");
  EXPECT_EQ(got[1]["result"]["uri"], lsp::UriOfPath(table));
  EXPECT_EQ(got[1]["result"]["range"]["start"], json({{"line", 3}, {"character", 5}}));
  std::vector<std::string> labels;
  for (const json& i : got[2]["result"]["items"])
    labels.push_back(i["label"].get<std::string>() + " " + i["detail"].get<std::string>());
  // The flag slot: flag names only.
  EXPECT_EQ(labels, (std::vector<std::string>{"retry flag 10", "blocked flag 9"}));
  EXPECT_EQ(got[3]["result"]["items"][0]["label"], "NOOP");

  // The table changes on disk: the source is checked against the new one.
  ASSERT_TRUE(testsupport::WriteBytes(table, "flag,nothing,12\nflag,blocked,9\n"));
  s.request(6, "textDocument/hover", session::at(uri, 1, 8));
  got = s.round();
  EXPECT_EQ(diagnostics(got, uri), std::vector<std::string>{});
  // A table that does not load: its error on its own document.
  ASSERT_TRUE(testsupport::WriteBytes(table, "flag,blocked,9\nflag,a\"b,9\n"));
  got = s.round();
  EXPECT_EQ(diagnostics(got, lsp::UriOfPath(table)).size(), 1u);
  EXPECT_EQ(diagnostics(got, lsp::UriOfPath(table))[0].substr(0, 8), "1:6-7 1 ");
}

TEST(LspServer, TheTableNamedByTheInitOptionsAndByTheSettings) {
  testsupport::TempDir dir("lsp-server");
  ASSERT_TRUE(testsupport::WriteBytes(dir / "one.csv", "flag,blocked,9\n"));
  ASSERT_TRUE(testsupport::WriteBytes(dir / "two.csv", "flag,other,9\n"));
  const std::string uri = lsp::UriOfPath(dir / "sub/main.asm");
  session s;
  s.start({{"rootUri", lsp::UriOfPath(dir.path().string())},
           {"initializationOptions", {{"flagTable", "one.csv"}}}});
  s.open(uri, "CATCH x blocked 1\n");
  EXPECT_EQ(diagnostics(s.round(), uri), std::vector<std::string>{});
  s.notify("workspace/didChangeConfiguration",
           {{"settings", {{"menuasm", {{"flagTable", "two.csv"}}}}}});
  EXPECT_EQ(diagnostics(s.round(), uri),
            std::vector<std::string>{"0:8-15 1 unknown flag 'blocked': the table " +
                                     (dir / "two.csv") + " has no such name"});
}

// The settings that the server asks for, once initialized and again when
// the client says they changed; the answer null goes back to the table
// beside the source. A configured table is read again when it changes.
TEST(LspServer, TheTableNamedByTheSettingsTheServerAsksFor) {
  testsupport::TempDir dir("lsp-server");
  ASSERT_TRUE(testsupport::WriteBytes(dir / "one.csv", "flag,blocked,9\n"));
  ASSERT_TRUE(testsupport::WriteBytes(dir / "two.csv", "flag,other,9\n"));
  const std::string uri = lsp::UriOfPath(dir / "main.asm");
  session s;
  s.request(1, "initialize",
            {{"rootUri", lsp::UriOfPath(dir.path().string())},
             {"capabilities", {{"workspace", {{"configuration", true}}}}}});
  s.notify("initialized");
  std::vector<json> got = s.round();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["result"]["capabilities"]["documentFormattingProvider"], true);
  // The server's own requests: the settings of the section menuasm.
  auto asked = [](const json& m) {
    return m.value("method", "") == "workspace/configuration" &&
           m["params"]["items"] == json::array({{{"section", "menuasm"}}});
  };
  ASSERT_TRUE(asked(got[1]));
  const std::string unknown = "0:8-15 1 unknown flag 'blocked': the table ";
  s.open(uri, "CATCH x blocked 1\n");
  s.send({{"jsonrpc", "2.0"}, {"id", got[1]["id"]}, {"result", {{{"flagTable", "one.csv"}}}}});
  EXPECT_EQ(diagnostics(s.round(), uri), std::vector<std::string>{});

  s.notify("workspace/didChangeConfiguration", {{"settings", nullptr}});
  got = s.round();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(asked(got[0]));
  s.send({{"jsonrpc", "2.0"}, {"id", got[0]["id"]}, {"result", {{{"flagTable", "two.csv"}}}}});
  EXPECT_EQ(diagnostics(s.round(), uri),
            std::vector<std::string>{unknown + (dir / "two.csv") + " has no such name"});

  ASSERT_TRUE(testsupport::WriteBytes(dir / "two.csv", "flag,other,9\nflag,blocked,10\n"));
  EXPECT_EQ(diagnostics(s.round(), uri), std::vector<std::string>{});

  // No setting: flags.csv beside the source, which is not there.
  s.notify("workspace/didChangeConfiguration", {{"settings", nullptr}});
  got = s.round();
  ASSERT_EQ(got.size(), 1u);
  s.send({{"jsonrpc", "2.0"}, {"id", got[0]["id"]}, {"result", {nullptr}}});
  got = s.round();
  ASSERT_EQ(diagnostics(got, uri).size(), 1u);
  EXPECT_NE(diagnostics(got, uri)[0].find("blocked"), std::string::npos);
}

// A table that does not load is one diagnostic on the source, which names
// the table and says what is wrong with it, with its place in the table;
// the CATCH and CROAK lines wait for it instead of each asking whether -f
// was forgotten, while other lines are checked as ever. A named table that
// is not there is the same; one beside the source is only optional.
TEST(LspServer, ATableThatDoesNotLoadIsOneDiagnosticOnTheSource) {
  testsupport::TempDir dir("lsp-server");
  const std::string table = dir / "flags.csv";
  ASSERT_TRUE(testsupport::WriteBytes(table, "flag,blocked,9\nflag,a\"b,9\n"));
  const std::string uri = lsp::UriOfPath(dir / "main.asm");
  session s;
  s.start();
  s.open(uri, "CATCH x blocked 1\nCROAK retry 0\nload foo\n");
  std::vector<json> got = s.round();
  EXPECT_EQ(diagnostics(got, uri),
            (std::vector<std::string>{
                "0:0-5 1 the flag table flags.csv could not be read: line 2, column 7: a double "
                "quote can only open a field that it begins",
                "2:0-4 1 mnemonics are written in capitals: 'LOAD'"}));
  for (const json& m : got) {
    if (m.value("method", "") != "textDocument/publishDiagnostics" || m["params"]["uri"] != uri)
      continue;
    const json& related = m["params"]["diagnostics"][0]["relatedInformation"][0]["location"];
    EXPECT_EQ(related["uri"], lsp::UriOfPath(table));
    EXPECT_EQ(related["range"]["start"], json({{"line", 1}, {"character", 6}}));
  }
  // Mended on disk: the flag lines are checked through it again.
  ASSERT_TRUE(testsupport::WriteBytes(table, "flag,blocked,9\n"));
  s.server.Publish();
  EXPECT_EQ(diagnostics(s.round(), uri),
            (std::vector<std::string>{
                "1:6-11 1 unknown flag 'retry': the table " + table + " has no such name",
                "2:0-4 1 mnemonics are written in capitals: 'LOAD'"}));

  session named;
  named.start({{"initializationOptions", {{"flagTable", dir / "none.csv"}}}});
  named.open(uri, "CROAK retry 0\n");
  EXPECT_EQ(diagnostics(named.round(), uri),
            std::vector<std::string>{
                "0:0-5 1 the flag table none.csv could not be read: it is not there"});
}

// A client that can watch files is asked to watch the tables, and the
// server then has no need to look at them by itself; one that cannot, or
// that refuses, leaves the looking to the server.
TEST(LspServer, TheTablesAreWatchedWhereTheClientCanAndLookedAtWhereItCannot) {
  testsupport::TempDir dir("lsp-server");
  ASSERT_TRUE(testsupport::WriteBytes(dir / "flags.csv", "flag,blocked,9\n"));
  const std::string uri = lsp::UriOfPath(dir / "main.asm");
  auto registration = [](const std::vector<json>& got) -> const json* {
    for (const json& m : got) {
      if (m.value("method", "") == "client/registerCapability") return &m;
    }
    return nullptr;
  };

  session plain;
  plain.request(1, "initialize", {{"capabilities", json::object()}});
  plain.notify("initialized");
  EXPECT_EQ(registration(plain.round()), nullptr);
  EXPECT_FALSE(plain.server.PollsTables());  // no table read yet
  plain.open(uri, "CATCH x blocked 1\n");
  plain.round();
  EXPECT_TRUE(plain.server.PollsTables());

  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    session watched;
    watched.request(
        1, "initialize",
        {{"capabilities",
          {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}}}});
    watched.notify("initialized");
    std::vector<json> got = watched.round();
    const json* r = registration(got);
    ASSERT_NE(r, nullptr);
    const json& only = (*r)["params"]["registrations"][0];
    EXPECT_EQ(only["method"], "workspace/didChangeWatchedFiles");
    EXPECT_EQ(only["registerOptions"]["watchers"][0]["globPattern"], "**/*.csv");
    if (refused) {
      watched.send({{"jsonrpc", "2.0"},
                    {"id", (*r)["id"]},
                    {"error", {{"code", -32601}, {"message", "no"}}}});
    } else {
      watched.send({{"jsonrpc", "2.0"}, {"id", (*r)["id"]}, {"result", nullptr}});
    }
    watched.open(uri, "CATCH x blocked 1\n");
    EXPECT_EQ(diagnostics(watched.round(), uri), std::vector<std::string>{});
    EXPECT_EQ(watched.server.PollsTables(), refused);
  }
}

// Formatting gives asm-fmt's layout by one edit of the lines that change;
// a source that no grammar reads gets no edits, and a line in the log.
TEST(LspServer, FormattingEditsOnlyTheLinesThatChange) {
  struct Case {
    std::string text;
    int fromLine, toLine;  // the edit's lines; -1 for no edit
  };
  const Case cases[] = {
      {"HALT\nMOVE   a\nHALT\n", 1, 2},
      {"HALT\nMOVE a\nHALT\n", -1, -1},
      {"  HALT\n", 0, 1},
      {"HALT\n\n\n\nHALT\n", 2, 4},
      {"LOAD a 1 # x\nMOVE bb # y\n\nHALT   # z\n", 0, 4},
      {"HALT\r\nMOVE a\r\n", 0, 2},
      {"HALT\n\n", 1, 2},
      {"HALT\nMOVE a\n# end", -1, -1},
      {"MOVE \"a\"\n", -1, -1},
      {"\nHALT\n", -1, -1},
  };
  session s;
  s.start();
  int id = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string uri = "file:///nowhere/f" + std::to_string(id) + ".asm";
    s.open(uri, c.text);
    s.round();
    s.request(
        id++, "textDocument/formatting",
        {{"textDocument", {{"uri", uri}}}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}});
    std::vector<json> got = s.round();
    ASSERT_FALSE(got.empty());
    const json& edits = got.back()["result"];
    ASSERT_TRUE(edits.is_array());
    support::Result<std::string> formatted = layout::Format(c.text);
    if (c.fromLine < 0) {
      EXPECT_TRUE(edits.empty());
      EXPECT_EQ(got.size(), formatted ? 1u : 2u);  // the log's line for a refusal
      if (!formatted) {
        EXPECT_EQ(got[0]["method"], "window/logMessage");
      }
      continue;
    }
    ASSERT_EQ(edits.size(), 1u);
    const json& range = edits[0]["range"];
    EXPECT_EQ(range["start"], json({{"line", c.fromLine}, {"character", 0}}));
    EXPECT_EQ(range["end"], json({{"line", c.toLine}, {"character", 0}}));
    lsp::Document doc(c.text);
    const std::size_t from =
        doc.Offset({range["start"]["line"], range["start"]["character"]}, lsp::Encoding::Utf16);
    const std::size_t to =
        doc.Offset({range["end"]["line"], range["end"]["character"]}, lsp::Encoding::Utf16);
    doc.Replace(from, to, edits[0]["newText"].get<std::string>());
    ASSERT_TRUE(formatted);
    EXPECT_EQ(doc.Text(), *formatted);
  }
}

}  // namespace
