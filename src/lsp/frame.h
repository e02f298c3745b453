// The base protocol's framing: each message is a header block of
// "Name: value" lines ended by an empty line, and a body of exactly
// Content-Length bytes. The reader is fed bytes as they arrive and gives
// whole bodies; a header it cannot use or a length past the limit is
// reported as a frame of its own, and reading starts again at the next
// Content-Length, so that one bad frame costs that frame alone.
//
//   lsp::FrameReader frames;
//   frames.Feed(bytes);
//   while (std::optional<lsp::Frame> f = frames.Next()) handle(*f);
//   std::string out = lsp::Framed(R"({"jsonrpc":"2.0","id":1,"result":null})");
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lsp {

// The largest body taken; a longer one is refused and skipped unstored.
inline constexpr std::size_t MAX_CONTENT_LENGTH = std::size_t{256} << 20;
// The largest header block; a client sends a few dozen bytes.
inline constexpr std::size_t MAX_HEADER = 8192;

struct Frame {
  enum class Kind { Message, BadHeader, TooLarge };
  Kind What = Kind::Message;
  std::string Body;     // the message, for Message
  std::string Problem;  // what was wrong, for the others
};

class FrameReader {
 public:
  explicit FrameReader(std::size_t maxContent = MAX_CONTENT_LENGTH) : maxContent_(maxContent) {}
  // Takes `bytes` and cuts whatever frames they complete; bytes of a
  // refused frame are dropped here, so they never pile up.
  void Feed(std::string_view bytes);
  // The next frame, or nothing until more bytes arrive.
  std::optional<Frame> Next();
  // Bytes fed and not yet given out or skipped.
  std::size_t Buffered() const { return buffer_.size() - at_; }

 private:
  // Cuts frames from the buffer while it holds whole ones.
  void cut();
  // Passes over bytes up to the next Content-Length; false until one comes.
  bool resync();
  void refuse(Frame::Kind what, std::string problem);
  // Drops what is given out once it is most of the buffer.
  void compact();

  std::size_t maxContent_;
  std::string buffer_;
  std::size_t at_ = 0;
  std::optional<std::size_t> body_;  // the length of the body under way, its header read
  bool lost_ = false;                // a bad frame's bytes are being passed over
  std::deque<Frame> frames_;
};

// `body` with its header.
std::string Framed(std::string_view body);
// The same for a body given in pieces, each copied once.
std::string Framed(std::span<const std::string_view> body);

}  // namespace lsp
