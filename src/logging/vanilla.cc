// The domain logger: every operation comes down to writef, which filters by
// level, formats the record and writes it in one call.
#include "logging/vanilla.h"

#include "support/text.h"

namespace logging {
namespace {

std::string_view baseName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return path;
  return path.substr(slash + 1);
}

void appendPair(std::string& out, const Value& key, const Value* value) {
  if (!out.empty()) out.append(", ");
  key.AppendTo(out, /*hexBytes=*/false);
  out.push_back('=');
  if (value == nullptr) {
    out.append("??");
    return;
  }
  value->AppendTo(out, /*hexBytes=*/true);
}

}  // namespace

Vanilla NewVanilla() {
  Vanilla logger;
  logger.levelFilter_ = LogLevel;
  return logger;
}

Vanilla WithDomain(const Vanilla& logger, std::string_view domain) {
  Vanilla copy = logger;
  copy.domain_.assign(domain);
  return copy;
}

Vanilla WithContextKey(const Vanilla& logger, std::string_view key) {
  Vanilla copy = logger;
  copy.ctxkey_.emplace_back(key);
  return copy;
}

void Vanilla::DebugCtxf(const Context& ctx, const Message& msg, Values values) const {
  printCtxf(ctx, LVL_DEBUG, msg, values);
}
void Vanilla::Debugf(const Message& msg, Values values) const { printf(LVL_DEBUG, msg, values); }
void Vanilla::ErrorCtxf(const Context& ctx, const Message& msg, Values values) const {
  printCtxf(ctx, LVL_ERROR, msg, values);
}
void Vanilla::Errorf(const Message& msg, Values values) const { printf(LVL_ERROR, msg, values); }
void Vanilla::InfoCtxf(const Context& ctx, const Message& msg, Values values) const {
  printCtxf(ctx, LVL_INFO, msg, values);
}
void Vanilla::Infof(const Message& msg, Values values) const { printf(LVL_INFO, msg, values); }
void Vanilla::PrintCtxf(const Context& ctx, int level, const Message& msg, Values values) const {
  printCtxf(ctx, level, msg, values);
}
void Vanilla::Printf(int level, const Message& msg, Values values) const {
  printf(level, msg, values);
}
void Vanilla::TraceCtxf(const Context& ctx, const Message& msg, Values values) const {
  printCtxf(ctx, LVL_TRACE, msg, values);
}
void Vanilla::Tracef(const Message& msg, Values values) const { printf(LVL_TRACE, msg, values); }
void Vanilla::WarnCtxf(const Context& ctx, const Message& msg, Values values) const {
  printCtxf(ctx, LVL_WARN, msg, values);
}
void Vanilla::Warnf(const Message& msg, Values values) const { printf(LVL_WARN, msg, values); }
void Vanilla::WriteCtxf(const Context& ctx, support::Writer& out, int level, const Message& msg,
                        Values values) const {
  writef(&ctx, out, msg, level, values);
}
void Vanilla::Writef(support::Writer& out, int level, const Message& msg, Values values) const {
  writef(nullptr, out, msg, level, values);
}

void Vanilla::printf(int level, const Message& msg, Values values) const {
  // Most calls are below the threshold; leave before anything else.
  if (level > levelFilter_ || LogWriter == nullptr) return;
  writef(nullptr, *LogWriter, msg, level, values);
}

void Vanilla::printCtxf(const Context& ctx, int level, const Message& msg, Values values) const {
  if (level > levelFilter_ || LogWriter == nullptr) return;
  writef(&ctx, *LogWriter, msg, level, values);
}

void Vanilla::writef(const Context* ctx, support::Writer& out, const Message& msg, int level,
                     Values values) const {
  // LVL_NONE and below are not levels a record can have: a threshold of
  // LVL_NONE must keep the logger silent whatever the caller passes.
  if (level <= LVL_NONE || level > levelFilter_) return;
  std::string record = support::Concat("[", AsString(level), "] ", domain_, ":",
                                       baseName(msg.File != nullptr ? msg.File : ""), ":");
  support::AppendUint(record, msg.Line);
  record.push_back(' ');
  if (!msg.Text.empty()) {
    record.append(msg.Text);
    record.push_back('\t');
  }
  record.append(argsToString(ctx, std::span<const Value>(values.begin(), values.size())));
  record.push_back('\n');
  // There is nowhere to report a failed diagnostic.
  (void)out.Write(record);
}

std::string Vanilla::argsToString(const Context* ctx, std::span<const Value> values) const {
  std::string out;
  for (std::size_t i = 0; i < values.size(); i += 2) {
    appendPair(out, values[i], i + 1 < values.size() ? &values[i + 1] : nullptr);
  }
  if (ctx == nullptr) return out;
  // The context's pairs are rendered on their own, so that a caller's lone
  // last key stays key=?? instead of taking a context key as its value.
  for (const std::string& key : ctxkey_) {
    std::optional<Value> found = ctx->Lookup(key);
    if (!found) continue;
    std::optional<std::string_view> text = found->Text();
    if (!text) continue;
    std::string name = support::Concat("x-", key);
    Value value(*text);
    appendPair(out, Value(name), &value);
  }
  return out;
}

}  // namespace logging
