// token-classes: the class of every token of each line of the given files,
// as the assembler's and the flag preprocessor's scanners read the line, in
// JSON for the editors' grammar tests. A line is read with its line feed;
// lines that a carriage return splits, as editors split them, and lines of
// invalid UTF-8 are left out. A last line holds every mnemonic and menu
// entry of the machine's tables, so that a grammar's list must follow them.
//
//   token-classes examples/menu.asm > classes.json
//   {"lines":[{"text":"HALT","asm":[["mnemonic",0,4]],"pre":[["mnemonic",0,4]]}]}
//   token-classes --table   # {"keyword.other.mnemonic.menuasm":"mnemonic",...}
//
// Classes: comment, mnemonic (a known opcode's name), menu (a menu entry),
// capitals (any other run of capitals), number, octal (a number of more
// than one digit that starts with 0), symbol, blank, quote, invalid (the
// byte where no rule matches, which ends the line's list), and word (the
// preprocessor's digit-led operand). Offsets are in bytes.
#include <cstdio>
#include <string>
#include <string_view>

#include "asm/menu/menu.h"
#include "lex/classes.h"
#include "lex/scanner.h"
#include "support/file.h"
#include "support/text.h"
#include "vm/opcodes.h"

namespace {

std::string_view identClass(std::string_view text) {
  for (const auto& row : vm::internal::opcodeTable) {
    if (row.mnemonic == text) return "mnemonic";
  }
  for (const auto& row : assembler::menu::batchCode) {
    if (row.mnemonic == text) return "menu";
  }
  return "capitals";
}

template <lex::NumberRule Rule>
std::string classes(std::string_view line) {
  const std::string text = std::string(line) + "\n";
  lex::Scanner<Rule> scanner("file", text);
  std::string out = "[";
  auto add = [&](std::string_view name, std::size_t from, std::size_t to) {
    if (out.size() > 1) out.push_back(',');
    out.append(support::Concat("[\"", name, "\","));
    support::AppendUint(out, from);
    out.push_back(',');
    support::AppendUint(out, to);
    out.push_back(']');
  };
  for (lex::Lexeme t = scanner.Scan(); t.Kind != lex::END_OF_INPUT; t = scanner.Scan()) {
    const std::size_t from = static_cast<std::size_t>(t.Text.data() - text.data());
    const std::size_t to = std::min(from + t.Text.size(), line.size());
    std::string_view name;
    switch (t.Kind) {
      case lex::Comment:
        name = "comment";
        break;
      case lex::Ident:
        name = identClass(t.Text);
        break;
      case lex::Number:
        if (Rule == lex::NumberRule::DigitLed) {
          name = "word";
        } else {
          name = t.Text.size() > 1 && t.Text[0] == '0' ? "octal" : "number";
        }
        break;
      case lex::Sym:
        name = "symbol";
        break;
      case lex::Whitespace:
        name = "blank";
        break;
      case lex::Quote:
        name = "quote";
        break;
      case lex::EOL:
        continue;
      default:  // NO_MATCH: the rest of the text
        add("invalid", from, from + 1);
        return out + "]";
    }
    add(name, from, to);
  }
  return out + "]";
}

bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80         ? 1
                          : (b >> 5) == 6  ? 2
                          : (b >> 4) == 14 ? 3
                          : (b >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    }
    i += n;
  }
  return true;
}

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (b < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out.append("\\u00");
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xf]);
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

// The grammar's scopes with the class of each, from the table asm-lsp's
// semantic tokens are typed by, for the grammar test.
int printTable() {
  std::string out = "{";
  for (const lex::ClassRow& row : lex::kTokenClasses) {
    if (row.Scope.empty()) continue;
    if (out.size() > 1) out.push_back(',');
    out.append(support::Concat("\n", quoted(row.Scope), ":", quoted(row.Name)));
  }
  out.append("\n}\n");
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--table") return printTable();
  std::string out = "{\"lines\":[";
  bool first = true;
  auto add = [&](std::string_view line) {
    if (!first) out.push_back(',');
    first = false;
    out.append(support::Concat("\n{\"text\":", quoted(line),
                               ",\"asm\":", classes<lex::NumberRule::Digits>(line),
                               ",\"pre\":", classes<lex::NumberRule::DigitLed>(line), "}"));
  };
  std::string names;
  for (const auto& row : vm::internal::opcodeTable) names.append(row.mnemonic).push_back(' ');
  for (const auto& row : assembler::menu::batchCode) names.append(row.mnemonic).push_back(' ');
  for (int i = 1; i < argc; ++i) {
    support::Result<std::string> file = support::ReadFile(argv[i]);
    if (!file) {
      std::fprintf(stderr, "token-classes: %s\n", file.error().Message().c_str());
      return 1;
    }
    std::string_view rest = *file;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (line.find('\r') != std::string_view::npos || !validUtf8(line)) continue;
      add(line);
    }
  }
  add(names);
  out.append("\n]}\n");
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
