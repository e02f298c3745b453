// Text forms of the parsed records, as progress lines print them.
#include "asm/ast.h"

#include "support/text.h"

namespace assembler {
namespace {

// The pieces of the Arg text form, in order, handed to `put`.
template <typename Put>
void argPieces(const Arg& arg, Put&& put) {
  put("[Arg]");
  if (arg.Sym) {
    put(" Sym: ");
    put(*arg.Sym);
  }
  if (arg.Size) {
    put(" Size: ");
    put(support::Decimal(*arg.Size));
  }
  if (arg.Flag) {
    put(" Flag: ");
    put(support::Decimal(*arg.Flag));
  }
  if (arg.Selector) {
    put(" Selector: ");
    put(*arg.Selector);
  }
  if (arg.Desc) {
    put(" Description: ");
    put(*arg.Desc);
  }
}

// "[Arg]", the five labels, ten digits of Size and three of Flag.
constexpr std::size_t kMostBesideSymbols = 5 + 6 + 7 + 10 + 7 + 3 + 11 + 14;

}  // namespace

void Arg::AppendText(std::string& out) const {
  argPieces(*this, [&out](std::string_view piece) { out.append(piece); });
}

std::optional<std::size_t> Arg::TextInto(char* out, std::size_t room) const {
  // The labels and numbers take 63 bytes at most: when the symbols leave
  // that much room, no piece needs a check of its own.
  const std::size_t symbols =
      (Sym ? Sym->size() : 0) + (Selector ? Selector->size() : 0) + (Desc ? Desc->size() : 0);
  if (symbols <= room && room - symbols >= kMostBesideSymbols) {
    char* at = out;
    argPieces(*this, [&at](std::string_view piece) { at = support::CopyBytes(at, piece); });
    return static_cast<std::size_t>(at - out);
  }
  std::size_t used = 0;
  bool fits = true;
  argPieces(*this, [&](std::string_view piece) {
    if (!fits || piece.size() > room - used) {
      fits = false;
      return;
    }
    support::CopyBytes(out + used, piece);
    used += piece.size();
  });
  if (!fits) return std::nullopt;
  return used;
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
