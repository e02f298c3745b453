// Text forms of the parsed records, as progress lines print them.
#include "asm/ast.h"

#include "support/text.h"

namespace assembler {

void Arg::AppendText(std::string& out) const {
  out.append("[Arg]");
  if (Sym) out.append(" Sym: ").append(*Sym);
  if (Size) {
    out.append(" Size: ");
    support::AppendUint(out, *Size);
  }
  if (Flag) {
    out.append(" Flag: ");
    support::AppendUint(out, *Flag);
  }
  if (Selector) out.append(" Selector: ").append(*Selector);
  if (Desc) out.append(" Description: ").append(*Desc);
}

std::string Arg::String() const {
  std::string out;
  AppendText(out);
  return out;
}

void Instruction::AppendText(std::string& out) const {
  out.append(OpCode);
  out.push_back(' ');
  OpArg.AppendText(out);
}

std::string Instruction::String() const {
  std::string out;
  AppendText(out);
  return out;
}

}  // namespace assembler
