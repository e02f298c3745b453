// The text listing. The comment starts at a fixed column, so that short
// lines line up; a long line keeps two blanks before it.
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
  comment(start);
  place(line);
  out_.push_back('\n');
}

void TextListing::BlockEntry(const MenuBlock& block, std::size_t index, const Entry& e) {
  const std::size_t start = out_.size();
  out_.append(e.Text);
  comment(start);
  if (index == 0) {
    out_.append("menu block of ");
    support::AppendUint(out_, block.End - block.Offset);
    out_.append(" bytes at ");
    support::AppendHexOffset(out_, block.Offset);
    out_.append(", HALT at ");
    support::AppendHexOffset(out_, block.Halt);
    out_.append("; ");
  }
  place(e.Display);
  out_.append("; ");
  place(e.Match);
  out_.push_back('\n');
}

support::Result<std::string> ToSource(std::string_view bytes, const Settings& settings) {
  std::string text;
  TextListing listing(bytes, text);
  const Outcome outcome = Disassemble(bytes, settings, listing);
  if (outcome.Error) {
    std::string message;
    support::AppendHexOffset(message, outcome.Error->Offset);
    message.append(": ").append(Describe(*outcome.Error));
    return support::Error(std::move(message));
  }
  return text;
}

}  // namespace dis
