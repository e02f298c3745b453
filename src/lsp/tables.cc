// Flag tables as the editor meets them: a table that cannot be loaded is
// said once, on each source that reads through it, instead of on every flag
// name; and a table changed on disk is noticed whether or not the client
// watches files: where it can, the server asks it to, and otherwise the
// caller has the server look at the tables' state now and then.
#include <string>

#include "check/positions.h"
#include "lex/scanner.h"
#include "lsp/server.h"

namespace lsp {
namespace {

// The line at `offset` is a CATCH or CROAK line, whose flag operand only a
// table that loaded can judge.
bool flagLine(std::string_view text, std::size_t offset) {
  const std::size_t start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  const std::size_t from = start == std::string_view::npos || offset == 0 ? 0 : start + 1;
  const std::size_t end = text.find('\n', from);
  lex::Scanner<lex::NumberRule::Digits> scanner("", text.substr(from, end - from));
  const lex::Lexeme first = scanner.Significant();
  return first.Kind == lex::Ident && (first.Text == "CATCH" || first.Text == "CROAK");
}

}  // namespace

void Server::watchTables() {
  std::string id = "register-";
  id.append(std::to_string(nextRequest_++));
  watchRequest_ = id;
  json watchers = json::array({{{"globPattern", "**/*.csv"}}});
  send({{"jsonrpc", "2.0"},
        {"id", id},
        {"method", "client/registerCapability"},
        {"params",
         {{"registrations", json::array({{{"id", "menuasm-flag-tables"},
                                          {"method", "workspace/didChangeWatchedFiles"},
                                          {"registerOptions", {{"watchers", watchers}}}}})}}}});
  watching_ = true;
}

void Server::watchAnswered(const json& m) {
  // A client that refuses the watch is looked after as one that cannot.
  if (Member(&m, "error") != nullptr) watching_ = false;
}

bool Server::PollsTables() const {
  if (tables_.empty()) return false;
  if (!watching_) return true;
  // The watch covers tables named *.csv only.
  for (const auto& [path, t] : tables_) {
    if (!path.ends_with(".csv")) return true;
  }
  return false;
}

std::optional<json> Server::tableFailure(const document& d) const {
  if (d.table.empty()) return std::nullopt;
  auto it = tables_.find(d.table);
  if (it == tables_.end()) return std::nullopt;
  const FlagTable& t = *it->second;
  // A table beside the source is optional; one named in the settings is not.
  if (t.Loaded() != nullptr || (t.Missing() && !configuredTable_)) return std::nullopt;
  std::string_view shown = d.table;
  const std::size_t slash = d.path.rfind('/');
  if (slash != std::string::npos &&
      shown.starts_with(std::string_view(d.path).substr(0, slash + 1))) {
    shown.remove_prefix(slash + 1);
  }
  std::string message = "the flag table ";
  message.append(shown).append(" could not be read: ");
  json related = json::array();
  const check::Diagnostic* problem = nullptr;
  for (const check::Diagnostic& p : t.Diagnostics()) {
    if (p.Severity == check::Diagnostic::Level::Error) {
      problem = &p;
      break;
    }
  }
  if (problem == nullptr) {
    message.append(t.Missing() ? "it is not there" : "it holds an error");
  } else if (!problem->Positioned) {
    message.append(problem->Message);
  } else {
    const std::string_view text = t.Table().Text();
    const check::LineColumn at = check::Positions(text).At(problem->Offset);
    message.append("line ")
        .append(std::to_string(at.Line))
        .append(", column ")
        .append(std::to_string(at.Column))
        .append(": ")
        .append(problem->Message);
    const Document table{std::string(text)};
    related.push_back({{"location",
                        {{"uri", UriOfPath(d.table)},
                         {"range", RangeJson(table, problem->Offset,
                                             TokenEnd(text, problem->Offset), encoding_)}}},
                       {"message", problem->Message}});
  }
  const Document& doc = *d.text;
  json j = {{"range", RangeJson(doc, 0, TokenEnd(doc.Text(), 0), encoding_)},
            {"severity", 1},
            {"source", "asm-lsp"},
            {"message", std::move(message)}};
  if (!related.empty()) j["relatedInformation"] = std::move(related);
  return j;
}

bool Server::judgedByTable(const document& d, std::size_t offset) const {
  return flagLine(d.text->Text(), offset);
}

}  // namespace lsp
