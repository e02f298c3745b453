// The language server: JSON-RPC messages in, answers and notifications out,
// over the base protocol's framing. The caller feeds the client's bytes as
// they come, lets the server handle what has arrived, and has it publish
// diagnostics once no more input is waiting, so that a burst of edits is
// checked once, and a request that the client cancelled while it waited is
// answered as cancelled instead of being worked out.
//
//   lsp::Server server(out);           // out: the client's end, a support::Writer
//   server.Receive(bytes);             // any number of times
//   server.Process();                  // handles every whole message received
//   if (!more) server.Publish();       // diagnostics of what changed
//   if (server.Exited()) return server.ExitStatus();
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/checker.h"
#include "lsp/document.h"
#include "lsp/flags.h"
#include "lsp/frame.h"
#include "lsp/json_text.h"
#include "lsp/protocol.h"
#include "support/writer.h"

namespace lsp {

// The semantic token types and modifiers the server's tokens are given in.
json SemanticLegendJson();

class Server {
 public:
  explicit Server(support::Writer& out);

  void Receive(std::string_view bytes) { frames_.Feed(bytes); }
  void Process();
  // Re-reads flag tables that changed and publishes the diagnostics of every
  // document and table whose diagnostics may have changed.
  void Publish();

  bool Exited() const { return exited_; }
  // 0 after shutdown then exit, 1 for an exit without shutdown.
  int ExitStatus() const { return shutdown_ ? 0 : 1; }
  // The client's end failed: nothing more can be said to it.
  bool Broken() const { return broken_; }
  // Whether a flag table may change on disk without the client saying so:
  // the caller then calls Publish now and then, even with no input, and a
  // changed table is read again.
  bool PollsTables() const;

 private:
  struct document {
    std::unique_ptr<Document> text;
    Checker checker;
    std::string uri;
    std::string path;   // empty for a URI of another scheme
    std::string table;  // the flag table's path, empty for none
    bool isTable = false;
  };

  // The tables of methods and their handlers, in server.cc.
  struct handlers;

  // Handling of one message; the features live in features.cc.
  void message(const json& m, const std::set<std::string>& cancelled);
  void request(std::string_view method, const json& id, const json* params);
  void notification(std::string_view method, const json* params);
  void response(const json& m);

  // Requests answered from the message alone.
  void initialize(const json& id, const json* params);
  void shutdown(const json& id, const json* params);
  // Notifications.
  void initialized(const json* params);
  void didOpen(const json* params);
  void didChange(const json* params);
  void didClose(const json* params);
  void didChangeConfiguration(const json* params);
  void configuration(const json* settings);
  void askConfiguration();

  // Requests about a document, and about a place in it.
  // The edits that give `d` asm-fmt's layout; logs why when there are none.
  json formatting(document& d);
  json hover(const document& d, std::size_t at) const;
  json completion(const document& d, std::size_t at) const;
  json definition(const document& d, std::size_t at) const;

  // The editing features, each in a file of its own: the menu of the batch
  // that holds `at` (hover.cc), the words of lines in error (features.cc),
  // the outline (symbols.cc), quick fixes (actions.cc), tokens and folds
  // (tokens.cc), signature help (signature.cc), inlay hints (inlay.cc).
  std::string menuText(const document& d, std::size_t at) const;
  std::vector<std::string> wordsOnlyInErrors(const document& d) const;
  // The answers as large as the document are written as JSON text.
  JsonText outline(const document& d, const json* params) const;
  void workspaceSymbols(const json& id, const json* params);
  json codeActions(const document& d, const json* params) const;
  JsonText semanticTokensFull(const document& d, const json* params) const;
  JsonText semanticTokensRange(const document& d, const json* params) const;
  JsonText semanticTokens(const document& d, const json* range) const;
  JsonText tableTokens(const Document& doc, std::size_t from, std::size_t to) const;
  JsonText foldingRanges(const document& d, const json* params) const;
  json signatureHelp(const document& d, std::size_t at) const;
  json inlayHints(const document& d, const json* params) const;

  // Rename and references (rename.cc): a flag name or a node name, where
  // it stands in a source or (In null) in the flag table.
  struct named {
    bool Flag = false;
    std::string Name;
    std::size_t Offset = 0;
  };
  struct place {
    const document* In = nullptr;
    std::size_t Offset = 0;
  };
  std::optional<named> nameAt(const document& d, std::size_t at) const;
  std::vector<place> placesOf(const document& from, const named& n, bool withTable) const;
  JsonText locations(const document& from, const std::vector<place>& places,
                     std::size_t length) const;
  void references(const json& id, const document& d, std::size_t at, const json* params);
  void highlights(const json& id, const document& d, std::size_t at, const json* params);
  json prepareRename(const document& d, std::size_t at) const;
  // Why `n` cannot become `to`, if it cannot.
  std::optional<std::string> refusal(const document& d, const named& n, std::string_view to) const;
  void rename(const json& id, const document& d, std::size_t at, const json* params);

  // A diagnostic as it is published: its range in `doc`, and each note in
  // the source or the flag table it is about (left out when that one is
  // null).
  json diagnosticJson(const Diagnostic& d, const Document& doc, const Document* source,
                      std::string_view sourceUri, const Document* table,
                      std::string_view tableUri) const;

  // The open source document named by params.textDocument.uri; with
  // `tables`, an open flag table too.
  document* find(const json* params, bool tables = false);
  std::string tableFor(const std::string& path) const;
  FlagTable& table(const std::string& path);
  void retable(document& d);
  // Drops the table at `path` unless an open source uses it.
  void release(const std::string& path);
  // Flag tables on disk (tables.cc): the client's watch on them, and the
  // one diagnostic of a source whose table did not load.
  void watchTables();
  void watchAnswered(const json& m);
  std::optional<json> tableFailure(const document& d) const;
  // A diagnostic at `offset` that only a loaded table can judge.
  bool judgedByTable(const document& d, std::size_t offset) const;

  void send(const json& m);
  void reply(const json& id, json result);
  // The same for a result already written as JSON text.
  void replyText(const json& id, const JsonText& result);
  void fail(const json& id, int code, std::string_view message);
  void notify(std::string_view method, json params);
  void log(std::string_view text);

  support::Writer& out_;
  FrameReader frames_;
  Encoding encoding_ = Encoding::Utf16;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
  bool broken_ = false;
  bool askConfiguration_ = false;
  bool inlayHints_ = false;    // off unless the author turns them on
  bool refreshHints_ = false;  // the client takes workspace/inlayHint/refresh
  bool canWatch_ = false;      // the client registers file watches on request
  bool watching_ = false;      // and was asked to watch the tables
  std::string watchRequest_;
  std::optional<std::string> configuredTable_;
  std::string root_;  // the workspace's folder, for a relative table path
  int nextRequest_ = 1;
  std::map<std::string, document> documents_;
  std::map<std::string, std::unique_ptr<FlagTable>> tables_;
  std::set<std::string> dirty_;        // documents to publish
  std::set<std::string> dirtyTables_;  // tables whose problem to publish
};

}  // namespace lsp
