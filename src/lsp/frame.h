// The base protocol's framing: each message is a header block of
// "Name: value" lines ended by an empty line, and a body of exactly
// Content-Length bytes. The reader is fed bytes as they arrive and gives
// whole bodies; a header it cannot use or a length past the limit is
// reported as a frame of its own, and reading goes on with what follows.
//
//   lsp::FrameReader frames;
//   frames.Feed(bytes);
//   while (std::optional<lsp::Frame> f = frames.Next()) handle(*f);
//   std::string out = lsp::Framed(R"({"jsonrpc":"2.0","id":1,"result":null})");
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lsp {

// The largest body taken; a longer one is skipped as it arrives, unstored.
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
  void Feed(std::string_view bytes);
  // The next frame, or nothing until more bytes arrive.
  std::optional<Frame> Next();
  // Bytes fed and not yet given out or skipped.
  std::size_t Buffered() const { return buffer_.size() - at_; }

 private:
  // Drops what is given out once it is most of the buffer.
  void compact();

  std::size_t maxContent_;
  std::string buffer_;
  std::size_t at_ = 0;
  std::size_t skip_ = 0;  // bytes of a refused body still to come
};

// `body` with its header.
std::string Framed(std::string_view body);

}  // namespace lsp
