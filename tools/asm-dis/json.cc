// The JSON document, element by element: nlohmann-json makes each
// instruction's object and its escapes, the frame around them is written
// here.
#include "json.h"

#include <nlohmann/json.hpp>

namespace asmdis {
namespace {

// Keys in the order written: kind and place first, then what the line holds.
using json = nlohmann::ordered_json;

// A path may hold bytes that are not UTF-8: they become U+FFFD rather than
// an exception.
std::string dumped(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string hexOf(std::string_view bytes) {
  std::string out;
  dis::AppendHex(out, bytes);
  return out;
}

json operandsOf(const dis::Reading& r) {
  json list = json::array();
  auto text = [&list](std::string_view t) {
    list.push_back({{"kind", "symbol"}, {"text", std::string(t)}});
  };
  auto number = [&list](std::uint32_t v) { list.push_back({{"kind", "number"}, {"value", v}}); };
  auto flag = [&list](std::uint8_t v) { list.push_back({{"kind", "flag"}, {"value", v}}); };
  switch (r.Form) {
    case dis::Operands::None:
      break;
    case dis::Operands::Text:
      text(r.First);
      break;
    case dis::Operands::TextNumber:
      text(r.First);
      number(r.Number);
      break;
    case dis::Operands::TwoTexts:
      text(r.First);
      text(r.Second);
      break;
    case dis::Operands::NumberFlag:
      number(r.Number);
      flag(r.Flag);
      break;
    case dis::Operands::TextNumberFlag:
      text(r.First);
      number(r.Number);
      flag(r.Flag);
      break;
  }
  return list;
}

json lineOf(std::string_view bytes, const dis::Reading& r, std::string_view kind = {}) {
  json j = json::object();
  if (!kind.empty()) j["kind"] = std::string(kind);
  j["offset"] = r.Offset;
  j["bytes"] = hexOf(bytes.substr(r.Offset, r.End - r.Offset));
  j["opcode"] = std::string(dis::Mnemonic(r.Opcode));
  j["operands"] = operandsOf(r);
  return j;
}

}  // namespace

JsonListing::JsonListing(std::string_view path, std::string_view bytes, Output& out)
    : bytes_(bytes), out_(out) {
  std::string& buffer = out_.Buffer();
  buffer.append("{\"file\": ").append(dumped(json(std::string(path))));
  buffer.append(", \"size\": ").append(std::to_string(bytes.size()));
  buffer.append(", \"lines\": [");
}

void JsonListing::next() {
  out_.Buffer().append(first_ ? "\n  " : ",\n  ");
  first_ = false;
}

void JsonListing::Line(const dis::Reading& line, std::string_view text) {
  next();
  json j = lineOf(bytes_, line, "instruction");
  j["text"] = std::string(text);
  out_.Buffer().append(dumped(j));
  out_.MaybeFlush();
}

void JsonListing::Block(const dis::MenuBlock& block) {
  next();
  // A block may have as many entries as the file has room for: the frame
  // is written here and each entry made and written on its own.
  std::string& buffer = out_.Buffer();
  buffer.append("{\"kind\":\"menu-block\",\"offset\":").append(std::to_string(block.Offset));
  buffer.append(",\"size\":").append(std::to_string(block.End - block.Offset));
  buffer.append(",\"halt\":").append(std::to_string(block.Halt)).append(",\"entries\":[");
  for (std::size_t i = 0; i < block.Entries.size(); ++i) {
    const dis::Entry& e = block.Entries[i];
    json entry = json::object();
    entry["text"] = e.Text;
    entry["display"] = lineOf(bytes_, e.Display);
    entry["match"] = lineOf(bytes_, e.Match);
    if (i > 0) out_.Buffer().push_back(',');
    out_.Buffer().append(dumped(entry));
    out_.MaybeFlush();
  }
  out_.Buffer().append("]}");
  out_.MaybeFlush();
}

void JsonListing::Finish(const dis::Outcome& outcome) {
  std::string& buffer = out_.Buffer();
  buffer.append(first_ ? "]" : "\n]");
  json notes = json::array();
  for (const dis::Ambiguity& n : notes_) {
    notes.push_back({{"offset", n.Offset},
                     {"end", n.End},
                     {"other_end", n.Other},
                     {"message", dis::AmbiguityText(n)}});
  }
  buffer.append(", \"notes\": ").append(dumped(notes));
  buffer.append(", \"decoded\": ").append(std::to_string(outcome.Decoded));
  buffer.append(", \"partial\": ").append(outcome.Error ? "true" : "false");
  json error = nullptr;
  if (outcome.Error) {
    error = {{"offset", outcome.Error->Offset}, {"message", outcome.Error->Message}};
  }
  buffer.append(", \"error\": ").append(dumped(error)).append("}\n");
}

}  // namespace asmdis
