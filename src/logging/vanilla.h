// The levelled domain logger: each package keeps one, tagged with its name,
// and its records name the file and line of the call. A record is written
// only when its level does not exceed the threshold copied from LogLevel
// when the logger was made; at the tool's threshold nothing is written.
//
//   logging::Vanilla logger = logging::WithDomain(logging::NewVanilla(), "asm");
//   logger.Debugf("added flag translation", {"from", name, "to", value});
//   // [D] asm:flag.cc:42 added flag translation\tfrom=blocked, to=9
#pragma once

#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logging/logging.h"
#include "logging/value.h"
#include "support/writer.h"

namespace logging {

// A message text and the place of the call that passed it. Built implicitly
// from the caller's text, so the default arguments name the caller's file
// and line, not ours. (std::source_location would do the same, but clang 14
// cannot build it with the standard library we use.)
struct Message {
  template <typename T>
  requires std::convertible_to<const T&, std::string_view> Message(
      const T& text,  // NOLINT: implicit by design
      const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
      : Text(text), File(file), Line(line) {}

  std::string_view Text;
  const char* File;
  unsigned Line;
};

class Logger {
 public:
  virtual ~Logger() = default;
  virtual void DebugCtxf(const Context& ctx, const Message& msg, Values values = {}) const = 0;
  virtual void Debugf(const Message& msg, Values values = {}) const = 0;
  virtual void ErrorCtxf(const Context& ctx, const Message& msg, Values values = {}) const = 0;
  virtual void Errorf(const Message& msg, Values values = {}) const = 0;
  virtual void InfoCtxf(const Context& ctx, const Message& msg, Values values = {}) const = 0;
  virtual void Infof(const Message& msg, Values values = {}) const = 0;
  virtual void PrintCtxf(const Context& ctx, int level, const Message& msg,
                         Values values = {}) const = 0;
  virtual void Printf(int level, const Message& msg, Values values = {}) const = 0;
  virtual void TraceCtxf(const Context& ctx, const Message& msg, Values values = {}) const = 0;
  virtual void Tracef(const Message& msg, Values values = {}) const = 0;
  virtual void WarnCtxf(const Context& ctx, const Message& msg, Values values = {}) const = 0;
  virtual void Warnf(const Message& msg, Values values = {}) const = 0;
  virtual void WriteCtxf(const Context& ctx, support::Writer& out, int level, const Message& msg,
                         Values values = {}) const = 0;
  virtual void Writef(support::Writer& out, int level, const Message& msg,
                      Values values = {}) const = 0;
};

class Vanilla final : public Logger {
 public:
  void DebugCtxf(const Context& ctx, const Message& msg, Values values = {}) const override;
  void Debugf(const Message& msg, Values values = {}) const override;
  void ErrorCtxf(const Context& ctx, const Message& msg, Values values = {}) const override;
  void Errorf(const Message& msg, Values values = {}) const override;
  void InfoCtxf(const Context& ctx, const Message& msg, Values values = {}) const override;
  void Infof(const Message& msg, Values values = {}) const override;
  void PrintCtxf(const Context& ctx, int level, const Message& msg,
                 Values values = {}) const override;
  void Printf(int level, const Message& msg, Values values = {}) const override;
  void TraceCtxf(const Context& ctx, const Message& msg, Values values = {}) const override;
  void Tracef(const Message& msg, Values values = {}) const override;
  void WarnCtxf(const Context& ctx, const Message& msg, Values values = {}) const override;
  void Warnf(const Message& msg, Values values = {}) const override;
  void WriteCtxf(const Context& ctx, support::Writer& out, int level, const Message& msg,
                 Values values = {}) const override;
  void Writef(support::Writer& out, int level, const Message& msg,
              Values values = {}) const override;

 private:
  friend Vanilla NewVanilla();
  friend Vanilla WithDomain(const Vanilla& logger, std::string_view domain);
  friend Vanilla WithContextKey(const Vanilla& logger, std::string_view key);

  Vanilla() = default;

  void printf(int level, const Message& msg, Values values) const;
  void printCtxf(const Context& ctx, int level, const Message& msg, Values values) const;
  void writef(const Context* ctx, support::Writer& out, const Message& msg, int level,
              Values values) const;
  std::string argsToString(const Context* ctx, std::span<const Value> values) const;

  std::string domain_ = "main";
  int levelFilter_ = LVL_NONE;
  std::vector<std::string> ctxkey_;
};

// A logger of domain "main" whose threshold is LogLevel as it is now.
Vanilla NewVanilla();
// A copy of `logger` with its domain replaced.
Vanilla WithDomain(const Vanilla& logger, std::string_view domain);
// A copy of `logger` that also adds the text found under `key` in the context
// of every ...Ctxf record, as the pair x-KEY=text.
Vanilla WithContextKey(const Vanilla& logger, std::string_view key);

}  // namespace logging
