// Bytecode back to a menu source that assembles to exactly the same bytes:
// one plain line per instruction, or the entries of a menu block where a run
// of instructions is exactly the block that those entries make.
//
//   dis::Settings settings;                 // settings.Raw: no menu entries
//   support::Result<std::string> source = dis::ToSource(bytes, settings);
//   // "LOAD foo 32                  # 0x0000  00 03 03 66 6f 6f 01 20\n..."
//
// Disassemble hands each line to a Sink instead, for other renderings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dis/reading.h"
#include "support/result.h"

namespace dis {

class FlagNames;

struct Settings {
  bool Raw = false;     // plain lines for a menu block too, where they can write it
  bool Strict = false;  // bytes that can be cut into instructions in two ways are an error
  // The flag table's names, for the flags of CATCH and CROAK lines that one
  // name has; none: numbers.
  const FlagNames* Flags = nullptr;
  bool Offsets = true;  // the text listing's comments of offsets and bytes
};

// One entry of a menu block: its source line and the two lines it makes.
struct Entry {
  std::string Text;  // "DOWN account 1 my_account"
  Reading Display;   // MOUT, MNEXT or MPREV: display, choice
  Reading Match;     // INCMP: target, choice
};

// A block's place; its entries are handed on one at a time, since a block
// may have as many as the bytes have room for.
struct MenuBlock {
  std::size_t Offset = 0;
  std::size_t End = 0;
  std::size_t Halt = 0;     // offset of the HALT between the two halves
  std::size_t Entries = 0;  // how many
};

// The instruction at Offset ends at End in the cutting printed, and at Other
// in another cutting that is also consistent to the end of the bytes.
struct Ambiguity {
  std::size_t Offset = 0;
  std::size_t End = 0;
  std::size_t Other = 0;
};

// Bytes may be cut two ways every few bytes: a rendering shows this many
// notes one by one and counts the rest.
inline constexpr std::size_t kNotesShown = 10;

// Why decoding stopped, as data; Describe words it.
enum class Stop : std::uint8_t {
  NoOpcode,   // no instruction begins at Offset; Found: the bytes there
  PastEnd,    // the length byte at Offset, after the instruction Line, asks
              // for Asked bytes, and Left are left
  EntryOnly,  // Line, at Offset, is a display or match line that only a
              // menu entry writes, and no menu block holds it
  Ambiguous,  // under Settings::Strict: Note, at Offset
  BadNumber,  // the operand at Offset, after the instruction Line, of Asked
              // bytes (Found), is no text and no number: 5 to 8 bytes, or
              // a leading zero byte
  Source,     // at 0: the bytes are a text that starts as a source line
};

// Its texts point into the bytes decoded, as a Reading's do.
struct Failure {
  Stop Why = Stop::NoOpcode;
  std::size_t Offset = 0;  // where decoding stopped
  std::string_view Found;  // NoOpcode: two bytes, or the last one; BadNumber
  Reading Line;            // PastEnd, EntryOnly, BadNumber
  std::size_t Asked = 0;   // PastEnd, BadNumber
  std::size_t Left = 0;    // PastEnd
  Ambiguity Note;          // Ambiguous
};

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Line(const Reading& line, std::string_view text) = 0;
  // A block: Block, then BlockEntry for each of its entries in order (index
  // from 0), then BlockEnd.
  virtual void Block(const MenuBlock&) {}
  virtual void BlockEntry(const MenuBlock& block, std::size_t index, const Entry& entry) = 0;
  virtual void BlockEnd(const MenuBlock&) {}
  virtual void Note(const Ambiguity& note) = 0;
};

struct Outcome {
  std::size_t Decoded = 0;  // bytes handed to the sink, from the start
  std::size_t Lines = 0;    // source lines handed to the sink
  std::optional<Failure> Error;
};

// Whether `bytes` begin as a source text does, with a mnemonic: they cannot
// be bytecode, which begins with a 00 byte.
bool LooksLikeSource(std::string_view bytes);

// Decodes `bytes` front to back into `sink`. Without an error every byte is
// in a line or a block; with one, the lines before Error->Offset were handed
// on and nothing after.
Outcome Disassemble(std::string_view bytes, const Settings& settings, Sink& sink);

// The source as text, each line with a trailing comment of its offset and
// bytes; the error when decoding stops short.
support::Result<std::string> ToSource(std::string_view bytes, const Settings& settings);

// "ambiguous cutting: the instruction at 0x0008 ends at 0x000e here and
// could end at 0x000f"
std::string AmbiguityText(const Ambiguity& note);
// "expected an opcode (00 00 to 00 0c), found 07 01", and the like: the
// words of each Stop, made here only.
std::string Describe(const Failure& failure);

}  // namespace dis
