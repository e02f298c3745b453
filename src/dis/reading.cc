// The readings of one instruction. Every operand but the flag byte is a
// length byte and that many bytes, so the operands of every row start at the
// same places whatever their kinds, and each row of the shape table is read
// there. Which rows a line's fields take is the encoder's own choice
// (assembler::ShapeOf), worked out at compile time for each opcode; of the
// rows that read the same bytes, the simplest is kept.
#include "dis/reading.h"

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "dis/plans.h"
#include "lex/scanner.h"
#include "support/text.h"

namespace dis {
namespace {

using assembler::Field;
using assembler::FieldSet;
using assembler::OperandKind;
using assembler::ShapeRow;
using assembler::ShapeRule;
using internal::kOpcodes;
using internal::kPlans;
using internal::plan;

std::uint8_t byteAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// The place of one operand: its length byte at `at`, then the bytes it
// counts. Whether those bytes are a symbol or a number's text is worked out
// once, when a row first asks.
class slot {
 public:
  slot() = default;
  slot(std::string_view bytes, std::size_t at) : at_(at) {
    if (at >= bytes.size()) return;
    const std::size_t n = byteAt(bytes, at);
    if (bytes.size() - at - 1 < n) return;
    fits_ = true;
    text_ = bytes.substr(at + 1, n);
  }
  std::size_t at() const { return at_; }
  bool fits() const { return fits_; }
  std::string_view text() const { return text_; }
  std::size_t end() const { return at_ + 1 + text_.size(); }
  bool symbol() {
    if (symbol_ < 0) symbol_ = fits_ && lex::IsSymText(text_) ? 1 : 0;
    return symbol_ == 1;
  }
  bool numberText() {
    if (numberText_ < 0) numberText_ = fits_ && IsNumberText(text_) ? 1 : 0;
    return numberText_ == 1;
  }
  // A number operand: 1 to 4 bytes, no leading zero byte (zero is 01 00).
  bool number() const {
    return fits_ && !text_.empty() && text_.size() <= 4 && (text_.size() == 1 || text_[0] != '\0');
  }
  std::uint32_t numberValue() const {
    std::uint32_t value = 0;
    for (char c : text_) value = value << 8 | static_cast<std::uint8_t>(c);
    return value;
  }

 private:
  std::size_t at_ = 0;
  bool fits_ = false;
  std::string_view text_;
  std::int8_t symbol_ = -1;
  std::int8_t numberText_ = -1;
};

std::uint32_t decimalValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<std::uint32_t>(c - '0');
  return value;
}

// Whether operand K of `Row` fits its slot: then `end` is where it ends,
// and `star` tells whether it is a Sym of "*". Straight-line code for each
// row, made at compile time from the table, as the encoder's writers are.
template <ShapeRow Row, std::size_t K>
[[gnu::always_inline]] inline bool fitOperand(std::string_view bytes, slot (&slots)[3],
                                              std::size_t& end, bool& star) {
  constexpr assembler::Operand op = assembler::RuleOf(Row).Operands[K];
  slot& s = slots[K];
  if constexpr (op.Kind == OperandKind::FlagByte) {
    if (s.at() >= bytes.size()) return false;
    end = s.at() + 1;
    return true;
  }
  if constexpr (op.Kind == OperandKind::Number) {
    if (!s.number()) return false;
  }
  if constexpr (op.Kind == OperandKind::Symbol) {
    if (!s.symbol()) return false;
  }
  if constexpr (op.Kind == OperandKind::SizeText) {
    if (!s.numberText()) return false;
  }
  if constexpr (op.Kind == OperandKind::Star) {
    if (!s.fits() || s.text() != "*") return false;
  }
  if constexpr (op.Of == Field::Sym) star = s.text() == "*";
  end = s.end();
  return true;
}

template <ShapeRow Row, std::size_t... K>
[[gnu::always_inline]] inline bool fitRow([[maybe_unused]] std::string_view bytes,
                                          [[maybe_unused]] slot (&slots)[3], std::size_t& end,
                                          bool& star, std::index_sequence<K...>) {
  return (fitOperand<Row, K>(bytes, slots, end, star) && ...);
}

// Sets the fields of the line that `rule` reads from the slots, with
// `extra`, in `arg`, which has none yet; in place, as the copy of a whole
// Arg made of such small pieces is slow.
void setFields(assembler::Arg& arg, std::string_view bytes, const ShapeRule& rule,
               const slot (&slots)[3], FieldSet extra) {
  for (std::size_t k = 0; k < rule.Count; ++k) {
    const slot& s = slots[k];
    switch (rule.Operands[k].Kind) {
      case OperandKind::FlagByte:
        arg.Flag = byteAt(bytes, s.at());
        continue;
      case OperandKind::Number:
        arg.Size = s.numberValue();
        continue;
      case OperandKind::SizeText:
        arg.Size = decimalValue(s.text());
        continue;
      case OperandKind::Symbol:
      case OperandKind::Star:
        break;
    }
    switch (rule.Operands[k].Of) {
      case Field::Sym:
        arg.Sym = s.text();
        break;
      case Field::Selector:
        arg.Selector = s.text();
        break;
      case Field::Desc:
        arg.Desc = s.text();
        break;
      case Field::Size:
      case Field::Flag:
        break;
    }
  }
  if (extra & assembler::Bit(Field::Size)) arg.Size = 0;
  if (extra & assembler::Bit(Field::Flag)) arg.Flag = 0;
  if (extra & assembler::Bit(Field::Selector)) arg.Selector = "_";
  if (extra & assembler::Bit(Field::Desc)) arg.Desc = "_";
}

// What is kept for one end offset while the rows are tried.
// Left uninitialised until used: ReadAt runs at nearly every offset.
struct candidate {
  std::size_t end;
  const plan* best;
  bool star;
  bool menuLine;
};

class instruction;
// Tries the rows of `opcode`'s plans on `in`, by the code made for them.
void rowsOf(vm::Opcode opcode, instruction& in);

// The readings of one offset while they are worked out: for each end
// offset, the simplest row that reads the bytes up to it, and whether a
// menu block's line ends there.
class instruction {
 public:
  instruction(std::string_view bytes, std::size_t at) : bytes_(bytes), at_(at) {}

  // The number of ends in Kept, in no order; for an offset where an
  // opcode begins.
  std::size_t Gather() {
    Opcode = static_cast<vm::Opcode>(byteAt(bytes_, at_ + 1));
    Slots[0] = slot(bytes_, at_ + 2);
    if (Slots[0].fits()) Slots[1] = slot(bytes_, Slots[0].end());
    if (Slots[1].fits()) Slots[2] = slot(bytes_, Slots[1].end());

    rowsOf(Opcode, *this);
    // The lines of a menu block, which the batcher writes without a row.
    if (Opcode == vm::HALT) ending(at_ + 2).menuLine = true;
    if ((IsDisplayOpcode(Opcode) || Opcode == vm::INCMP) && Slots[1].fits()) {
      const bool first = Slots[0].symbol() || (Opcode == vm::INCMP && Slots[0].text().empty());
      if (first && (Slots[1].numberText() || Slots[1].symbol())) {
        ending(Slots[1].end()).menuLine = true;
      }
    }
    return n_;
  }

  // Tries plan I of opcode Op.
  template <vm::Opcode Op, std::size_t I>
  [[gnu::always_inline]] void tryPlan() {
    constexpr ShapeRow row = kPlans[Op].Rows[I].Row;
    constexpr std::size_t count = assembler::RuleOf(row).Count;
    const plan& p = kPlans[Op].Rows[I];
    bool star = false;
    std::size_t end = at_ + 2;
    if (!fitRow<row>(bytes_, Slots, end, star, std::make_index_sequence<count>()) ||
        !p.Takes[star ? 1 : 0]) {
      return;
    }
    candidate& c = ending(end);
    if (c.best != nullptr && c.best->Score[c.star ? 1 : 0] <= p.Score[star ? 1 : 0]) return;
    c.best = &p;
    c.star = star;
  }

  vm::Opcode Opcode = 0;
  slot Slots[3];
  std::array<candidate, kMaxReadings> Kept;

 private:
  candidate& ending(std::size_t end) {
    for (std::size_t i = 0; i < n_; ++i) {
      if (Kept[i].end == end) return Kept[i];
    }
    Kept[n_] = candidate{end, nullptr, false, false};
    return Kept[n_++];
  }

  std::string_view bytes_;
  std::size_t at_;
  std::size_t n_ = 0;
};

template <vm::Opcode Op, std::size_t... I>
void tryRows(instruction& in, std::index_sequence<I...>) {
  (in.tryPlan<Op, I>(), ...);
}
template <vm::Opcode Op>
void tryRowsOf(instruction& in) {
  tryRows<Op>(in, std::make_index_sequence<kPlans[Op].Count>());
}
template <std::size_t... Op>
constexpr auto makeRowsOf(std::index_sequence<Op...>) {
  return std::array<void (*)(instruction&), kOpcodes>{&tryRowsOf<static_cast<vm::Opcode>(Op)>...};
}
// The rows of each opcode's plans, one function an opcode.
constexpr auto kRowsOf = makeRowsOf(std::make_index_sequence<kOpcodes>());

void rowsOf(vm::Opcode opcode, instruction& in) { kRowsOf[opcode](in); }

}  // namespace

bool IsNumberText(std::string_view text) {
  if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value <= 0xffffffffu;
}

std::string_view Mnemonic(vm::Opcode opcode) { return vm::internal::opcodeTable[opcode].mnemonic; }

std::size_t ReadAt(std::string_view bytes, std::size_t at, Reading (&out)[kMaxReadings]) {
  if (!OpcodeAt(bytes, at)) return 0;
  instruction in(bytes, at);
  const std::size_t n = in.Gather();
  // Shortest first.
  auto& kept = in.Kept;
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = i; j > 0 && kept[j - 1].end > kept[j].end; --j) {
      std::swap(kept[j - 1], kept[j]);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const candidate& c = kept[i];
    // Each member set on its own: one copy of a whole Reading costs more.
    Reading& r = out[i];
    r.Offset = at;
    r.End = c.end;
    r.Opcode = in.Opcode;
    r.Plain = c.best != nullptr;
    r.Row = ShapeRow::None;
    r.Fields.Sym.reset();
    r.Fields.Size.reset();
    r.Fields.Flag.reset();
    r.Fields.Selector.reset();
    r.Fields.Desc.reset();
    r.First = {};
    r.Second = {};
    if (c.best != nullptr) {
      r.Row = c.best->Row;
      setFields(r.Fields, bytes, assembler::RuleOf(r.Row), in.Slots, c.best->Extra[c.star ? 1 : 0]);
    }
    r.MenuLine = c.menuLine;
    if (c.menuLine && in.Opcode != vm::HALT) {
      r.First = in.Slots[0].text();
      r.Second = in.Slots[1].text();
    }
  }
  return n;
}

std::size_t EndsAt(std::string_view bytes, std::size_t at, std::size_t (&ends)[kMaxReadings]) {
  if (!OpcodeAt(bytes, at)) return 0;
  instruction in(bytes, at);
  const std::size_t n = in.Gather();
  for (std::size_t i = 0; i < n; ++i) ends[i] = in.Kept[i].end;
  return n;
}

void AppendPlain(std::string& out, const Reading& r, std::string_view size) {
  const assembler::Arg& f = r.Fields;
  out.append(Mnemonic(r.Opcode));
  if (f.Sym) out.append(" ").append(*f.Sym);
  if (f.Size && !size.empty()) out.append(" ").append(size);
  if (f.Size && size.empty()) support::AppendUint(out.append(" "), *f.Size);
  if (f.Flag) support::AppendUint(out.append(" "), *f.Flag);
  if (f.Selector) out.append(" ").append(*f.Selector);
  if (f.Desc) out.append(" ").append(*f.Desc);
}

}  // namespace dis
