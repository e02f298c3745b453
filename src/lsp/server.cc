// The server's lifecycle, message dispatch, text synchronisation and
// configuration. A message that is not what the protocol allows is
// answered with the error the protocol names for it, and the server reads
// on: no input ends it but the exit notification or the end of its input.
#include "lsp/server.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace lsp {
namespace {

// Decides whether an open document is a flag table or a source. Only these two spellings count, so
// "x.Csv" is taken for a source.
bool isCsv(std::string_view path) { return path.ends_with(".csv") || path.ends_with(".CSV"); }

// "/a/b.x" gives "/a", "/b.x" gives "/", and a bare "b.x" gives ".", so the result is never empty.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A request's id as a key: only an integer or a string, the two apart.
// Any other value is never turned into text, which for an array nested
// deep enough would take more stack than there is.
std::optional<std::string> idKey(const json* id) {
  // The prefix keeps the number 7 ("i7") from matching the string "7" ("s7"), which are different
  // ids.
  if (id == nullptr) return std::nullopt;
  if (id->is_string()) return "s" + id->get_ref<const std::string&>();
  // Asked before the signed case because the library's is_number_integer() is true for unsigned
  // numbers too, and reading one above the signed range as int64 would change its value.
  if (id->is_number_unsigned()) return "i" + std::to_string(id->get<std::uint64_t>());
  if (id->is_number_integer()) return "i" + std::to_string(id->get<std::int64_t>());
  return std::nullopt;
}

}  // namespace

// Each method the server knows and the member that handles it, by what
// the member is given: a request's id and params; the open source document
// that params.textDocument names; that document and the place that
// params.position names in it. The lifecycle's checks (initialize first,
// nothing after shutdown) and the lookups are made once, in request() and
// notification().
struct Server::handlers {
  using plain = void (Server::*)(const json& id, const json* params);
  using ofDocument = json (Server::*)(document& d);
  using atPosition = json (Server::*)(const document& d, std::size_t at) const;
  // The same with the request's params, for what they carry besides.
  using withParams = json (Server::*)(const document& d, const json* params) const;
  using atPositionAnswering = void (Server::*)(const json& id, const document& d, std::size_t at,
                                               const json* params);
  // An answer as large as the document, given as its JSON text.
  using asText = JsonText (Server::*)(const document& d, const json* params) const;
  // As asText, for a flag table open in the editor too.
  struct ofAnyDocument {
    // Wrapped in a struct because the member pointer has the same type as asText: std::get_if
    // picks by type, so the variant needs two distinct ones.
    asText handler;
  };
  using request = std::variant<plain, ofDocument, atPosition, withParams, atPositionAnswering,
                               asText, ofAnyDocument>;
  using notification = void (Server::*)(const json* params);

  template <typename Handler>
  struct row {
    // The method's name as it stands in the message, compared byte for byte.
    std::string_view method;
    Handler handler;
  };

  // The type written around each member decides what request() looks up before the call. A new
  // method needs a row here with the type that fits its signature, and usually an entry among the
  // capabilities in initialize().
  static constexpr row<request> requests[] = {
      {"initialize", plain{&Server::initialize}},
      {"shutdown", plain{&Server::shutdown}},
      {"textDocument/documentSymbol", asText{&Server::outline}},
      {"textDocument/formatting", ofDocument{&Server::formatting}},
      {"textDocument/hover", atPosition{&Server::hover}},
      {"textDocument/completion", atPosition{&Server::completion}},
      {"textDocument/definition", atPosition{&Server::definition}},
      {"textDocument/codeAction", withParams{&Server::codeActions}},
      {"textDocument/semanticTokens/full", ofAnyDocument{&Server::semanticTokensFull}},
      {"textDocument/semanticTokens/range", ofAnyDocument{&Server::semanticTokensRange}},
      {"textDocument/foldingRange", asText{&Server::foldingRanges}},
      {"textDocument/inlayHint", withParams{&Server::inlayHints}},
      {"textDocument/signatureHelp", atPosition{&Server::signatureHelp}},
      {"textDocument/documentHighlight", atPositionAnswering{&Server::highlights}},
      {"textDocument/prepareRename", atPosition{&Server::prepareRename}},
      {"textDocument/references", atPositionAnswering{&Server::references}},
      {"textDocument/rename", atPositionAnswering{&Server::rename}},
      {"workspace/symbol", plain{&Server::workspaceSymbols}},
  };
  // didSave and didChangeWatchedFiles need nothing: tables are looked at
  // before each publication. Other notifications, $/ ones included, are
  // dropped, as the protocol allows.
  static constexpr row<notification> notifications[] = {
      {"initialized", &Server::initialized},
      {"textDocument/didOpen", &Server::didOpen},
      {"textDocument/didChange", &Server::didChange},
      {"textDocument/didClose", &Server::didClose},
      {"workspace/didChangeConfiguration", &Server::didChangeConfiguration},
  };

  // Takes either table by reference to an array, so the length comes from the type. The pointer
  // leads into a static table and stays good; null means the method is unknown.
  template <typename Handler, std::size_t N>
  static const Handler* find(const row<Handler> (&rows)[N], std::string_view method) {
    for (const row<Handler>& r : rows) {
      if (r.method == method) return &r.handler;
    }
    return nullptr;
  }
};

Server::Server(support::Writer& out) : out_(out) {}

// After one failed write broken_ stays set and later messages are dropped, since the client could
// no longer tell where a frame begins.
void Server::send(const json& m) {
  if (broken_) return;
  support::Result<std::size_t> wrote = out_.Write(Framed(Dump(m)));
  if (!wrote) broken_ = true;
}

void Server::reply(const json& id, json result) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

// For results already written as JSON text: the envelope is put around the pieces by hand and all
// of it is framed as one message. The pieces must be valid JSON when joined, as nothing parses
// them here.
void Server::replyText(const json& id, const JsonText& result) {
  if (broken_) return;
  // As Dump writes the object: its members in the order of their names.
  const std::string head = "{\"id\":" + Dump(id) + ",\"jsonrpc\":\"2.0\",\"result\":";
  // Views only: `head` and the pieces of `result` have to outlive the call to Framed below.
  std::vector<std::string_view> body = {head};
  for (const std::string& piece : result.Pieces()) body.push_back(piece);
  body.push_back("}");
  support::Result<std::size_t> wrote = out_.Write(Framed(body));
  if (!wrote) broken_ = true;
}

// `id` is null when the error answers something whose id could not be read, as JSON-RPC asks.
void Server::fail(const json& id, int code, std::string_view message) {
  send({{"jsonrpc", "2.0"},
        {"id", id},
        {"error", {{"code", code}, {"message", std::string(message)}}}});
}

void Server::notify(std::string_view method, json params) {
  send({{"jsonrpc", "2.0"}, {"method", std::string(method)}, {"params", std::move(params)}});
}

// Type 2 is the protocol's warning level.
void Server::log(std::string_view text) {
  notify("window/logMessage", {{"type", 2}, {"message", std::string(text)}});
}

// Works in two passes: the first takes every frame that is ready and notes the cancelled ids, the
// second handles the messages in order. That way a cancellation that came in behind its request
// can still stop it, as long as both are in the same batch.
void Server::Process() {
  // Frames that are no message keep their place in the queue as the error
  // that answers them, so that answers go out in the order of what they
  // answer.
  struct entry {
    json m;
    // Zero marks a parsed message in `m`; any other value is the error to answer with, and `m` is
    // then null.
    int code = 0;
    std::string problem;
  };
  std::vector<entry> queue;
  std::set<std::string> cancelled;
  while (std::optional<Frame> f = frames_.Next()) {
    if (f->What != Frame::Kind::Message) {
      queue.push_back({nullptr, PARSE_ERROR, std::move(f->Problem)});
      continue;
    }
    // Must come before the parse, which builds the whole tree: the point is to refuse such a body
    // without paying for it.
    if (TooBig(f->Body)) {
      queue.push_back({nullptr, INVALID_REQUEST, std::string(kTooBig)});
      continue;
    }
    // With exceptions turned off, a body that is not JSON comes back as a discarded value, which
    // is tested next.
    json m = json::parse(f->Body, nullptr, false);
    if (m.is_discarded()) {
      queue.push_back({nullptr, PARSE_ERROR, "the message is not JSON"});
      continue;
    }
    // Only the key is taken here. The message is still queued like the others, and notification()
    // drops it later because the table has no row for it.
    if (String(Member(&m, "method")) == "$/cancelRequest") {
      if (std::optional<std::string> key = idKey(Member(&m, "params", "id"))) {
        cancelled.insert(std::move(*key));
      }
    }
    queue.push_back({std::move(m), 0, {}});
  }
  for (const entry& e : queue) {
    // Whatever was queued behind an exit notification is left unhandled.
    if (exited_) return;
    if (e.code != 0) {
      fail(nullptr, e.code, e.problem);
      continue;
    }
    message(e.m, cancelled);
  }
}

// Sorts a message into response, notification or request. With an id but no method it is a
// response, with a method but no id a notification, and with both a request.
void Server::message(const json& m, const std::set<std::string>& cancelled) {
  if (!m.is_object() || String(Member(&m, "jsonrpc")) != "2.0") {
    const json* id = Member(&m, "id");
    // The sender's id is returned if it is of a kind an id may have, so that the client can match
    // the error; otherwise null.
    fail(id != nullptr && (id->is_number_integer() || id->is_string()) ? *id : json(nullptr),
         INVALID_REQUEST, "not a JSON-RPC 2.0 message");
    return;
  }
  const json* id = Member(&m, "id");
  const json* method = Member(&m, "method");
  if (method == nullptr && id != nullptr) {
    response(m);
    return;
  }
  std::optional<std::string_view> name = String(method);
  // An explicit null id is refused here too: Member gives a pointer to the null value, not a null
  // pointer, so it does not pass for a notification.
  if (id != nullptr && !id->is_number_integer() && !id->is_string()) {
    fail(nullptr, INVALID_REQUEST, "a request's id is a number or a string");
    return;
  }
  if (!name) {
    fail(id != nullptr ? *id : json(nullptr), INVALID_REQUEST, "a message without a method");
    return;
  }
  const json* params = Member(&m, "params");
  if (id == nullptr) {
    notification(*name, params);
    return;
  }
  // The id is known to be an integer or a string by now, so idKey has a value. The fallback would
  // match nothing anyway, as each key begins with "i" or "s".
  if (cancelled.count(idKey(id).value_or("")) != 0) {
    fail(*id, REQUEST_CANCELLED, "cancelled");
    return;
  }
  request(*name, *id, params);
}

// Tells the server's own requests apart by their ids. Answers to others, such as the inlay hint
// refresh, and error answers to the settings request fall through unused.
void Server::response(const json& m) {
  // The only requests the server makes: the watch on tables, and the settings.
  if (!watchRequest_.empty() && String(Member(&m, "id")) == watchRequest_) {
    watchAnswered(m);
    return;
  }
  const json* result = Member(&m, "result");
  if (result != nullptr && result->is_array() && !result->empty() &&
      String(Member(&m, "id")).value_or("").starts_with("configuration")) {
    // One section was asked for in askConfiguration(), so its settings are the first element.
    configuration(&(*result)[0]);
  }
}

// Checks the lifecycle, finds the method's row, and then looks up only what the kind of handler
// needs: nothing, a document, or a document and an offset. Each path out sends one answer, here or
// in the handler.
void Server::request(std::string_view method, const json& id, const json* params) {
  if (method == "initialize" && initialized_) {
    fail(id, INVALID_REQUEST, "initialize was sent twice");
    return;
  }
  if (method != "initialize" && !initialized_) {
    fail(id, SERVER_NOT_INITIALIZED, "the server is not initialized");
    return;
  }
  if (shutdown_) {
    fail(id, INVALID_REQUEST, "the server is shut down");
    return;
  }
  const handlers::request* handler = handlers::find(handlers::requests, method);
  if (handler == nullptr) {
    fail(id, METHOD_NOT_FOUND, std::string("unknown method ").append(method));
    return;
  }
  if (const handlers::plain* h = std::get_if<handlers::plain>(handler)) {
    (this->*(*h))(id, params);
    return;
  }
  const handlers::ofAnyDocument* any = std::get_if<handlers::ofAnyDocument>(handler);
  // Flag tables open in the editor are found only for the methods marked ofAnyDocument; for the
  // others they count as not open, and the request gets the error below.
  document* d = find(params, any != nullptr);
  if (d == nullptr) {
    fail(id, INVALID_PARAMS, "no open document has that uri");
    return;
  }
  if (any != nullptr) {
    replyText(id, (this->*(any->handler))(*d, params));
    return;
  }
  if (const handlers::ofDocument* h = std::get_if<handlers::ofDocument>(handler)) {
    reply(id, (this->*(*h))(*d));
    return;
  }
  if (const handlers::withParams* h = std::get_if<handlers::withParams>(handler)) {
    reply(id, (this->*(*h))(*d, params));
    return;
  }
  if (const handlers::asText* h = std::get_if<handlers::asText>(handler)) {
    replyText(id, (this->*(*h))(*d, params));
    return;
  }
  // Only the two kinds that take a place in the text are left at this point.
  std::optional<Position> p = PositionFrom(Member(params, "position"));
  if (!p) {
    fail(id, INVALID_PARAMS, "the request has no position");
    return;
  }
  const std::size_t at = d->text->Offset(*p, encoding_);
  if (const handlers::atPositionAnswering* h =
          std::get_if<handlers::atPositionAnswering>(handler)) {
    (this->*(*h))(id, *d, at, params);
    return;
  }
  // The last kind is taken without a test, and std::get throws if the variant holds something
  // else. A kind added to the variant needs its own branch above this line.
  reply(id, (this->*std::get<handlers::atPosition>(*handler))(*d, at));
}

void Server::notification(std::string_view method, const json* params) {
  // Obeyed in any state, even before initialize, so it comes ahead of the lifecycle check.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // A notification has no answer, so one that comes too early or too late is dropped in silence.
  if (!initialized_ || shutdown_) return;
  if (const handlers::notification* h = handlers::find(handlers::notifications, method)) {
    (this->*(*h))(params);
  }
}

void Server::shutdown(const json& id, const json* /*params*/) {
  // Only changes what is accepted from now on: later requests are refused and notifications
  // dropped, except exit, which does the ending.
  shutdown_ = true;
  reply(id, nullptr);
}

// The server's first requests wait for this notification, because the protocol does not let it
// send any before initialize is answered. Each is sent only if the client said it can handle it.
void Server::initialized(const json* /*params*/) {
  if (askConfiguration_) askConfiguration();
  if (canWatch_) watchTables();
}

void Server::didChangeConfiguration(const json* params) {
  const json* settings = Member(params, "settings", "menuasm");
  // Settings sent along are used directly. A client that only signals a change is asked for them,
  // if it can be asked.
  if (settings != nullptr) {
    configuration(settings);
  } else if (askConfiguration_) {
    askConfiguration();
  }
}

void Server::initialize(const json& id, const json* params) {
  // Set first, so that request() refuses a second initialize and lets the other methods through.
  initialized_ = true;
  const json* encodings = Member(params, "capabilities", "general", "positionEncodings");
  // Some clients list their encodings here instead; the answer names the chosen one under both
  // members, positionEncoding and offsetEncoding.
  if (encodings == nullptr) encodings = Member(params, "capabilities", "offsetEncoding");
  if (encodings != nullptr && encodings->is_array()) {
    for (const json& e : *encodings) {
      // UTF-8 is taken wherever it stands in the client's list. Without it the encoding stays at
      // its default, which is reported below as utf-16.
      if (String(&e) == "utf-8") encoding_ = Encoding::Utf8;
    }
  }
  askConfiguration_ = True(Member(params, "capabilities", "workspace", "configuration"));
  canWatch_ = True(
      Member(params, "capabilities", "workspace", "didChangeWatchedFiles", "dynamicRegistration"));
  if (std::optional<std::string_view> uri = String(Member(params, "rootUri"))) {
    // A rootUri that is no file: URI leaves the root empty, and relative table paths are then used
    // as they are. rootPath is read only when rootUri is not a string, null included.
    root_ = PathOfUri(*uri).value_or("");
  } else if (std::optional<std::string_view> path = String(Member(params, "rootPath"))) {
    root_ = *path;
  }
  inlayHints_ = True(Member(params, "initializationOptions", "inlayHints"));
  refreshHints_ = True(Member(params, "capabilities", "workspace", "inlayHint", "refreshSupport"));
  if (std::optional<std::string_view> t =
          String(Member(params, "initializationOptions", "flagTable"))) {
    configuredTable_ = std::string(*t);
  }
  const char* encoding = encoding_ == Encoding::Utf8 ? "utf-8" : "utf-16";
  // What is promised here must match the rows in handlers. A change of 2 means that edits arrive
  // as ranges, which didChange() applies one by one.
  json capabilities = {
      {"positionEncoding", encoding},
      {"textDocumentSync",
       {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
      {"hoverProvider", true},
      {"completionProvider", {{"triggerCharacters", json::array({" "})}}},
      {"definitionProvider", true},
      {"documentSymbolProvider", true},
      {"documentFormattingProvider", true},
      {"codeActionProvider", {{"codeActionKinds", json::array({"quickfix"})}}},
      {"semanticTokensProvider",
       {{"legend", SemanticLegendJson()}, {"full", true}, {"range", true}}},
      {"foldingRangeProvider", true},
      {"workspaceSymbolProvider", true},
      {"referencesProvider", true},
      {"inlayHintProvider", true},
      {"signatureHelpProvider", {{"triggerCharacters", json::array({" "})}}},
      {"documentHighlightProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
  };
  reply(id, {{"capabilities", std::move(capabilities)},
             {"offsetEncoding", encoding},
             {"serverInfo", {{"name", "asm-lsp"}, {"version", "1.0.0"}}}});
}

void Server::askConfiguration() {
  // response() knows the answer by this prefix, so the two must change together. The counter is
  // shared with the refresh requests.
  std::string id = "configuration-";
  id.append(std::to_string(nextRequest_++));
  send({{"jsonrpc", "2.0"},
        {"id", id},
        {"method", "workspace/configuration"},
        {"params", {{"items", json::array({{{"section", "menuasm"}}})}}}});
}

void Server::configuration(const json* settings) {
  const json* hints = Member(settings, "inlayHints");
  // A missing or mistyped value leaves the hints as they are, and an unchanged one asks for no
  // refresh.
  if (hints != nullptr && hints->is_boolean() && hints->get<bool>() != inlayHints_) {
    inlayHints_ = hints->get<bool>();
    if (refreshHints_) {
      send({{"jsonrpc", "2.0"},
            {"id", "refresh-" + std::to_string(nextRequest_++)},
            {"method", "workspace/inlayHint/refresh"}});
    }
  }
  std::optional<std::string_view> t = String(Member(settings, "flagTable"));
  // A missing, empty or mistyped flagTable means none is configured, and each source goes back to
  // the flags.csv in its own directory.
  std::optional<std::string> wanted;
  if (t && !t->empty()) wanted = std::string(*t);
  // Stops here when nothing changed, since what follows checks every open source anew.
  if (wanted == configuredTable_) return;
  configuredTable_ = std::move(wanted);
  // The old tables are released only after all sources have moved: release() keeps a table that an
  // open source still names, so doing it inside the loop would keep ones that are about to fall
  // out of use.
  std::set<std::string> before;
  for (auto& [uri, d] : documents_) {
    if (d.isTable) continue;
    before.insert(d.table);
    retable(d);
    dirty_.insert(uri);
  }
  for (const std::string& path : before) release(path);
}

// Gives the open document a request names, or null if there is none. The pointer leads into
// documents_ and is good until that document is closed.
Server::document* Server::find(const json* params, bool tables) {
  std::optional<std::string_view> uri = String(Member(params, "textDocument", "uri"));
  if (!uri) return nullptr;
  auto it = documents_.find(std::string(*uri));
  return it == documents_.end() || (it->second.isTable && !tables) ? nullptr : &it->second;
}

// A configured path wins: with the root "/w", "t/f.csv" becomes "/w/t/f.csv", while an absolute
// one is used as it is. Otherwise "/w/a.x" reads "/w/flags.csv". A document without a file path
// and without a configured table gets the empty string, meaning no table.
std::string Server::tableFor(const std::string& path) const {
  if (configuredTable_) {
    if (configuredTable_->starts_with('/') || root_.empty()) return *configuredTable_;
    return root_ + "/" + *configuredTable_;
  }
  if (path.empty()) return {};
  return directoryOf(path) + "/flags.csv";
}

// Drops a table once no open source names it. The caller must first have changed or removed the
// document that used it, or that document would keep the table alive.
void Server::release(const std::string& path) {
  auto it = tables_.find(path);
  if (it == tables_.end()) return;
  for (const auto& [uri, d] : documents_) {
    if (!d.isTable && d.table == path) return;
  }
  // Its diagnostics would never change again: they go with it.
  if (!it->second->Diagnostics().empty()) dirtyTables_.insert(path);
  tables_.erase(it);
}

// Loads a table at its first use and keeps it in tables_ for later ones. The object lives on the
// heap, so the reference stays good while other tables are added, until release() drops this one.
FlagTable& Server::table(const std::string& path) {
  std::unique_ptr<FlagTable>& t = tables_[path];
  if (!t) {
    t = FlagTable::Load(path);
    dirtyTables_.insert(path);
  }
  return *t;
}

// Chooses the document's table and starts its check over from the whole text. The path and the
// text must be set before. The table used until now is not released here; a caller that may change
// it sees to that.
void Server::retable(document& d) {
  d.table = tableFor(d.path);
  const check::Table* p = nullptr;
  if (!d.table.empty()) {
    FlagTable& t = table(d.table);
    p = t.Loaded();
    // Only a table the user configured is reported as missing; the default flags.csv may well not
    // exist.
    if (t.Missing() && configuredTable_) log("flag table " + d.table + " is not there");
  }
  d.checker.Reset(d.text->Text(), p);
}

void Server::didOpen(const json* params) {
  std::optional<std::string_view> uri = String(Member(params, "textDocument", "uri"));
  std::optional<std::string_view> text = String(Member(params, "textDocument", "text"));
  if (!uri || !text) {
    log("didOpen without a uri and a text");
    return;
  }
  // Opening a URI that is already open reuses its entry and replaces the text.
  document& d = documents_[std::string(*uri)];
  d.uri = std::string(*uri);
  d.text = std::make_unique<Document>(std::string(*text));
  d.path = PathOfUri(*uri).value_or("");
  d.isTable = isCsv(d.path);
  if (d.isTable) {
    // Its diagnostics are the table's own.
    dirtyTables_.insert(d.path);
    return;
  }
  // Comes after the path and the text are set, since it reads both.
  retable(d);
  dirty_.insert(std::string(*uri));
}

void Server::didChange(const json* params) {
  std::optional<std::string_view> uri = String(Member(params, "textDocument", "uri"));
  auto it = uri ? documents_.find(std::string(*uri)) : documents_.end();
  if (it == documents_.end()) {
    log("didChange of a document that is not open");
    return;
  }
  document& d = it->second;
  const json* changes = Member(params, "contentChanges");
  if (changes == nullptr || !changes->is_array()) return;
  // Applied in order, each range being counted in the text that the changes before it have left.
  for (const json& c : *changes) {
    std::optional<std::string_view> text = String(Member(&c, "text"));
    if (!text) continue;
    const json* range = Member(&c, "range");
    std::optional<Position> start = PositionFrom(Member(range, "start"));
    std::optional<Position> end = PositionFrom(Member(range, "end"));
    // A change without a range carries the whole new text, so the document is replaced and checked
    // from the start.
    if (!start || !end) {
      d.text = std::make_unique<Document>(std::string(*text));
      if (!d.isTable) retable(d);
      continue;
    }
    // Both offsets are taken before the text changes, and the end is raised to the start if it
    // lies before it, so that the range is never negative.
    std::size_t from = d.text->Offset(*start, encoding_);
    std::size_t to = std::max(from, d.text->Offset(*end, encoding_));
    d.text->Replace(from, to, *text);
    // The checker gets the old end and the new one: replacing bytes 5 to 8 by "ab" passes 5, 8 and
    // 7. It has to follow each change, because its next edit builds on this text.
    if (!d.isTable) d.checker.Edit(d.text->Text(), from, to, from + text->size());
  }
  if (!d.isTable) dirty_.insert(it->first);
}

void Server::didClose(const json* params) {
  std::optional<std::string_view> uri = String(Member(params, "textDocument", "uri"));
  if (!uri) return;
  auto it = documents_.find(std::string(*uri));
  if (it == documents_.end()) return;
  const bool wasSource = !it->second.isTable;
  // Taken out before the entry is erased, as release() needs it afterwards and must no longer find
  // this document among the users.
  const std::string table = std::move(it->second.table);
  documents_.erase(it);
  // A closed document must not stay in the list of those to publish. `uri` is still good here,
  // since it points into the message and not into the erased entry.
  dirty_.erase(std::string(*uri));
  if (!wasSource) return;
  // A closed source's diagnostics go with it, and so does a table that no
  // open source uses, so that publishing never looks at more tables than
  // the open sources name.
  notify("textDocument/publishDiagnostics", {{"uri", *uri}, {"diagnostics", json::array()}});
  release(table);
}

}  // namespace lsp
