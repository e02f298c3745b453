// The protocol's pieces that the server's files share: the JSON-RPC error
// codes, typed reads of a message's members that never abort on a wrong
// type, positions and ranges as JSON, and file URIs.
//
//   const lsp::json* uri = lsp::Member(params, "textDocument", "uri");
//   std::optional<std::string_view> text = lsp::String(uri);
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/document.h"

namespace lsp {

using json = nlohmann::json;

// JSON-RPC's codes and the protocol's own.
enum ErrorCode : int {
  PARSE_ERROR = -32700,
  INVALID_REQUEST = -32600,
  METHOD_NOT_FOUND = -32601,
  INVALID_PARAMS = -32602,
  INTERNAL_ERROR = -32603,
  SERVER_NOT_INITIALIZED = -32002,
  REQUEST_CANCELLED = -32800,
};

// The most a message may nest, and the most values it may hold (counted
// as its opening brackets and commas, and itself). A client's messages nest
// a few levels and hold a few dozen values, a document's text being one,
// while the tree of a frame of small arrays takes some 25 times its size. A
// body past either is refused unparsed.
inline constexpr std::size_t MAX_DEPTH = 128;
inline constexpr std::size_t MAX_VALUES = std::size_t{1} << 20;
inline constexpr std::string_view kTooBig =
    "the message nests more than 128 deep or holds more than 1048576 values";
// Whether `body` is past MAX_DEPTH or MAX_VALUES, by a count of its opening
// brackets and commas outside strings; invalid JSON is left to the parser.
bool TooBig(std::string_view body);

// The member `key` of an object, or null for anything else.
inline const json* Member(const json* j, std::string_view key) {
  if (j == nullptr || !j->is_object()) return nullptr;
  auto it = j->find(key);
  return it == j->end() ? nullptr : &*it;
}
template <typename... Keys>
const json* Member(const json* j, std::string_view key, Keys... more) {
  return Member(Member(j, key), more...);
}
inline std::optional<std::string_view> String(const json* j) {
  if (j == nullptr || !j->is_string()) return std::nullopt;
  return std::string_view(j->get_ref<const std::string&>());
}
inline std::optional<std::int64_t> Integer(const json* j) {
  if (j == nullptr || !j->is_number_integer()) return std::nullopt;
  return j->get<std::int64_t>();
}
inline std::optional<std::size_t> Count(const json* j) {
  if (j == nullptr || !j->is_number_unsigned()) return std::nullopt;
  return static_cast<std::size_t>(j->get<std::uint64_t>());
}
inline bool True(const json* j) { return j != nullptr && j->is_boolean() && j->get<bool>(); }

// A Position of a request, or nothing when it is not one.
inline std::optional<Position> PositionFrom(const json* j) {
  std::optional<std::size_t> line = Count(Member(j, "line"));
  std::optional<std::size_t> character = Count(Member(j, "character"));
  if (!line || !character) return std::nullopt;
  return Position{*line, *character};
}
// Built member by member: an initializer list would copy each member, and
// a rename or a list of references may carry 100,000 ranges.
inline json ToJson(Position p) {
  json j = json::object();
  j["line"] = p.Line;
  j["character"] = p.Character;
  return j;
}
inline json RangeJson(const Document& doc, std::size_t from, std::size_t to, Encoding e) {
  json j = json::object();
  j["start"] = ToJson(doc.PositionOf(from, e));
  j["end"] = ToJson(doc.PositionOf(to, e));
  return j;
}

// Text for the client: invalid UTF-8 becomes the replacement character
// instead of stopping the dump.
inline std::string Dump(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The path of a file: URI, or nothing for another scheme.
std::optional<std::string> PathOfUri(std::string_view uri);
std::string UriOfPath(std::string_view path);

}  // namespace lsp
