// The whole run: the cutting, with the menu blocks found in it, into a sink.
#include "dis/disassemble.h"

#include <algorithm>

#include "dis/blocks.h"
#include "dis/cutting.h"
#include "support/text.h"

namespace dis {

// Cut drives the finder, which passes lines and blocks on to `sink`; Finish runs once the walk has
// ended and before the finder's results are read.
Outcome Disassemble(std::string_view bytes, const Settings& settings, Sink& sink) {
  BlockFinder finder(bytes, settings, sink);
  const CutResult cut = Cut(bytes, finder);
  finder.Finish();
  Outcome outcome;
  // The finder's own failure is asked for first: a finder that answers false also ends the walk,
  // and WhyNot explains only an offset where no instruction can begin.
  if (finder.Failed()) {
    outcome.Error = *finder.Failed();
  } else if (!cut.Complete) {
    outcome.Error = WhyNot(bytes, cut.Stop, cut.Last);
  }
  // Tested only after a failure at offset 0, so bytes that decode are not taken for source. The
  // fresh Failure drops the details of the first one and leaves Offset at 0.
  if (outcome.Error && outcome.Error->Offset == 0 && LooksLikeSource(bytes)) {
    outcome.Error = Failure{};
    outcome.Error->Why = Stop::Source;
  }
  outcome.Decoded = finder.Decoded();
  outcome.Lines = finder.Lines();
  return outcome;
}

// Any run of capitals counts, not just known mnemonics, if a blank, a line break, '#' or the end
// follows: "HALT" and "LOAD foo" pass, "Load" fails at its 'o'. Empty or blank bytes, or a leading
// line break, give false.
bool LooksLikeSource(std::string_view bytes) {
  const std::size_t at = bytes.find_first_not_of(" \t");
  if (at == std::string_view::npos || bytes[at] < 'A' || bytes[at] > 'Z') return false;
  const std::size_t end = bytes.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", at);
  return end == std::string_view::npos ||
         std::string_view(" \t\r\n#").find(bytes[end]) != std::string_view::npos;
}

std::string AmbiguityText(const Ambiguity& note) {
  std::string out = "ambiguous cutting: the instruction at ";
  support::AppendHexOffset(out, note.Offset);
  out.append(" ends at ");
  support::AppendHexOffset(out, note.End);
  out.append(" here and could end at ");
  support::AppendHexOffset(out, note.Other);
  return out;
}

std::string Describe(const Failure& failure) {
  std::string out;
  const Reading& line = failure.Line;
  switch (failure.Why) {
    case Stop::NoOpcode: {
      // The length is passed explicitly below, since the first byte is zero and would end a C
      // string.
      const char last[2] = {0, static_cast<char>(vm::internal::MAX)};
      out.append("expected an opcode (00 00 to ");
      support::AppendHexBytes(out, std::string_view(last, 2));
      out.append("), found ");
      support::AppendHexBytes(out, failure.Found);
      if (failure.Found.size() < 2) out.append(" and the end");
      return out;
    }
    case Stop::PastEnd: {
      // Asked came from a single length byte, so narrowing it back loses nothing: 200 prints as
      // c8. The offset printed here is the instruction's; failure.Offset is that of the length
      // byte.
      const char length = static_cast<char>(failure.Asked);
      out.append("an operand of ").append(Mnemonic(line.Opcode)).append(" at ");
      support::AppendHexOffset(out, line.Offset);
      out.append(" runs past the end: its length byte ");
      support::AppendHexBytes(out, std::string_view(&length, 1));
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
    case Stop::BadNumber: {
      out.append("an operand of ").append(Mnemonic(line.Opcode)).append(" at ");
      support::AppendHexOffset(out, line.Offset);
      out.append(" holds ");
      support::AppendUint(out, failure.Found.size());
      out.append(" bytes, ");
      support::AppendHexBytes(out, failure.Found);
      out.append(": no text, and a number operand ");
      out.append(failure.Found.size() > 4 ? "is 1 to 4 bytes" : "has no leading zero byte");
      // Written without its leading zero bytes, as the encoder would.
      const std::size_t zeros =
          std::min(failure.Found.find_first_not_of('\0'), failure.Found.size() - 1);
      // Four significant bytes are the most a number operand holds, so longer ones get no hint. 00
      // 00 01 2c has two leading zeros and gives "(300 is 02 01 2c)". For nothing but zeros the
      // search finds no end, and the min above keeps one byte: 00 00 gives "(0 is 01 00)".
      if (failure.Found.size() - zeros <= 4) {
        const std::string_view digits = failure.Found.substr(zeros);
        std::uint32_t value = 0;
        // Without the cast, a byte from 80 up could be sign-extended where char is signed and
        // would set all the higher bits.
        for (char c : digits) value = value << 8 | static_cast<std::uint8_t>(c);
        const char length = static_cast<char>(digits.size());
        out.append(" (");
        support::AppendUint(out, value);
        out.append(" is ");
        support::AppendHexBytes(out, std::string_view(&length, 1));
        out.push_back(' ');
        support::AppendHexBytes(out, digits);
        out.push_back(')');
      }
      return out;
    }
    case Stop::Source:
      return "this looks like assembly source, not bytecode; asm assembles it";
  }
  return out;
}

}  // namespace dis
