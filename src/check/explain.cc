// Each error kind is worded from its fields; where the fields alone cannot
// tell what the author meant, the line's own text is read around the place
// (the word at the caret, the word before it, the line's mnemonic).
#include "check/explain.h"

#include <algorithm>
#include <array>
#include <string>

#include "asm/menu/menu.h"
#include "check/display.h"
#include "check/fixes.h"
#include "check/forms.h"
#include "check/suggest.h"
#include "check/table.h"
#include "lex/scanner.h"
#include "support/numbers.h"
#include "support/quote.h"
#include "support/text.h"
#include "vm/opcodes.h"

namespace check {
namespace {

// Joins the opcode mnemonics and the menu entry mnemonics at compile time, opcodes first. The size
// comes from both tables, so a row added to either is picked up by the suggestions without a
// change here.
constexpr std::array<std::string_view,
                     std::size(vm::internal::opcodeTable) + std::size(assembler::menu::batchCode)>
makeMnemonics() {
  std::array<std::string_view,
             std::size(vm::internal::opcodeTable) + std::size(assembler::menu::batchCode)>
      out{};
  std::size_t n = 0;
  for (const auto& row : vm::internal::opcodeTable) out[n++] = row.mnemonic;
  for (const auto& row : assembler::menu::batchCode) out[n++] = row.mnemonic;
  return out;
}
constexpr auto kMnemonics = makeMnemonics();

// Counts bytes of the text before quoting; the marks, any escapes and the "..." that Quoted adds
// come on top.
constexpr std::size_t kShownBytes = 40;

using lex::IsBlank;
using lex::IsCapital;
using lex::IsDigit;
using lex::IsLineEnd;
using lex::IsLower;
using lex::IsWordChar;

// A code of 0 from the lookup means that the word is no menu entry.
bool menuMnemonic(std::string_view word) { return assembler::menu::lookupBatchCode(word) != 0; }
bool knownMnemonic(std::string_view word) {
  return vm::OpcodeIndex(word).has_value() || menuMnemonic(word);
}

// Changes ASCII letters one for one, so the result has the length of the word and can replace it
// in place: "Load" becomes "LOAD".
std::string upper(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (IsLower(c)) c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The line holding `offset`: from its first byte to its line end.
std::string_view lineAt(std::string_view text, std::size_t offset) {
  // The result is a view into `text`, which lets callers turn it back into a position with
  // offsetOf. An offset on the line end, or at the end of the text, gives the line that ends
  // there.
  std::size_t begin = offset;
  while (begin > 0 && text[begin - 1] != '\n') --begin;
  std::size_t end = offset;
  while (end < text.size() && !IsLineEnd(text[end])) ++end;
  return text.substr(begin, end - begin);
}

// Empty when the byte at `offset` is no word character or the text ends there. `offset` may equal
// the size of the text but not exceed it, or substr throws.
std::string_view wordAt(std::string_view text, std::size_t offset) {
  std::size_t end = offset;
  while (end < text.size() && IsWordChar(text[end])) ++end;
  return text.substr(offset, end - offset);
}

// The first word of `line` after blanks, which is where its mnemonic stands.
std::string_view firstWord(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  return wordAt(line, at);
}

// The word that ends right before the blanks in front of `offset`.
std::string_view wordBefore(std::string_view text, std::size_t offset) {
  // In "CATCH foo bar 1" with the offset of the 1, the blank is skipped and "bar" returned. Empty
  // when something other than a word character stands before the blanks.
  std::size_t end = offset;
  while (end > 0 && IsBlank(text[end - 1])) --end;
  std::size_t begin = end;
  while (begin > 0 && IsWordChar(text[begin - 1])) --begin;
  return text.substr(begin, end - begin);
}

// `piece` must be a view into the same buffer as `text`; for a copy the pointer difference means
// nothing.
std::size_t offsetOf(std::string_view text, std::string_view piece) {
  return static_cast<std::size_t>(piece.data() - text.data());
}

// Empty when no mnemonic is near, so callers can append it without a test, and ExplainLine uses
// the emptiness to pick its other wording.
std::string didYouMean(std::string_view word) {
  std::optional<std::string_view> near = Nearest(word, kMnemonics);
  if (!near) return {};
  return support::Concat("; did you mean '", *near, "'?");
}

// `d` with the fix of writing the mnemonic nearest to `word` in place of the
// `length` bytes at `at`, when one is near.
Diagnostic withNearest(Diagnostic d, std::string_view word, std::size_t at, std::size_t length) {
  // Searches the same list as didYouMean. Pass both the same word, or the message and the fix may
  // name different mnemonics.
  if (std::optional<std::string_view> near = Nearest(word, kMnemonics)) {
    d.Fixes.push_back(Replace(at, length, std::string(*near)));
  }
  return d;
}

// Takes and returns the diagnostic by value so that a return statement can build the message and
// its fix in one expression.
Diagnostic withFix(Diagnostic d, Fix fix) {
  d.Fixes.push_back(std::move(fix));
  return d;
}

Diagnostic invalidText(std::string_view text, std::size_t offset, bool fileStart) {
  // The mark counts only at the very start of the file, hence both tests. It is three bytes long,
  // and the fix removes just those.
  if (fileStart && offset == 0 && text.starts_with("\xef\xbb\xbf")) {
    return withFix(
        Diagnostic::Error(0, "the file starts with a byte-order mark; save it without one"),
        Replace(0, 3, "", "Remove the byte-order mark"));
  }
  // `rest` runs from the refused character to the end of its line. The character is decoded as
  // UTF-8 so that the message quotes it whole, not just its first byte.
  const std::string_view rest =
      lineAt(text, offset).substr(offset - offsetOf(text, lineAt(text, offset)));
  const support::Utf8Char c = support::DecodeUtf8(rest);
  std::string message = support::Concat("invalid character ", Quoted(rest.substr(0, c.Size)));
  if (rest.size() > c.Size) message.append(support::Concat(" in ", Quoted(rest)));
  // A hit replaces the message built so far. DisplayTextAt answers just for bytes outside ASCII,
  // so a '-' or ',' inside a display text still gets its own reason below.
  if (std::optional<std::string_view> display =
          DisplayTextAt(lineAt(text, offset), offset - offsetOf(text, lineAt(text, offset)))) {
    return Diagnostic::Error(offset,
                             support::Concat("invalid character ", Quoted(rest.substr(0, c.Size)),
                                             " in the display text ", Quoted(*display),
                                             ": display texts are ASCII: letters, digits and _"));
  }
  // The digit after the sign is required: "-5" is explained as a negative number, while a lone '-'
  // gets the general list of allowed characters.
  if (rest[0] == '-' && rest.size() > 1 && IsDigit(rest[1])) {
    message.append(": a number cannot be negative");
  } else if (rest[0] == ',') {
    message.append(": operands are separated by blanks");
  } else {
    message.append(": outside a comment only letters, digits, blanks and _ * . ^ < > may stand");
  }
  return Diagnostic::Error(offset, std::move(message));
}

// A line that does not begin with a mnemonic.
Diagnostic noMnemonic(std::string_view token, std::string_view text, std::size_t offset) {
  const std::string_view line = lineAt(text, offset);
  // A line end where a mnemonic should be has three causes, told apart by the line's text: a
  // comment alone, blanks alone, or nothing at all. For a comment the place moves to its '#'.
  if (!token.empty() && IsLineEnd(token[0])) {
    const std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) {
      return Diagnostic::Error(offsetOf(text, line) + hash,
                               "a line must hold an instruction; a comment goes after one");
    }
    if (!line.empty()) {
      return Diagnostic::Error(offset, "a line of blanks must hold an instruction; leave it empty");
    }
    return Diagnostic::Error(offset,
                             "a source cannot begin with an empty line; an empty line may "
                             "only follow an instruction");
  }
  // A word in small letters may be a mnemonic in the wrong case. If its capitals are known, the
  // fix is certain; otherwise the nearest mnemonic to the capitals is offered, if there is one.
  if (IsLower(token[0])) {
    const std::string_view word = wordAt(text, offset);
    const std::string capitals = upper(word);
    if (knownMnemonic(capitals)) {
      return withFix(
          Diagnostic::Error(offset,
                            support::Concat("mnemonics are written in capitals: '", capitals, "'")),
          Replace(offset, word.size(), capitals));
    }
    return withNearest(
        Diagnostic::Error(offset,
                          support::Concat("a line must begin with a mnemonic in capitals, not ",
                                          Quoted(word), didYouMean(capitals))),
        capitals, offset, word.size());
  }
  if (token[0] == '"' || token[0] == '\'') {
    return Diagnostic::Error(offset, "a line must begin with a mnemonic, not a quote");
  }
  return Diagnostic::Error(
      offset, support::Concat("a line must begin with a mnemonic, not ", Quoted(token)));
}

// Something after the operands that no operand slot takes.
Diagnostic leftOver(std::string_view token, std::string_view text, std::size_t offset,
                    const Context& context) {
  const std::string_view line = lineAt(text, offset);
  const std::string_view mnemonic = firstWord(line);
  // The replacement has length 0, so it inserts the line end at `offset` and removes nothing.
  if (token == "<EOF>" || token.empty()) {
    return withFix(Diagnostic::Error(offset, "the last line needs a line end"),
                   Replace(offset, 0, "\n", "Add the line end"));
  }
  const char first = token[0];
  // "Load": the capital L is the mnemonic, "oad" an operand glued to it.
  if (offset > 0 && IsCapital(text[offset - 1]) && offsetOf(text, mnemonic) < offset &&
      offset < offsetOf(text, mnemonic) + mnemonic.size()) {
    // The whole first word is judged, not just the part after the capitals. For "Load" the offset
    // is 1, but the message and the fix go back to 0 and cover all four bytes.
    const std::string capitals = upper(mnemonic);
    const std::size_t at = offsetOf(text, mnemonic);
    if (knownMnemonic(capitals)) {
      return withFix(Diagnostic::Error(at, support::Concat("mnemonics are written in capitals: '",
                                                           capitals, "'")),
                     Replace(at, mnemonic.size(), capitals));
    }
    // Counts the leading capitals to find a mnemonic with its operand glued on. "LOADfoo" gives
    // caps = 4, and as "LOAD" is known, a blank is inserted after it. This comes after the test of
    // the whole word in capitals, so a word that is merely in the wrong case is not split.
    std::size_t caps = 0;
    while (caps < mnemonic.size() && IsCapital(mnemonic[caps])) ++caps;
    if (knownMnemonic(mnemonic.substr(0, caps))) {
      return withFix(Diagnostic::Error(
                         offset, support::Concat("a blank must separate ", mnemonic.substr(0, caps),
                                                 " from its first operand")),
                     Replace(at + caps, 0, " ", "Add a blank"));
    }
    // Neither reading fits, so the word as a whole is unknown and the place is its start, not
    // where reading stopped.
    return withNearest(
        Diagnostic::Error(
            at, support::Concat("unknown instruction ", Quoted(mnemonic), didYouMean(capitals))),
        capitals, at, mnemonic.size());
  }
  if (IsCapital(first)) {
    // 0X40: the 0 was read as a number and the X starts a mnemonic.
    if (offset >= 1 && text[offset - 1] == '0' && first == 'X' &&
        (offset < 2 || !IsDigit(text[offset - 2]))) {
      // `rest` is "X40" for 0X40, so the 0 before it is put back in the message, the place is one
      // byte earlier and the fix covers rest.size() + 1 = 4 bytes, to become 64. The digit test
      // above keeps "10X4" out, where the 0 ends a longer number.
      const std::string_view rest = wordAt(text, offset);
      Diagnostic d = Diagnostic::Error(
          offset - 1, support::Concat(Quoted(support::Concat("0", rest)),
                                      " is not a number: hexadecimal numbers cannot be written; "
                                      "write it in decimal"));
      // Without a decimal value the message stands alone, with no fix.
      if (std::optional<std::string> decimal = DecimalOfHex(rest)) {
        d.Fixes.push_back(Replace(offset - 1, rest.size() + 1, *decimal));
      }
      return d;
    }
    const std::string_view word = wordAt(text, offset);
    return Diagnostic::Error(
        offset, support::Concat("symbol ", Quoted(word),
                                " cannot begin with a capital letter, which starts a mnemonic"));
  }
  if (first == '"' || first == '\'') {
    if (menuMnemonic(mnemonic)) {
      Diagnostic d = Diagnostic::Error(
          offset, "a display text is one word, without quotes; join words with '_'");
      // Starts at the opening quote, so `close` is also the distance between the two quotes. For
      // "My account" in quotes, close is 11: the 10 bytes between are joined and close + 1 = 12
      // bytes are replaced, quotes included.
      const std::string_view rest = line.substr(offset - offsetOf(text, line));
      const std::size_t close = rest.find(first, 1);
      const std::string joined =
          close == std::string_view::npos ? std::string() : Joined(rest.substr(1, close - 1));
      // A missing closing quote leaves `joined` empty, which also keeps `close` out of the sum
      // below when it is npos. Text with other characters gets no fix, as the result would be
      // refused again.
      if (!joined.empty() && std::all_of(joined.begin(), joined.end(), IsWordChar)) {
        d.Fixes.push_back(Replace(offset, close + 1, joined));
      }
      return d;
    }
    return Diagnostic::Error(offset,
                             "quotes cannot stand here: a symbol is one word, without quotes");
  }
  // Without a flag table, a flag name is read as a symbol and the number after it is left over. In
  // "CATCH foo bar 1" reading stops at the 1, but the cause is "bar", so the place moves there.
  if (IsDigit(first) && mnemonic == "CATCH" && context.Flags == nullptr) {
    const std::string_view name = wordBefore(text, offset);
    // The last test keeps CATCH itself from being blamed when the number follows it directly.
    if (!name.empty() && !IsDigit(name[0]) && name != mnemonic) {
      return Diagnostic::Error(
          offsetOf(text, name),
          support::Concat(Quoted(name),
                          " stands where a flag number goes; was '-f TABLE' forgotten?"));
    }
  }
  // wordAt is empty when the token starts with something other than a word character; the token
  // itself is quoted then.
  return Diagnostic::Error(
      offset, support::Concat(Quoted(wordAt(text, offset).empty() ? token : wordAt(text, offset)),
                              " is one operand too many: a line takes a symbol, up to two "
                              "numbers, then up to two symbols"));
}

// The note at the record of a flag whose value a source line could not
// take, when `name` is one of the table's.
void noteRecord(Diagnostic& d, const Context& context, std::string_view name) {
  // Adds nothing when there is no table or the name is not in it, so callers need not check first.
  if (context.Flags == nullptr) return;
  if (std::optional<Table::Defined> r = context.Flags->Find(name)) {
    d.Notes.push_back({In::Table, r->ValueOffset,
                       support::Concat(Quoted(name), " is defined here, as ", Quoted(r->Value))});
  }
}

Diagnostic badNumber(const support::Error& error, std::size_t offset, const Context& context) {
  const support::ErrorFields& f = error.Fields();
  // The field name decides both the wording and the limit shown: 255 for a flag, 4294967295 for
  // other numbers.
  const bool flag = f.Field == "Arg.Flag";
  const std::string_view digits = f.Text;
  const std::string_view what = flag ? "flag" : "number";
  // With -f, digits that do not stand in the source are a flag's value.
  std::string_view name;
  // The source holds a name here while the error holds digits, so the digits came from the table.
  // `name` stays empty for a number written in the source, and the rest of the method branches on
  // that.
  if (context.Flags != nullptr && offset < context.Text.size() && !IsDigit(context.Text[offset])) {
    name = wordAt(context.Text, offset);
  }
  const std::string subject =
      name.empty()
          ? support::Concat(what, " ", Quoted(digits))
          : support::Concat("flag ", Quoted(name), " translates to ", Quoted(digits), ", which");
  std::string message;
  // Finds the digit that base 8 refuses, starting after the leading 0. For "0182" the scan passes
  // 1 and stops at index 2, so the message names 8.
  if (support::NumberFaultOf(error) == support::NumberFault::Syntax) {
    std::size_t bad = 1;
    while (bad < digits.size() && digits[bad] < '8') ++bad;
    message = support::Concat(subject, " has a leading 0 and is read in base 8, where ",
                              digits.substr(bad, 1), " is not a digit");
  } else {
    message = support::Concat(subject, " is out of range: a ", what, " is 0 to ",
                              flag ? "255" : "4294967295");
    // Out of range can surprise when the digits look small enough or are read in another base, so
    // a leading 0 is mentioned here too.
    if (digits.size() > 1 && digits[0] == '0') {
      message.append(", and a leading 0 reads it in base 8");
    }
  }
  Diagnostic d = Diagnostic::Error(offset, std::move(message));
  if (!name.empty()) noteRecord(d, context, name);
  // Digits written in the source, with a leading 0 that makes them octal:
  // the decimal they look like is what was meant.
  if (name.empty() && support::NumberFaultOf(error) == support::NumberFault::Syntax) {
    // Offered just for digits in the source. For a flag, `offset` is the place of its name, and
    // replacing digits.size() bytes there would cut into the name.
    d.Fixes.push_back(Replace(offset, digits.size(), WithoutLeadingZeros(digits)));
  }
  return d;
}

// The same field plays different roles depending on what else the line holds. "UP a back" fills
// Sym and Selector: choice and display text. "DOWN foo a bar" also fills Desc, so Sym is the
// target and Selector the choice. In "DOWN foo 1 bar" the choice is in Size, so Sym is the target
// and Selector the display text.
std::string_view roleInEntry(assembler::Field field, const assembler::Arg& arg) {
  using assembler::Field;
  if (field == Field::Sym) return arg.Desc || arg.Size ? "target" : "choice";
  if (field == Field::Selector) return arg.Desc ? "choice" : "display text";
  return "display text";
}

// The written form of each menu entry kind.
std::string_view entryForm(std::string_view mnemonic) {
  // The last form is the answer for any other name, so call this for menu entries.
  if (mnemonic == "DOWN") return "DOWN TARGET CHOICE DISPLAY";
  if (mnemonic == "UP") return "UP CHOICE DISPLAY";
  if (mnemonic == "NEXT") return "NEXT CHOICE DISPLAY";
  return "PREVIOUS CHOICE DISPLAY";
}

}  // namespace

// The span refers to a constant with static storage, so it stays valid for the whole run.
std::span<const std::string_view> Mnemonics() { return kMnemonics; }

// Cuts long text first and quotes it afterwards, so an escape made by the quoting is not cut in
// half.
std::string Quoted(std::string_view text) {
  const bool cut = text.size() > kShownBytes;
  if (cut) {
    // Steps back while the first byte left out continues a character. If a two-byte character
    // fills bytes 39 and 40, n goes from 40 to 39 and the character is dropped whole. text[n] is
    // in range because the text is longer than 40 bytes.
    std::size_t n = kShownBytes;
    while (n > 0 && support::IsUtf8Continuation(text[n])) --n;
    text = text.substr(0, n);
  }
  std::string quoted = support::Quote(text);
  // Swaps the outer marks that Quote put on for single quotes; what lies between them stays as
  // Quote wrote it.
  quoted.front() = '\'';
  quoted.back() = '\'';
  // The dots go in before the closing mark, after quoting.
  if (cut) quoted.insert(quoted.size() - 1, "...");
  return quoted;
}

// For the two file errors just the detail is kept, without the rest of the error's own message;
// other kinds keep that message whole.
std::string ExplainFileProblem(const support::Error& error) {
  switch (error.Kind()) {
    case support::ErrorKind::OpenFailed:
      return support::Concat("cannot open file: ", error.Fields().Detail);
    case support::ErrorKind::ReadFailed:
      return support::Concat("cannot read file: ", error.Fields().Detail);
    default:
      return error.Message();
  }
}

// Tests for a two-byte opcode with the high byte first: a 0, then a value up to MAX. The cast
// matters where char is signed, as a byte of 0xFF would otherwise compare as -1 and pass. Text
// shorter than two bytes is not bytecode.
bool LooksLikeBytecode(std::string_view text) {
  return text.size() >= 2 && text[0] == '\0' &&
         static_cast<unsigned char>(text[1]) <= vm::internal::MAX;
}

// Words an error met while reading the source. The kind picks the helper, and `offset` is a place
// in context.Text even when the text at fault came from the flag table. Kinds without a case keep
// the error's own description.
Diagnostic ExplainRead(const support::Error& error, std::size_t offset, const Context& context) {
  const support::ErrorFields& f = error.Fields();
  switch (error.Kind()) {
    case support::ErrorKind::InvalidInput:
      // With -f the text read may be a value from the table, not the source.
      if (context.Flags != nullptr && !f.Text.empty() && offset < context.Text.size() &&
          context.Text[offset] != f.Text[0]) {
        // The error's text may run on past the value, so it is cut at the first blank or line
        // break. With none, find_first_of gives npos and the whole text is kept.
        const std::string_view value =
            std::string_view(f.Text).substr(0, f.Text.find_first_of(" \t\n\r"));
        const std::string_view name = wordAt(context.Text, offset);
        Diagnostic d = Diagnostic::Error(
            offset, support::Concat("flag ", Quoted(name), " translates to ", Quoted(value),
                                    ", which is not a number here: a value is written in digits "
                                    "only, without a sign"));
        noteRecord(d, context, name);
        return d;
      }
      return invalidText(context.Text, offset, context.FileStart);
    case support::ErrorKind::UnexpectedToken:
      // An empty Detail marks a line that did not begin with a mnemonic; with a Detail the token
      // was left over after the operands.
      if (f.Detail.empty()) return noMnemonic(f.Text, context.Text, offset);
      return leftOver(f.Text, context.Text, offset, context);
    case support::ErrorKind::NumberConversion:
      return badNumber(error, offset, context);
    case support::ErrorKind::TooManyIterations:
      // Value is one more than the limit, so a Value of 101 is shown as "at most 100".
      return Diagnostic::Error(offset, support::Concat("too many instructions: at most ",
                                                       support::Decimal(f.Value - 1), " are read"));
    // Without a table there is nothing to search or add to, so the bare message is returned. With
    // one, a near name replaces the message about the table, gains a note at its record and is the
    // first fix.
    case support::ErrorKind::UnknownFlag: {
      Diagnostic d = Diagnostic::Error(offset, support::Concat("unknown flag ", Quoted(f.Text)));
      if (context.Flags == nullptr) return d;
      d.Message.append(support::Concat(": the table ", context.Flags->Path(), " has no such name"));
      if (std::optional<Table::Named> near = context.Flags->Nearest(f.Text)) {
        d.Message = support::Concat("unknown flag ", Quoted(f.Text), "; did you mean ",
                                    Quoted(near->Name), "?");
        d.Notes.push_back(
            {In::Table, near->Offset, support::Concat(Quoted(near->Name), " is defined here")});
        d.Fixes.push_back(Replace(offset, f.Text.size(), std::string(near->Name)));
      }
      // Adding the flag to the table is offered in both cases, but pushed last, since the first
      // fix counts as the likeliest.
      d.Fixes.push_back(context.Flags->Adding(f.Text));
      return d;
    }
    default:
      return Diagnostic::Error(offset, error.Description());
  }
}

// Words an error about a line that was read but could not be encoded. `line` holds the operands,
// `where` their places and number texts in the source, and `at` the place to report unless a case
// knows a better one.
Diagnostic ExplainLine(const support::Error& error, const assembler::Instruction& line,
                       const Operands& where, std::size_t at) {
  const support::ErrorFields& f = error.Fields();
  const assembler::Arg& arg = line.OpArg;
  switch (error.Kind()) {
    case support::ErrorKind::UnknownMenuInstruction: {
      const std::string suggestion = didYouMean(line.OpCode);
      if (!suggestion.empty()) {
        return withNearest(Diagnostic::Error(at, support::Concat("unknown instruction ",
                                                                 Quoted(line.OpCode), suggestion)),
                           line.OpCode, at, line.OpCode.size());
      }
      return Diagnostic::Error(at, support::Concat("unknown instruction ", Quoted(line.OpCode),
                                                   ": neither an opcode nor a menu entry"));
    }
    case support::ErrorKind::StringTooBig: {
      std::string_view role = "symbol";
      if (!vm::OpcodeIndex(line.OpCode)) {
        // Finds the operand at fault by comparing its place with those in `where`. The operand
        // must also be present to match; what matches neither Sym nor Selector counts as Desc.
        // Opcodes skip this and say "symbol", as the roles belong to menu entries.
        const assembler::Field field = at == where.Sym && arg.Sym ? assembler::Field::Sym
                                       : at == where.Selector && arg.Selector
                                           ? assembler::Field::Selector
                                           : assembler::Field::Desc;
        role = roleInEntry(field, arg);
      }
      return Diagnostic::Error(at, support::Concat(role, " of ", support::Decimal(f.Value),
                                                   " bytes is too long: an operand holds at most "
                                                   "255 bytes"));
    }
    case support::ErrorKind::MenuNeedsChoice:
      return Diagnostic::Error(at, support::Concat("menu entry ", line.OpCode,
                                                   " needs a choice and a display text: write ",
                                                   entryForm(line.OpCode)));
    case support::ErrorKind::MenuNumberBeforeSymbols:
      // Needs both Selector and Desc, which are dereferenced here. The fix spans from the first
      // word's start to the second one's end, however many blanks lie between. In "DOWN foo 1 my
      // account" the words start at 11 and 14, so 14 + 7 - 11 = 10 bytes become "my_account".
      return withFix(
          Diagnostic::Error(where.Selector,
                            support::Concat("display text ",
                                            Quoted(support::Concat(*arg.Selector, " ", *arg.Desc)),
                                            " is split by a blank; join its words with '_'")),
          Replace(where.Selector, where.Desc + arg.Desc->size() - where.Selector,
                  support::Concat(*arg.Selector, "_", *arg.Desc)));
    case support::ErrorKind::TargetOnlyForDown:
      // Points at the target when the line has one, otherwise at the given place.
      return Diagnostic::Error(
          arg.Sym ? where.Sym : at,
          support::Concat("only DOWN takes a target; write ", entryForm(line.OpCode)));
    case support::ErrorKind::NoEncoding: {
      std::string operands;
      // Puts a blank before each word but the first, so absent operands leave no gap. The calls
      // below follow the order of a line: symbol, numbers, symbols.
      auto word = [&](std::string_view w) {
        if (!operands.empty()) operands.push_back(' ');
        operands.append(w);
      };
      if (arg.Sym) word(*arg.Sym);
      // Numbers are taken from `where` as text, so the message need not turn the parsed values
      // back into digits.
      if (arg.Size) word(where.SizeText);
      if (arg.Flag) word(where.FlagText);
      if (arg.Selector) word(*arg.Selector);
      if (arg.Desc) word(*arg.Desc);
      std::string message =
          support::Concat(line.OpCode, " cannot be written with the operands ", Quoted(operands));
      // A menu entry has no opcode index, so its message ends without a form to write.
      if (std::optional<vm::Opcode> opcode = vm::OpcodeIndex(line.OpCode)) {
        message.append(OperandCount(*opcode) == 0
                           ? support::Concat("; ", line.OpCode, " takes no operands")
                           : support::Concat("; write ", FormOf(*opcode)));
      }
      return Diagnostic::Error(at, std::move(message));
    }
    default:
      return Diagnostic::Error(at, error.Description());
  }
}

}  // namespace check
