// Signature help: the operands of the instruction on the caret's line as
// the encoder will write them. The line's words so far are read into the
// fields the grammar gives them (a symbol, up to two numbers, up to two
// symbols); the shape table then says which it writes, in which order and
// as what, and which it drops. A menu entry shows its written form.
#include "asm/shape.h"
#include "lsp/server.h"
#include "lsp/words.h"
#include "support/text.h"

namespace lsp {
namespace {

// These names appear both in EncodingText's sentence and in signatureHelp's labels. The switch has
// no default, so a compiler that warns of unhandled enumerators points here when Field gains one;
// until then a new field would come out as an empty name.
std::string_view fieldName(assembler::Field f) {
  using assembler::Field;
  switch (f) {
    case Field::Sym:
      return "symbol";
    case Field::Size:
      return "number";
    case Field::Flag:
      return "flag";
    case Field::Selector:
      return "second-symbol";
    case Field::Desc:
      return "third-symbol";
  }
  return "";
}

// Each phrase has to read well in two places: after the operand's text in EncodingText, and before
// ", operand N of the bytes" in signatureHelp.
std::string_view kindText(assembler::OperandKind k) {
  using assembler::OperandKind;
  switch (k) {
    case OperandKind::Symbol:
      return "written as a symbol operand";
    case OperandKind::Number:
      return "written as a number operand";
    case OperandKind::FlagByte:
      return "written as the flag byte";
    case OperandKind::SizeText:
      return "written as the text of its decimal digits";
    case OperandKind::Star:
      return "written as '*', last";
  }
  return "";
}

// DOWN is the one entry whose form starts with a target; any other mnemonic passed in gets the
// two-part form.
std::vector<std::string_view> entryForm(std::string_view mnemonic) {
  if (mnemonic == "DOWN") return {"TARGET", "CHOICE", "DISPLAY"};
  return {"CHOICE", "DISPLAY"};
}

// The fields of a line's operands, as the grammar reads them: a symbol, up
// to two numbers, then up to two symbols. A flag name counts as the number
// the table gives it.
struct fields {
  // Only which members are set matters for numbers here: fieldsOf stores 0 for them, not the value
  // typed.
  assembler::Arg arg;
  // Parallel to `texts`: order[k] is the field that texts[k] filled, in the order typed. The texts
  // are views into the source, which must outlive them.
  std::vector<assembler::Field> order;
  std::vector<std::string_view> texts;
};

// Sorts operands by token class and by what is already filled. `A 5 B C` gives Sym A, Size 5,
// Selector B, Desc C; `5 B` gives Size 5 and Selector B.
fields fieldsOf(std::string_view text, std::span<const Word> words) {
  fields out;
  assembler::Arg& arg = out.arg;
  for (const Word& w : words) {
    if (w.Operand == 0) continue;
    const std::string_view t = text.substr(w.Offset, w.Size);
    const bool number = w.Class == lex::TokenClass::Number || w.Class == lex::TokenClass::Octal ||
                        w.Class == lex::TokenClass::Flag;
    std::optional<assembler::Field> f;
    if (number && !arg.Size) {
      arg.Size = 0;
      f = assembler::Field::Size;
    } else if (number && !arg.Flag) {
      arg.Flag = 0;
      f = assembler::Field::Flag;
    } else if (!number && !arg.Sym && !arg.Size) {
      // Sym is open only until a number has been seen, so a symbol that follows a number falls
      // through to Selector.
      arg.Sym = t;
      f = assembler::Field::Sym;
    } else if (!number && !arg.Selector) {
      arg.Selector = t;
      f = assembler::Field::Selector;
    } else if (!number && !arg.Desc) {
      arg.Desc = t;
      f = assembler::Field::Desc;
    }
    // A third number, or a symbol with no field left, is skipped and shows up in neither list.
    if (!f) continue;
    out.order.push_back(*f);
    out.texts.push_back(t);
  }
  return out;
}

}  // namespace

// Expects the mnemonic as the first word, and returns an empty string when there are no words or
// the mnemonic is no opcode.
std::string EncodingText(std::string_view text, std::span<const Word> words) {
  if (words.empty()) return {};
  const std::string_view mnemonic = text.substr(words[0].Offset, words[0].Size);
  std::optional<vm::Opcode> opcode = vm::OpcodeIndex(mnemonic);
  if (!opcode) return {};
  const fields typed = fieldsOf(text, words);
  const assembler::Shape shape = assembler::ShapeOf(*opcode, typed.arg);
  const assembler::ShapeRule& rule = shape.Rule();
  std::string out = support::Concat("**", mnemonic, "**: opcode ", support::UintText(*opcode));
  if (!rule.Encodable) return out.append("; these operands have no encoding");
  // Finds the text typed for a field, or an empty view when the rule names a field that the line
  // did not fill.
  auto written = [&](assembler::Field f) {
    for (std::size_t k = 0; k < typed.order.size(); ++k) {
      if (typed.order[k] == f) return typed.texts[k];
    }
    return std::string_view();
  };
  // Follows the rule's order, which need not be the order typed.
  for (std::size_t k = 0; k < rule.Count; ++k) {
    const assembler::Operand& o = rule.Operands[k];
    out.append(support::Concat(k == 0 ? ", then " : ", ", fieldName(o.Of), " `",
                               o.Kind == assembler::OperandKind::Star ? "*" : written(o.Of), "` ",
                               kindText(o.Kind)));
  }
  for (std::size_t k = 0; k < typed.order.size(); ++k) {
    if (shape.Drops(typed.order[k]))
      out.append(support::Concat("; `", typed.texts[k], "` is dropped"));
  }
  return out;
}

json Server::signatureHelp(const document& d, std::size_t at) const {
  const std::string_view text = d.text->Text();
  std::vector<Word> words;
  // The one-byte range selects the caret's line; its words are copied so that they can be used
  // after the walk.
  EachLine(text, at, at + 1,
           [&](std::span<const Word> line) { words.assign(line.begin(), line.end()); });
  if (words.empty() || words[0].Offset > at) return nullptr;
  const std::string_view mnemonic = text.substr(words[0].Offset, words[0].Size);
  // Directly after the mnemonic still counts as on it: with `MOVE` at offset 0, caret 4 gives null
  // and caret 5 gives help.
  if (at <= words[0].Offset + words[0].Size) return nullptr;  // still on the mnemonic
  // The operand the caret is on or about to write.
  std::size_t active = 0;
  // Operands count from 1, parameters from 0. In `MOVE A B`, caret 6 touches A and gives 0, caret
  // 7 touches B and gives 1, and caret 9, past a trailing space, gives 2.
  for (const Word& w : words) {
    if (w.Operand != 0 && w.Offset + w.Size < at) active = w.Operand;
    if (w.Operand != 0 && w.Offset <= at && at <= w.Offset + w.Size) active = w.Operand - 1;
  }
  if (words[0].Class == lex::TokenClass::Menu) {
    std::string label(mnemonic);
    json parameters = json::array();
    for (std::string_view p : entryForm(mnemonic)) {
      // The range skips the space and excludes its end: TARGET in `DOWN TARGET` is 5 to 11.
      const std::size_t from = label.size() + 1;
      label.append(" ").append(p);
      parameters.push_back({{"label", {from, label.size()}}});
    }
    return {{"signatures", json::array({{{"label", label}, {"parameters", parameters}}})},
            {"activeSignature", 0},
            {"activeParameter", active}};
  }
  std::optional<vm::Opcode> opcode = vm::OpcodeIndex(mnemonic);
  if (!opcode) return nullptr;
  const fields typed = fieldsOf(text, words);
  const assembler::Shape shape = assembler::ShapeOf(*opcode, typed.arg);
  const assembler::ShapeRule& rule = shape.Rule();
  std::string label(mnemonic);
  json parameters = json::array();
  // Grows the label and the list together, since each range is measured from the label's current
  // size; call it in display order.
  auto parameter = [&](std::string_view name, std::string documentation) {
    const std::size_t from = label.size() + 1;
    label.append(" ").append(name);
    parameters.push_back(
        {{"label", {from, label.size()}}, {"documentation", std::move(documentation)}});
  };
  for (std::size_t k = 0; k < rule.Count; ++k) {
    const assembler::Operand& o = rule.Operands[k];
    parameter(fieldName(o.Of), support::Concat(kindText(o.Kind), ", operand ",
                                               support::UintText(k + 1), " of the bytes"));
  }
  // Dropped operands come after the written ones, in brackets such as `[number]`.
  for (assembler::Field f : typed.order) {
    if (shape.Drops(f))
      parameter(support::Concat("[", fieldName(f), "]"), "dropped: not written to the bytecode");
  }
  std::string documentation = rule.Encodable ? "the operands as the encoder writes them"
                                             : "these operands have no encoding";
  // The clamp keeps a caret past the last operand on the last parameter: active 3 of two
  // parameters becomes 1. The empty case is tested first because size() - 1 would wrap around.
  return {{"signatures",
           json::array(
               {{{"label", label}, {"documentation", documentation}, {"parameters", parameters}}})},
          {"activeSignature", 0},
          {"activeParameter", std::min(active, parameters.empty() ? 0 : parameters.size() - 1)}};
}

}  // namespace lsp
