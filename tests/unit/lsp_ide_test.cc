// The server's editing features on recorded frames: quick fixes applied
// until no diagnostic is left, a fix in the flag table, semantic tokens
// with UTF-16 positions past non-ASCII comments, folding, the outline and
// workspace symbols.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lex/classes.h"
#include "tests/support/files.h"
#include "tests/unit/lsp_session.h"

namespace {

using lsp::json;
using lsptest::session;

// The text with `edits` (TextEdits in positions of ASCII text) applied.
std::string applied(std::string text, json edits) {
  auto offset = [&](const json& p) {
    std::size_t at = 0;
    for (int line = p["line"].get<int>(); line > 0; --line) at = text.find('\n', at) + 1;
    return at + p["character"].get<std::size_t>();
  };
  // From the last, so that earlier offsets hold.
  std::sort(edits.begin(), edits.end(), [&](const json& a, const json& b) {
    // Sorting finishes before the text is touched, so the offsets compared here all refer to the
    // original.
    return offset(a["range"]["start"]) > offset(b["range"]["start"]);
  });
  for (const json& e : edits) {
    // The offsets are worked out again on the partly edited text. That is sound because the edits
    // made so far lie further on, so the newlines before this one have not moved. Edits must not
    // overlap.
    const std::size_t from = offset(e["range"]["start"]);
    text.replace(from, offset(e["range"]["end"]) - from, e["newText"].get<std::string>());
  }
  return text;
}

// Counts the diagnostics in the last publication for the URI, since a later list replaces an
// earlier one. A result of 0 stands for an empty list and for no publication at all.
std::size_t published(const std::vector<json>& got, const std::string& uri) {
  std::size_t n = 0;
  for (const json& m : got) {
    if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri)
      n = m["params"]["diagnostics"].size();
  }
  return n;
}

// The result of request `id` among what came back.
json result(const std::vector<json>& got, int id) {
  // An error response has no "result" and is passed over. The text returned at the end differs
  // from null, which is a valid answer that some tests expect.
  for (const json& m : got) {
    if (m.contains("id") && m["id"] == id && m.contains("result")) return m["result"];
  }
  return "no result";
}

// Both ends are at character 0, so the end line itself contributes no characters, and equal lines
// make an empty range at the start of that line.
json range(int fromLine, int toLine) {
  return {{"start", {{"line", fromLine}, {"character", 0}}},
          {"end", {{"line", toLine}, {"character", 0}}}};
}

TEST(LspIde, QuickFixesMendEachDiagnosticAndAreAdvertised) {
  session s;
  s.request(1, "initialize", {{"capabilities", json::object()}});
  std::vector<json> got = s.round();
  // This refers into got, so the checks on it have to come before got is assigned the next round.
  const json& caps = got[0]["result"]["capabilities"];
  EXPECT_EQ(caps["codeActionProvider"]["codeActionKinds"], json::array({"quickfix"}));
  EXPECT_EQ(caps["foldingRangeProvider"], true);
  EXPECT_EQ(caps["workspaceSymbolProvider"], true);
  EXPECT_EQ(caps["semanticTokensProvider"]["full"], true);
  // The size is compared with the scanner's own count, because the tokens carry their type as an
  // index into this legend.
  EXPECT_EQ(caps["semanticTokensProvider"]["legend"]["tokenTypes"].size(), lex::kSemanticTypes);
  s.notify("initialized");

  const std::string uri = "file:///w/a.asm";
  // Five faults, one on each line but the third: a mnemonic in small letters, a display text of
  // two words, the choice 0 used a second time, a number with a leading zero, and no line end
  // after HALT.
  const std::string text = "move main\nUP 2 my books\nUP 0 back\nUP 0 quit\nLOAD x 010\nHALT";
  s.open(uri, text);
  EXPECT_EQ(published(s.round(), uri), 5u);
  // The range ends at the start of the HALT line, yet the fix that adds a newline behind HALT is
  // still expected in the answer.
  s.request(2, "textDocument/codeAction",
            {{"textDocument", {{"uri", uri}}},
             {"range", range(0, 5)},
             {"context", {{"diagnostics", json::array()}}}});
  // The same range, but the client asks for refactorings alone, so the quick fixes must be
  // filtered out and the answer is an empty array, not null.
  s.request(3, "textDocument/codeAction",
            {{"textDocument", {{"uri", uri}}},
             {"range", range(0, 5)},
             {"context", {{"diagnostics", json::array()}, {"only", {"refactor"}}}}});
  // The caret's line only.
  s.request(
      4, "textDocument/codeAction",
      {{"textDocument", {{"uri", uri}}},
       {"range",
        {{"start", {{"line", 1}, {"character", 3}}}, {"end", {{"line", 1}, {"character", 3}}}}},
       {"context", {{"diagnostics", json::array()}}}});
  got = s.round();
  // One answer for each request and nothing else, which allows the checks below to go by position.
  ASSERT_EQ(got.size(), 3u);
  const json& actions = got[0]["result"];
  std::vector<std::string> titles;
  json edits = json::array();
  for (const json& a : actions) {
    titles.push_back(a["title"]);
    EXPECT_EQ(a["kind"], "quickfix");
    EXPECT_EQ(a["isPreferred"], true);
    EXPECT_EQ(a["diagnostics"].size(), 1u);
    // The edits of all actions are pooled and applied together, which works because each was
    // computed against the same text and no two touch the same place.
    for (const json& e : a["edit"]["changes"][uri]) edits.push_back(e);
  }
  // Choices 2 and 0 are taken, so the repeated 0 becomes 1. For 010 the fix keeps the digits and
  // drops the zero, giving 10 and not the 8 that the digits mean in octal.
  EXPECT_EQ(titles, (std::vector<std::string>{"Write 'MOVE'", "Write 'my_books'", "Write '1'",
                                              "Write '10'", "Add the line end"}));
  EXPECT_EQ(got[1]["result"], json::array());
  // The caret stands on the number 2, not on the words to be joined, so a diagnostic anywhere on
  // the caret's line is enough for its fix to be offered.
  ASSERT_EQ(got[2]["result"].size(), 1u);
  EXPECT_EQ(got[2]["result"][0]["title"], "Write 'my_books'");

  const std::string fixed = applied(text, edits);
  EXPECT_EQ(fixed, "MOVE main\nUP 2 my_books\nUP 0 back\nUP 1 quit\nLOAD x 10\nHALT\n");
  // A change without a range replaces the whole document, so the server checks the fixed text
  // afresh.
  s.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                      {"contentChanges", {{{"text", fixed}}}}});
  EXPECT_EQ(published(s.round(), uri), 0u);
}

TEST(LspIde, AnUnknownFlagIsAddedToTheTableWithTheNextFreeValue) {
  testsupport::TempDir dir("lsp-ide");
  const std::string table = dir / "flags.csv";
  // The values 8 and 9 are taken, which makes 10 the next free one. The table has to lie in the
  // source's folder for the server to find it.
  ASSERT_TRUE(testsupport::WriteBytes(table, "flag,blocked,8\nflag,retry,9\n"));
  const std::string uri = lsp::UriOfPath(dir / "main.asm");
  session s;
  s.start();
  s.open(uri, "CATCH locked frozen 1\n");
  // Takes away what opening the source published, so that the next round holds the single answer
  // that the size check expects.
  s.round();
  s.request(2, "textDocument/codeAction",
            {{"textDocument", {{"uri", uri}}},
             {"range", range(0, 0)},
             {"context", {{"diagnostics", json::array()}}}});
  std::vector<json> got = s.round();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0]["result"].size(), 1u);
  const json& add = got[0]["result"][0];
  EXPECT_EQ(add["title"], "Add 'frozen' to flags.csv");
  // Unlike the fixes inside a source, this one is not marked as preferred.
  EXPECT_FALSE(add.contains("isPreferred"));
  EXPECT_EQ(add["edit"]["changes"][lsp::UriOfPath(table)],
            json::array({{{"range", range(2, 2)}, {"newText", "flag,frozen,10\n"}}}));
}

// The tokens as "line:character+length type", the protocol's deltas undone.
std::vector<std::string> tokens(const json& result) {
  const std::vector<int> data = result["data"].get<std::vector<int>>();
  std::vector<std::string> out;
  int line = 0, character = 0;
  // A token takes five numbers: line delta, character delta, length, type and modifiers. The
  // modifiers are not shown. A group cut short at the end would be left out.
  for (std::size_t k = 0; k + 5 <= data.size(); k += 5) {
    line += data[k];
    // The character is relative to the previous token on the same line, but counts from the line's
    // start once the line changes. For example, 0,0,11 followed by 1,2,8 gives 0:0+11 and then
    // 1:2+8.
    character = data[k] != 0 ? data[k + 1] : character + data[k + 1];
    out.push_back(std::to_string(line) + ":" + std::to_string(character) + "+" +
                  std::to_string(data[k + 2]) + " " +
                  std::string(lex::SemanticLegend()[static_cast<std::size_t>(data[k + 3])]));
  }
  return out;
}

TEST(LspIde, SemanticTokensFromTheScannerInUtf16) {
  session s;
  s.start();
  const std::string uri = "file:///w/a.asm";
  // "é" is two bytes and one UTF-16 unit, "😀" four bytes and two units.
  s.open(uri, "MOVE main # é😀 x\nCATCH locked blocked 1\nDOWN a 01 to_a\nHALT\nLOAD x\"\n");
  s.request(2, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", uri}}}});
  s.request(3, "textDocument/semanticTokens/range",
            {{"textDocument", {{"uri", uri}}}, {"range", range(1, 2)}});
  std::vector<json> got = s.round();
  EXPECT_EQ(
      tokens(result(got, 2)),
      (std::vector<std::string>{
          "0:0+4 keyword", "0:5+4 variable", "0:10+7 comment", "1:0+5 keyword", "1:6+6 variable",
          "1:13+7 enumMember", "1:21+1 number", "2:0+4 macro", "2:5+1 variable", "2:7+2 number",
          "2:10+4 variable", "3:0+4 keyword", "4:0+4 keyword", "4:5+1 variable", "4:6+1 invalid"}));
  EXPECT_EQ(tokens(result(got, 3)),
            (std::vector<std::string>{"1:0+5 keyword", "1:6+6 variable", "1:13+7 enumMember",
                                      "1:21+1 number"}));
}

// A flag table open in the editor: its records as the flag loader reads
// them, fields placed as its reader cuts them (a quote ends what is typed).
TEST(LspIde, SemanticTokensOfAFlagTable) {
  session s;
  s.start();
  const std::string uri = "file:///w/flags.csv";
  // Covers a header that ends in a carriage return and newline, a description with a comma in it,
  // a quoted name, an empty line and a name that is not ASCII.
  s.open(uri,
         "name,value,description\r\nflag,blocked,9,the account, blocked\nflag,\"q\",10\n\n"
         "flag,\xc3\xa9,11\n");
  s.request(2, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", uri}}}});
  s.request(3, "textDocument/semanticTokens/range",
            {{"textDocument", {{"uri", uri}}}, {"range", range(4, 4)}});
  s.request(4, "textDocument/hover",
            {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 1}, {"character", 6}}}});
  std::vector<json> got = s.round();
  EXPECT_EQ(tokens(result(got, 2)),
            (std::vector<std::string>{"0:0+22 comment", "1:0+4 keyword", "1:5+7 enumMember",
                                      "1:13+1 number", "1:15+20 comment", "2:0+4 keyword",
                                      "2:5+3 enumMember", "4:0+4 keyword", "4:5+1 enumMember",
                                      "4:7+2 number"}));
  EXPECT_EQ(tokens(result(got, 3)),
            (std::vector<std::string>{"4:0+4 keyword", "4:5+1 enumMember", "4:7+2 number"}));
  // The other requests about a place stay the sources' own.
  bool refused = false;
  // The helper result() skips error responses, so the error has to be looked for here.
  for (const json& m : got) {
    if (m.value("id", 0) == 4) refused = m.contains("error");
  }
  EXPECT_TRUE(refused);
}

TEST(LspIde, FoldsOutlineAndWorkspaceSymbols) {
  session s;
  s.start();
  const std::string uri = "file:///w/main.asm";
  s.open(uri,
         "# the main menu\n# of the app\nMOVE main\nDOWN account 1 my_account\nUP 0 quit\nHALT\n"
         "MOVE other\nNEXT 11 more\nHALT\n");
  s.open("file:///w/b.asm", "MOVE mainly\nHALT\n");
  s.request(2, "textDocument/foldingRange", {{"textDocument", {{"uri", uri}}}});
  s.request(3, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}});
  s.request(4, "workspace/symbol", {{"query", "MAIN"}});
  std::vector<json> got = s.round();
  // The opens were not drained, so the diagnostics they publish may come back as well. The three
  // answers are expected first, in the order of the requests.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0]["result"], json::parse(R"([{"startLine":3,"endLine":4,"kind":"region"},
                            {"startLine":0,"endLine":1,"kind":"comment"}])"));
  std::vector<std::string> outline;
  for (const json& sym : got[1]["result"]) {
    outline.push_back(sym["name"].get<std::string>() + " (" + sym["detail"].get<std::string>() +
                      ")");
    // The symbol of a MOVE target has no "children", so an empty array stands in and the loop does
    // nothing.
    for (const json& c : sym.value("children", json::array()))
      outline.push_back("  " + c["name"].get<std::string>() + " (" +
                        c["detail"].get<std::string>() + ")");
  }
  // A menu takes the name of the target before it, so each name appears twice: once for the MOVE
  // and once for the menu, with the entries below it.
  EXPECT_EQ(outline, (std::vector<std::string>{"main (MOVE target)", "main (menu of 2 entries)",
                                               "  1: my_account (DOWN, down to account)",
                                               "  0: quit (UP, up)", "other (MOVE target)",
                                               "other (menu of 1 entry)",
                                               "  11: more (NEXT, the next page)"}));
  std::vector<std::string> found;
  for (const json& sym : got[2]["result"])
    found.push_back(sym["name"].get<std::string>() + " " +
                    sym["location"]["uri"].get<std::string>());
  // The query matches in any case and as part of a longer name, so "mainly" is found too. The
  // symbols of b.asm come first although it was opened second.
  EXPECT_EQ(found, (std::vector<std::string>{"mainly file:///w/b.asm", "main file:///w/main.asm",
                                             "main file:///w/main.asm"}));
}

// "uri-tail line:character" of each location, sorted.
std::vector<std::string> places(const json& list, const std::string& dir) {
  std::vector<std::string> out;
  for (const json& l : list) {
    // Highlights belong to one document and carry no URI, so they are shown by position alone.
    std::string uri = l.contains("uri") ? l["uri"].get<std::string>() : "";
    if (uri.starts_with(dir)) uri = uri.substr(dir.size() + 1);
    out.push_back(uri + (uri.empty() ? "" : " ") +
                  std::to_string(l["range"]["start"]["line"].get<int>()) + ":" +
                  std::to_string(l["range"]["start"]["character"].get<int>()) + "-" +
                  std::to_string(l["range"]["end"]["character"].get<int>()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(LspIde, FlagAndNodeNamesAcrossSourcesAndTheTable) {
  testsupport::TempDir dir("lsp-ide");
  ASSERT_TRUE(testsupport::WriteBytes(dir / "flags.csv", "flag,blocked,9\nflag,retry,10\n"));
  const std::string a = lsp::UriOfPath(dir / "a.asm"), b = lsp::UriOfPath(dir / "b.asm");
  const std::string base = lsp::UriOfPath(dir.path().string());
  session s;
  s.start();
  s.open(a, "CATCH locked blocked 1\nMOVE locked\nHALT\n");
  s.open(b, "CROAK blocked 1\nDOWN locked 1 go\nHALT\n");
  s.round();
  // Character 14 lies inside "blocked", which spans 13 to 20, so the flag is asked for and not the
  // node name beside it.
  s.request(2, "textDocument/references", session::at(a, 0, 14));
  s.request(3, "textDocument/documentHighlight", session::at(a, 1, 6));
  s.request(4, "textDocument/prepareRename", session::at(a, 2, 1));
  // The position is just behind the last letter of "blocked", where a caret stands after typing
  // it, and must still find the name.
  s.request(5, "textDocument/prepareRename", session::at(b, 0, 13));
  json renaming = session::at(a, 0, 14);
  renaming["newName"] = "frozen";
  s.request(6, "textDocument/rename", renaming);
  renaming = session::at(b, 1, 5);
  renaming["newName"] = "closed";
  s.request(7, "textDocument/rename", renaming);
  std::vector<json> got = s.round();
  // A flag is looked up in both sources and in the table that defines it.
  EXPECT_EQ(places(result(got, 2), base),
            (std::vector<std::string>{"a.asm 0:13-20", "b.asm 0:6-13", "flags.csv 0:5-12"}));
  // Highlights stay within the document asked about: the "locked" in b.asm is not among them.
  EXPECT_EQ(places(result(got, 3), base), (std::vector<std::string>{"0:6-12", "1:5-11"}));
  // A mnemonic cannot be renamed, which is answered with null and not with an error.
  EXPECT_EQ(result(got, 4), nullptr);
  EXPECT_EQ(result(got, 5)["placeholder"], "blocked");
  // Flattens the edits, which are keyed by URI, into one sorted list of places with their new
  // text.
  auto edited = [&](const json& edit) {
    std::vector<std::string> out;
    for (const auto& [uri, edits] : edit["changes"].items()) {
      for (const json& e : edits) {
        out.push_back(uri.substr(base.size() + 1) + " " +
                      std::to_string(e["range"]["start"]["line"].get<int>()) + ":" +
                      std::to_string(e["range"]["start"]["character"].get<int>()) + " " +
                      e["newText"].get<std::string>());
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(
      edited(result(got, 6)),
      (std::vector<std::string>{"a.asm 0:13 frozen", "b.asm 0:6 frozen", "flags.csv 0:5 frozen"}));
  // A node name is changed in both sources, whether it stands in CATCH, MOVE or DOWN. The table
  // holds flags and stays as it is, although the request was made from b.asm.
  EXPECT_EQ(edited(result(got, 7)),
            (std::vector<std::string>{"a.asm 0:6 closed", "a.asm 1:5 closed", "b.asm 1:5 closed"}));

  // Names the grammar would read otherwise, or that the table holds.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"Frozen", "'Frozen' begins with a capital letter, which starts a mnemonic"},
      {"9lives", "'9lives' begins with a digit, which starts a number"},
      {"two words",
       "'two words' is not one word: a flag name is a letter, _ * . ^ < or > "
       "followed by letters, digits and _"},
      {"retry", "the flag table already has a flag 'retry'"},
      {"", "a flag name cannot be empty"},
  };
  // Starts above the ids used earlier, so no answer can be mistaken for one of those.
  int id = 10;
  for (const auto& [name, why] : refused) {
    renaming = session::at(a, 0, 14);
    renaming["newName"] = name;
    s.request(id++, "textDocument/rename", renaming);
  }
  got = s.round();
  // A refused rename publishes nothing, so the answers match the table of names by position.
  ASSERT_EQ(got.size(), refused.size());
  for (std::size_t k = 0; k < refused.size(); ++k) {
    EXPECT_EQ(got[k]["error"]["code"], -32803);
    EXPECT_EQ(got[k]["error"]["message"], refused[k].second);
  }
}

// The answers as large as the document are written as text: they must be
// the bytes that the JSON trees they were once built as dump to, here for
// a source with non-ASCII comments, each kind of line end, a quote as a
// display text, a flag in the table and a URI that needs escapes.
TEST(LspIde, LargeAnswersAreTheBytesOfTheirJsonTrees) {
  testsupport::TempDir dir("lsp-ide");
  ASSERT_TRUE(testsupport::WriteBytes(dir / "flags.csv", "flag,blocked,9\nflag,retry,10\n"));
  const std::string base = lsp::UriOfPath(dir.path().string());
  const std::string a = base + "/a.asm";
  session s;
  s.start();
  s.open(a,
         "# \xc3\xa9 comment\n  # \xf0\x9f\x98\x80 two\nMOVE main # x\nDOWN account 1 my_account\n"
         "UP 0 back\nUP \" '\nNEXT 11 more\nPREVIOUS 12 less\nHALT\nCATCH locked blocked 1\r\n"
         "CROAK blocked 1\r\nMOVE locked\rDOWN locked 1 go\n@ bad\nHALT\n");
  s.open(base + "/b.asm", "CROAK blocked 1\nMOVE locked\n");
  // The quote, the backslash and the control character must be escaped in JSON, while "é" stays as
  // it is. The source uses "locked", so its URI becomes a key in the last rename's answer.
  s.open("untitled:\"q\\\x01\xc3\xa9", "MOVE locked\n");
  s.round();
  const json doc = {{"textDocument", {{"uri", a}}}};
  s.request(2, "textDocument/documentSymbol", doc);
  s.request(3, "textDocument/semanticTokens/full", doc);
  s.request(4, "textDocument/foldingRange", doc);
  s.request(5, "textDocument/references", session::at(a, 9, 14));
  s.request(6, "textDocument/documentHighlight", session::at(a, 9, 14));
  json renaming = session::at(a, 9, 14);
  renaming["newName"] = "frozen";
  s.request(7, "textDocument/rename", renaming);
  renaming = session::at(a, 11, 6);
  renaming["newName"] = "closed";
  s.request(8, "textDocument/rename", renaming);
  // The answers are taken as raw writes from this point on, because parsed values would hide
  // differences in key order, spacing and escapes.
  const std::size_t before = s.out.writes.size();
  s.server.Process();
  lsp::FrameReader frames;
  // The reader puts the writes together again, so it does not matter how the server divides its
  // frames over them.
  for (std::size_t k = before; k < s.out.writes.size(); ++k) frames.Feed(s.out.writes[k]);
  // Each result as the JSON value it was, DIR standing for the folder's URI.
  const std::pair<int, std::string> expected[] = {
      {2, R"([{"detail":"MOVE target","kind":2,"name":"main","range":{"end":{"character":9,
"line":2},"start":{"character":0,"line":2}},
"selectionRange":{"end":{"character":9,"line":2},"start":{"character":5,
"line":2}}},{"children":[{"detail":"DOWN, down to account","kind":22,
"name":"1: my_account","range":{"end":{"character":25,"line":3},
"start":{"character":0,"line":3}},"selectionRange":{"end":{"character":4,
"line":3},"start":{"character":0,"line":3}}},{"detail":"UP, up","kind":22,
"name":"0: back","range":{"end":{"character":9,"line":4},"start":{"character":0,
"line":4}},"selectionRange":{"end":{"character":2,"line":4},
"start":{"character":0,"line":4}}},{"detail":"UP, up","kind":22,"name":"\": '",
"range":{"end":{"character":6,"line":5},"start":{"character":0,"line":5}},
"selectionRange":{"end":{"character":2,"line":5},"start":{"character":0,
"line":5}}},{"detail":"NEXT, the next page","kind":22,"name":"11: more",
"range":{"end":{"character":12,"line":6},"start":{"character":0,"line":6}},
"selectionRange":{"end":{"character":4,"line":6},"start":{"character":0,
"line":6}}},{"detail":"PREVIOUS, the page before","kind":22,"name":"12: less",
"range":{"end":{"character":16,"line":7},"start":{"character":0,"line":7}},
"selectionRange":{"end":{"character":8,"line":7},"start":{"character":0,
"line":7}}}],"detail":"menu of 4 entries","kind":3,"name":"main",
"range":{"end":{"character":16,"line":7},"start":{"character":0,"line":3}},
"selectionRange":{"end":{"character":4,"line":3},"start":{"character":0,
"line":3}}},{"detail":"MOVE target","kind":2,"name":"locked",
"range":{"end":{"character":11,"line":11},"start":{"character":0,"line":11}},
"selectionRange":{"end":{"character":11,"line":11},"start":{"character":5,
"line":11}}},{"children":[{"detail":"DOWN, down to locked","kind":22,
"name":"1: go","range":{"end":{"character":16,"line":12},"start":{"character":0,
"line":12}},"selectionRange":{"end":{"character":4,"line":12},
"start":{"character":0,"line":12}}}],"detail":"menu of 1 entry","kind":3,
"name":"locked","range":{"end":{"character":16,"line":12},
"start":{"character":0,"line":12}},"selectionRange":{"end":{"character":4,
"line":12},"start":{"character":0,"line":12}}}])"},
      {3, R"({"data":[0,0,11,0,0,1,2,8,0,0,1,0,4,1,0,0,5,4,5,0,0,5,3,0,0,1,0,4,2,0,0,5,7,5,0,
0,8,1,4,0,0,2,10,5,0,1,0,2,2,0,0,3,1,4,0,0,2,4,5,0,1,0,2,2,0,0,3,1,3,0,0,2,1,3,
0,1,0,4,2,0,0,5,2,4,0,0,3,4,5,0,1,0,8,2,0,0,9,2,4,0,0,3,4,5,0,1,0,4,1,0,1,0,5,1,
0,0,6,6,5,0,0,7,7,6,0,0,8,1,4,0,1,0,5,1,0,0,6,7,6,0,0,8,1,4,0,1,0,4,1,0,0,5,6,5,
0,1,0,4,2,0,0,5,6,5,0,0,7,1,4,0,0,2,2,5,0,1,0,1,3,0,1,0,4,1,0]})"},
      {4, R"([{"endLine":7,"kind":"region","startLine":3},{"endLine":13,"kind":"region",
"startLine":12},{"endLine":1,"kind":"comment","startLine":0}])"},
      {5, R"([{"range":{"end":{"character":20,"line":9},"start":{"character":13,"line":9}},
"uri":"DIR/a.asm"},{"range":{"end":{"character":13,"line":10},
"start":{"character":6,"line":10}},"uri":"DIR/a.asm"},
{"range":{"end":{"character":13,"line":0},"start":{"character":6,"line":0}},
"uri":"DIR/b.asm"},{"range":{"end":{"character":12,"line":0},
"start":{"character":5,"line":0}},"uri":"DIR/flags.csv"}])"},
      {6, R"([{"kind":1,"range":{"end":{"character":20,"line":9},"start":{"character":13,
"line":9}}},{"kind":1,"range":{"end":{"character":13,"line":10},
"start":{"character":6,"line":10}}}])"},
      {7, R"({"changes":{"DIR/a.asm":[{"newText":"frozen","range":{"end":{"character":20,
"line":9},"start":{"character":13,"line":9}}},{"newText":"frozen",
"range":{"end":{"character":13,"line":10},"start":{"character":6,"line":10}}}],
"DIR/b.asm":[{"newText":"frozen","range":{"end":{"character":13,"line":0},
"start":{"character":6,"line":0}}}],"DIR/flags.csv":[{"newText":"frozen",
"range":{"end":{"character":12,"line":0},"start":{"character":5,"line":0}}}]}})"},
      {8, R"({"changes":{"DIR/a.asm":[{"newText":"closed","range":{"end":{"character":12,
"line":9},"start":{"character":6,"line":9}}},{"newText":"closed",
"range":{"end":{"character":11,"line":11},"start":{"character":5,"line":11}}},
{"newText":"closed","range":{"end":{"character":11,"line":12},
"start":{"character":5,"line":12}}}],"DIR/b.asm":[{"newText":"closed",
"range":{"end":{"character":11,"line":1},"start":{"character":5,"line":1}}}],
"untitled:\"q\\\u0001é":[{"newText":"closed","range":{"end":{"character":11,
"line":0},"start":{"character":5,"line":0}}}]}})"},
  };
  for (const auto& [id, text] : expected) {
    SCOPED_TRACE(id);
    // Frames are taken in the order of the requests, so the table must list its ids in that order.
    std::optional<lsp::Frame> f = frames.Next();
    ASSERT_TRUE(f);
    std::string value = text;
    for (std::size_t at = value.find("DIR"); at != std::string::npos; at = value.find("DIR", at))
      value.replace(at, 3, base);
    // Parsing drops the line breaks that wrap the table's text. It does not throw on bad JSON but
    // gives a discarded value, so a slip in the table fails the check below.
    const json result = json::parse(value, nullptr, false);
    ASSERT_FALSE(result.is_discarded());
    EXPECT_EQ(f->Body, lsp::Dump({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}));
  }
  // Nothing may follow the seven answers, such as diagnostics published once more.
  EXPECT_FALSE(frames.Next());
}

TEST(LspIde, SignatureHelpFromTheShapeTable) {
  session s;
  s.start();
  const std::string uri = "file:///w/a.asm";
  s.open(uri, "LOAD greeting \nMOVE main 32 x\nDOWN a \nHALT \n");
  // The caret is past the space behind the one operand that LOAD takes, and the active parameter
  // stays on it instead of running past the end.
  s.request(2, "textDocument/signatureHelp", session::at(uri, 0, 14));
  s.request(3, "textDocument/signatureHelp", session::at(uri, 1, 14));
  // The space after "a" closes the first operand, so the second is active before anything of it is
  // typed.
  s.request(4, "textDocument/signatureHelp", session::at(uri, 2, 7));
  s.request(5, "textDocument/signatureHelp", session::at(uri, 3, 2));
  std::vector<json> got = s.round();
  auto shown = [](const json& help) {
    const json& sig = help["signatures"][0];
    std::string out =
        sig["label"].get<std::string>() + " @" + std::to_string(help["activeParameter"].get<int>());
    for (const json& p : sig["parameters"]) {
      const std::string label = sig["label"];
      // A parameter's label is a pair of offsets into the signature's label, start and end, while
      // substr wants a length. In "LOAD symbol" the pair 5 and 11 cuts out "symbol".
      out += " | " + label.substr(p["label"][0], p["label"][1].get<std::size_t>() -
                                                     p["label"][0].get<std::size_t>());
    }
    return out;
  };
  EXPECT_EQ(shown(result(got, 2)), "LOAD symbol @0 | symbol");
  // MOVE with a number writes it as text, and drops a third word.
  EXPECT_EQ(shown(result(got, 3)),
            "MOVE symbol number [second-symbol] @2 | symbol | number | [second-symbol]");
  EXPECT_EQ(result(got, 3)["signatures"][0]["parameters"][1]["documentation"],
            "written as the text of its decimal digits, operand 2 of the bytes");
  EXPECT_EQ(shown(result(got, 4)), "DOWN TARGET CHOICE DISPLAY @1 | TARGET | CHOICE | DISPLAY");
  // HALT takes no operands, so there is no signature to show.
  EXPECT_EQ(result(got, 5), nullptr);
}

TEST(LspIde, HoverExplainsTheEncodingAndShowsTheMenuCutShort) {
  session s;
  s.start();
  const std::string uri = "file:///w/a.asm";
  std::string text = "MOVE main 32 x\n";
  // More entries than the hover lists, so that both the menu and the code below it are cut short.
  for (int k = 1; k <= 25; ++k)
    text += "NEXT " + std::to_string(k) + " page" + std::to_string(k) + "\n";
  text += "HALT\n";
  s.open(uri, text);
  s.request(2, "textDocument/hover", session::at(uri, 0, 1));
  s.request(3, "textDocument/hover", session::at(uri, 1, 1));
  std::vector<json> got = s.round();
  // The bytes are the opcode 00 06, the length 04 with "main", and the length 02 with the digits
  // "32" as text. That makes 10 bytes, so the menu after it starts at 0x000a.
  EXPECT_EQ(result(got, 2)["contents"]["value"],
            "**MOVE**: opcode 6, then symbol `main` written as a symbol operand, number `32` "
            "written as the text of its decimal digits; `x` is dropped\n\n"
            "`MOVE main 32 x` at 0x0000: `00 06 04 6d 61 69 6e 02 33 32`");
  const std::string menu = result(got, 3)["contents"]["value"];
  EXPECT_TRUE(menu.starts_with("menu:\n- `1` page1 → the next page\n- `2` page2")) << menu;
  // Twenty of the 25 entries are listed and the other 5 are counted.
  EXPECT_NE(menu.find("- `20` page20 → the next page\n- … and 5 more\n\nits batch becomes the menu "
                      "block of 25 entries at 0x000a, "),
            std::string::npos)
      << menu;
  // Two bytes of opcode, one length and five letters for "page1", one length and one digit for the
  // choice: 10 in all.
  EXPECT_NE(menu.find("- 0x000a `MNEXT page1 1` (10 bytes)\n"), std::string::npos) << menu;
  EXPECT_TRUE(menu.ends_with("- … and 11 more lines\n")) << menu;
  // Bounds the size of the whole text, so that a long menu cannot fill the editor.
  EXPECT_LT(menu.size(), 2500u);
}

TEST(LspIde, InlayHintsOnlyWhenTurnedOn) {
  const std::string uri = "file:///w/a.asm";
  const std::string text = "LOAD greeting 32\nMOVE main  # é\nUP 0 back\nDOWN a 1 go\nHALT\n";
  const json params = {{"textDocument", {{"uri", uri}}}, {"range", range(0, 5)}};
  auto hints = [](const json& list) {
    std::vector<std::string> out;
    for (const json& h : list)
      out.push_back(std::to_string(h["position"]["line"].get<int>()) + ":" +
                    std::to_string(h["position"]["character"].get<int>()) + " " +
                    h["label"].get<std::string>());
    return out;
  };
  session off;
  off.start();
  off.open(uri, text);
  off.request(2, "textDocument/inlayHint", params);
  // With the setting off the answer is an empty list and not an error, so a client may go on
  // asking.
  EXPECT_EQ(result(off.round(), 2), json::array());
  // The setting turns them on.
  off.notify("workspace/didChangeConfiguration",
             {{"settings", {{"menuasm", {{"inlayHints", true}}}}}});
  off.request(3, "textDocument/inlayHint", params);
  // The same session and document give hints after the change, without being opened again.
  EXPECT_EQ(hints(result(off.round(), 3)).size(), 4u);

  session on;
  // The second way to turn the hints on: an option sent with the initialize request, before any
  // source is open.
  on.start({{"initializationOptions", {{"inlayHints", true}}}});
  on.open(uri, text);
  on.request(2, "textDocument/inlayHint", params);
  // At each line's end, counted in UTF-16 past the comment's "é".
  EXPECT_EQ(hints(result(on.round(), 2)),
            (std::vector<std::string>{"0:16 0x0000 +13", "1:14 0x000d +7",
                                      "2:9 menu block 0x0014 +30", "4:4 0x0032 +2"}));
}

}  // namespace
