// The text listing. The comment starts at a fixed column, so that short
// lines line up; a long line keeps two blanks before it. Without offsets
// there are no comments, so that a diff of two listings shows the lines
// that changed and not every line after a change of length.
#include "dis/listing.h"

#include "support/text.h"

namespace dis {
namespace {
constexpr std::size_t kCommentColumn = 28;
}  // namespace

void TextListing::comment(std::size_t start) {
  const std::size_t width = out_.size() - start;
  out_.append(width + 2 > kCommentColumn ? 2 : kCommentColumn - width, ' ');
  out_.append("# ");
}

void TextListing::place(const Reading& line) {
  support::AppendHexOffset(out_, line.Offset);
  out_.append("  ");
  support::AppendHexBytes(out_, bytes_.substr(line.Offset, line.End - line.Offset));
}

void TextListing::Line(const Reading& line, std::string_view text) {
  const std::size_t start = out_.size();
  out_.append(text);
  if (offsets_) {
    comment(start);
    place(line);
  }
  out_.push_back('\n');
}

// An entry's bytes would take two lines' worth of hex, so its comment gives
// where its two lines are, and the first entry the block's size and HALT;
// --raw prints the lines with their bytes.
void TextListing::BlockEntry(const MenuBlock& block, std::size_t index, const Entry& e) {
  const std::size_t start = out_.size();
  out_.append(e.Text);
  if (offsets_) {
    comment(start);
    if (index == 0) {
      out_.append("menu block of ");
      support::AppendUint(out_, block.End - block.Offset);
      out_.append(" bytes, HALT at ");
      support::AppendHexOffset(out_, block.Halt);
      out_.append("; ");
    }
    out_.append(Mnemonic(e.Display.Opcode)).push_back(' ');
    support::AppendHexOffset(out_, e.Display.Offset);
    out_.append(", INCMP ");
    support::AppendHexOffset(out_, e.Match.Offset);
  }
  out_.push_back('\n');
}

support::Result<std::string> ToSource(std::string_view bytes, const Settings& settings) {
  std::string text;
  TextListing listing(bytes, text, settings.Offsets);
  const Outcome outcome = Disassemble(bytes, settings, listing);
  if (outcome.Error) {
    std::string message;
    if (outcome.Error->Why != Stop::Source) {
      support::AppendHexOffset(message, outcome.Error->Offset);
      message.append(": ");
    }
    message.append(Describe(*outcome.Error));
    return support::Error(std::move(message));
  }
  return text;
}

}  // namespace dis
