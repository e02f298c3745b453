// The JSON document, element by element, written straight into the output
// buffer; strings escaped as asm-list escapes them, bytes that are not UTF-8
// (in a path) as U+FFFD.
#include "dis/json.h"

#include "support/json.h"
#include "support/text.h"

namespace dis {
namespace {

using support::AppendJsonString;

// Written without escaping, since hex digits and blanks need none.
void appendHex(std::string& out, std::string_view bytes) {
  out.push_back('"');
  support::AppendHexBytes(out, bytes);
  out.push_back('"');
}

void symbol(std::string& out, std::string_view text) {
  out.append("{\"kind\":\"symbol\",\"text\":");
  AppendJsonString(out, text);
  out.push_back('}');
}
// `kind` is not escaped, so it must be a plain word, as the callers' literals are; `v` is written
// as a bare JSON number.
void value(std::string& out, std::string_view kind, std::uint64_t v) {
  out.append("{\"kind\":\"").append(kind).append("\",\"value\":");
  support::AppendUint(out, v);
  out.push_back('}');
}

// The operands in the order of their bytes: those of the plain line's row,
// or the two texts of a menu line, as the batcher writes them.
void operands(std::string& out, const Reading& r, bool menu) {
  out.push_back('[');
  // A reading that is not plain has no row to go by, so its two texts serve even outside a block.
  if (menu || !r.Plain) {
    symbol(out, r.First);
    out.push_back(',');
    symbol(out, r.Second);
    out.push_back(']');
    return;
  }
  // The row decides which fields are dereferenced below, so a plain reading must have set every
  // field that its row writes.
  const assembler::ShapeRule& rule = assembler::RuleOf(r.Row);
  const assembler::Arg& f = r.Fields;
  for (std::size_t k = 0; k < rule.Count; ++k) {
    if (k > 0) out.push_back(',');
    const assembler::Operand op = rule.Operands[k];
    switch (op.Kind) {
      case assembler::OperandKind::Symbol:
        // A symbol that belongs to neither Sym nor Selector is taken from Desc.
        symbol(out, op.Of == assembler::Field::Sym        ? *f.Sym
                    : op.Of == assembler::Field::Selector ? *f.Selector
                                                          : *f.Desc);
        break;
      case assembler::OperandKind::Number:
        value(out, "number", *f.Size);
        break;
      case assembler::OperandKind::FlagByte:
        value(out, "flag", *f.Flag);
        break;
      case assembler::OperandKind::SizeText:
        // The bytes hold this size as text, so it is listed as a symbol: 9 gives "text":"9", not
        // "value":9.
        symbol(out, support::Decimal(*f.Size));
        break;
      case assembler::OperandKind::Star:
        // No field is read for the star. As operands follow the bytes, "INCMP * main" lists main
        // first and "*" second.
        symbol(out, "*");
        break;
    }
  }
  out.push_back(']');
}

// The members that say where a line is and what it holds; `menu` for a
// display or match line of a block.
void line(std::string& out, std::string_view bytes, const Reading& r, bool menu) {
  // Writes members without the enclosing braces, so that Line can put "kind" before them and
  // "text" after, while BlockEntry wraps them bare.
  out.append("\"offset\":");
  support::AppendUint(out, r.Offset);
  out.append(",\"bytes\":");
  // End is exclusive and substr wants a length: a line from 8 to 14 takes 6 bytes.
  appendHex(out, bytes.substr(r.Offset, r.End - r.Offset));
  out.append(",\"opcode\":\"").append(Mnemonic(r.Opcode)).append("\",\"operands\":");
  operands(out, r, menu);
}

// The names go into the document unescaped, so a new one must need no escaping.
std::string_view stopName(Stop why) {
  switch (why) {
    case Stop::NoOpcode:
      return "no-opcode";
    case Stop::PastEnd:
      return "past-end";
    case Stop::EntryOnly:
      return "entry-only";
    case Stop::Ambiguous:
      return "ambiguous";
    case Stop::BadNumber:
      return "bad-number";
    case Stop::Source:
      return "source";
  }
  return "";
}

}  // namespace

// Opens the document and its "lines" array, which stays open until Finish, so the object is made
// before Disassemble runs. It keeps a view of `bytes` and a reference to `out`; both must outlive
// it.
JsonListing::JsonListing(std::string_view path, std::string_view bytes, support::OutputBuffer& out)
    : bytes_(bytes), out_(out) {
  std::string& buffer = out_.Buffer();
  buffer.append("{\"file\": ");
  AppendJsonString(buffer, path);
  buffer.append(", \"size\": ");
  support::AppendUint(buffer, bytes.size());
  buffer.append(", \"lines\": [");
}

// Called once for each element of "lines", before it is written; a block's entries go without it,
// being separated by their index. Finish also reads first_, to tell an empty array.
void JsonListing::next() {
  out_.Buffer().append(first_ ? "\n  " : ",\n  ");
  first_ = false;
}

void JsonListing::Line(const Reading& r, std::string_view text) {
  next();
  std::string& buffer = out_.Buffer();
  buffer.append("{\"kind\":\"instruction\",");
  line(buffer, bytes_, r, false);
  buffer.append(",\"text\":");
  AppendJsonString(buffer, text);
  buffer.push_back('}');
  // The flush comes after the last use of `buffer`, with the element complete.
  out_.MaybeFlush();
}

// Leaves both the block's object and its "entries" array open: BlockEntry fills the array, and
// BlockEnd must follow before the next line or block.
void JsonListing::Block(const MenuBlock& block) {
  next();
  std::string& buffer = out_.Buffer();
  buffer.append("{\"kind\":\"menu-block\",\"offset\":");
  support::AppendUint(buffer, block.Offset);
  buffer.append(",\"size\":");
  support::AppendUint(buffer, block.End - block.Offset);
  buffer.append(",\"halt\":");
  support::AppendUint(buffer, block.Halt);
  buffer.append(",\"entries\":[");
}

void JsonListing::BlockEntry(const MenuBlock&, std::size_t index, const Entry& e) {
  std::string& to = out_.Buffer();
  to.append(index > 0 ? ",{\"text\":" : "{\"text\":");
  AppendJsonString(to, e.Text);
  to.append(",\"display\":{");
  line(to, bytes_, e.Display, true);
  to.append("},\"match\":{");
  line(to, bytes_, e.Match, true);
  to.append("}}");
  out_.MaybeFlush();
}

void JsonListing::BlockEnd(const MenuBlock&) {
  out_.Buffer().append("]}");
  out_.MaybeFlush();
}

// Must be called once, after the last line or block, and on an error too: until then the document
// is not valid JSON. The notes wait until here because they arrive while "lines" is still open.
void JsonListing::Finish(const Outcome& outcome) {
  std::string& buffer = out_.Buffer();
  buffer.append(first_ ? "]" : "\n]");
  buffer.append(", \"notes\": [");
  for (std::size_t i = 0; i < notes_.size(); ++i) {
    const Ambiguity& n = notes_[i];
    buffer.append(i > 0 ? ",{\"offset\":" : "{\"offset\":");
    support::AppendUint(buffer, n.Offset);
    buffer.append(",\"end\":");
    support::AppendUint(buffer, n.End);
    buffer.append(",\"other_end\":");
    support::AppendUint(buffer, n.Other);
    buffer.append(",\"message\":");
    AppendJsonString(buffer, AmbiguityText(n));
    buffer.push_back('}');
  }
  buffer.push_back(']');
  // Only when there are more, so that a document without them is as it was.
  if (moreNotes_ > 0) {
    buffer.append(", \"more_notes\": ");
    support::AppendUint(buffer, moreNotes_);
  }
  buffer.append(", \"decoded\": ");
  support::AppendUint(buffer, outcome.Decoded);
  // "partial" is true exactly when "error" is not null; "decoded" then tells how many bytes the
  // lines above cover.
  buffer.append(", \"partial\": ").append(outcome.Error ? "true" : "false");
  buffer.append(", \"error\": ");
  if (outcome.Error) {
    buffer.append("{\"kind\":\"").append(stopName(outcome.Error->Why)).append("\",\"offset\":");
    support::AppendUint(buffer, outcome.Error->Offset);
    buffer.append(",\"message\":");
    AppendJsonString(buffer, Describe(*outcome.Error));
    buffer.push_back('}');
  } else {
    buffer.append("null");
  }
  // Closes the object opened by the constructor. Nothing is flushed here, so the tail may still be
  // in the buffer on return.
  buffer.append("}\n");
}

}  // namespace dis
