// Tests of the opcode lookup and the encoded-line builder.
#include "vm/vm.h"

#include <gtest/gtest.h>

#include <string>

#include "decode.h"
#include "vm/opcodes.h"

namespace {

using testutil::BytesAre;

// Besides every row: case, a prefix or an extension of a mnemonic, texts
// shorter than four bytes, a NUL byte, and lengths past the longest row.
TEST(OpcodeIndex, MatchesEveryMnemonicExactly) {
  struct Case {
    std::string_view mnemonic;
    std::optional<vm::Opcode> opcode;
  };
  const Case cases[] = {
      {"NOOP", 0},      {"CATCH", 1},      {"CROAK", 2}, {"LOAD", 3},
      {"RELOAD", 4},    {"MAP", 5},        {"MOVE", 6},  {"HALT", 7},
      {"INCMP", 8},     {"MSINK", 9},      {"MOUT", 10}, {"MNEXT", 11},
      {"MPREV", 12},    {"halt", {}},      {"Halt", {}}, {"HALTX", {}},
      {"HAL", {}},      {"", {}},          {"DOWN", {}}, {"PREVIOUS", {}},
      {"LOAD ", {}},    {"MA", {}},        {"MAQ", {}},  {std::string_view("MAP\0", 4), {}},
      {"MOVEMOVE", {}}, {"RELOADING", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mnemonic);
    EXPECT_EQ(vm::OpcodeIndex(c.mnemonic), c.opcode);
  }
}

TEST(NewLine, AppendsOpcodeAndTextOperands) {
  std::string list = "prior";
  const std::string longest(255, 'x');
  vm::NewLine(list, vm::MOUT, {"to_foo", "1"});
  vm::NewLine(list, vm::HALT, {});
  vm::NewLine(list, vm::INCMP, {"", "1"});  // an empty text is its zero length byte
  vm::NewLine(list, 0x1234, {longest});
  ASSERT_EQ(list.substr(0, 5), "prior");
  EXPECT_TRUE(BytesAre(list.substr(5),
                       "00 0a 06 74 6f 5f 66 6f 6f 01 31  00 07  00 08 00 01 31  12 34 ff " +
                           testutil::Hex(longest)));
}

TEST(CheckText, RefusesTextsPastOneLengthByte) {
  EXPECT_TRUE(vm::CheckText("").ok());
  EXPECT_TRUE(vm::CheckText(std::string(255, 'a')).ok());
  support::Status s = vm::CheckText(std::string(256, 'a'));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(), "string size 256 too big");
}

}  // namespace
