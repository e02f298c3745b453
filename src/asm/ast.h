// The records of a parsed assembly source: an Asm is a list of Instruction
// lines, each with its mnemonic and an Arg of up to five optional operands.
// Which operand fields are present decides how a line is encoded, so absence
// is kept apart from zero or empty. Texts are views into the source text,
// which the caller keeps alive for as long as the records are used.
//
//   assembler::Arg arg;
//   arg.Sym = "foo";
//   arg.Size = 32;
//   arg.String();  // "[Arg] Sym: foo Size: 32"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assembler {

struct Arg {
  std::optional<std::string_view> Sym;       // first symbol operand
  std::optional<std::uint32_t> Size;         // first number operand
  std::optional<std::uint8_t> Flag;          // second number operand
  std::optional<std::string_view> Selector;  // second symbol operand
  std::optional<std::string_view> Desc;      // third symbol operand

  // "[Arg]" and " Sym: foo", " Size: 32", ... for each present field.
  void AppendText(std::string& out) const;
  std::string String() const;
  // The same text written into `out`, `room` bytes at most: its length, or
  // nothing when it does not fit (and `out` holds a part of it).
  std::optional<std::size_t> TextInto(char* out, std::size_t room) const;

  bool operator==(const Arg&) const = default;
};

struct Instruction {
  std::string_view OpCode;  // the mnemonic
  Arg OpArg;
  std::string_view Comment;  // always empty: comments are dropped

  // The mnemonic, a blank and the Arg text form: "LOAD [Arg] Sym: foo Size: 32".
  void AppendText(std::string& out) const;
  std::string String() const;

  bool operator==(const Instruction&) const = default;
};

struct Asm {
  std::vector<Instruction> Instructions;
};

}  // namespace assembler
