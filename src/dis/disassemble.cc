// The whole run: the cutting, with the menu blocks found in it, into a sink.
#include "dis/disassemble.h"

#include "dis/blocks.h"
#include "dis/cutting.h"
#include "support/text.h"

namespace dis {

Outcome Disassemble(std::string_view bytes, const Settings& settings, Sink& sink) {
  BlockFinder finder(bytes, settings, sink);
  const CutResult cut = Cut(bytes, finder);
  finder.Finish();
  Outcome outcome;
  if (finder.Failed()) {
    outcome.Error = *finder.Failed();
  } else if (!cut.Complete) {
    outcome.Error = WhyNot(bytes, cut.Stop, cut.Last);
  }
  outcome.Decoded = finder.Decoded();
  outcome.Lines = finder.Lines();
  return outcome;
}

std::string AmbiguityText(const Ambiguity& note) {
  std::string out = "ambiguous cutting: the instruction at ";
  AppendOffset(out, note.Offset);
  out.append(" ends at ");
  AppendOffset(out, note.End);
  out.append(" here and could end at ");
  AppendOffset(out, note.Other);
  return out;
}

std::string Describe(const Failure& failure) {
  std::string out;
  const Reading& line = failure.Line;
  switch (failure.Why) {
    case Stop::NoOpcode: {
      const char last[2] = {0, static_cast<char>(vm::internal::MAX)};
      out.append("expected an opcode (00 00 to ");
      AppendHex(out, std::string_view(last, 2));
      out.append("), found ");
      AppendHex(out, failure.Found);
      if (failure.Found.size() < 2) out.append(" and the end");
      return out;
    }
    case Stop::PastEnd: {
      const char length = static_cast<char>(failure.Asked);
      out.append("an operand of ").append(Mnemonic(line.Opcode)).append(" at ");
      AppendOffset(out, line.Offset);
      out.append(" runs past the end: its length byte ");
      AppendHex(out, std::string_view(&length, 1));
      out.append(" asks for ");
      support::AppendUint(out, failure.Asked);
      out.append(failure.Asked == 1 ? " byte, " : " bytes, ");
      support::AppendUint(out, failure.Left);
      out.append(failure.Left == 1 ? " is left" : " are left");
      return out;
    }
    case Stop::EntryOnly:
      return support::Concat(Mnemonic(line.Opcode), " \"", line.First, "\" \"", line.Second,
                             "\" is written only by a menu entry, and no menu block holds it here");
    case Stop::Ambiguous:
      return AmbiguityText(failure.Note);
  }
  return out;
}

void AppendOffset(std::string& out, std::size_t offset) {
  static constexpr char kHex[] = "0123456789abcdef";
  char digits[16];
  int n = 0;
  do {
    digits[n++] = kHex[offset & 0xf];
    offset >>= 4;
  } while (offset != 0);
  out.append("0x");
  for (int pad = n; pad < 4; ++pad) out.push_back('0');
  while (n > 0) out.push_back(digits[--n]);
}

void AppendHex(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (bytes.empty()) return;
  // Sized once and filled in place: the listing writes every byte so.
  const std::size_t at = out.size();
  out.resize(at + 3 * bytes.size() - 1, ' ');
  char* to = out.data() + at;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    to[0] = kHex[b >> 4];
    to[1] = kHex[b & 0xf];
    to += 3;
  }
}

}  // namespace dis
