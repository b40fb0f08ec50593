#include "game/vk/script.h"

#include <gtest/gtest.h>
#include <set>

#include "game/vk/opcodes.h"
#include "tests/support/byte_writer.h"
#include "tests/support/script_assembler.h"

namespace {

using orvik::test::ByteWriter;
using vk::TokenKind;

vk::DecodedScript Decode(const std::string& data) {
    return vk::DecodeScript(vk::Bytes::Copy(data));
}

ByteWriter& Instr(ByteWriter& w, uint16_t op, uint32_t operand) {
    return w.u16(op).u32(operand).u16(0xBEEF);
}

TEST(VkOpcodes, TableHoldsEveryGroupWithoutHoles) {
    const auto& table = vk::Opcodes();
    EXPECT_EQ(table.size(), 351u);
    struct Group {
        uint16_t first, count;
        const char *first_word, *last_word;
    };
    const Group groups[] = {
        {4001, 29, "code", "dumpglobal"},    {8001, 13, "+", "<="},
        {12001, 110, "message", "castlock"}, {16001, 56, "actorvisible", "stageparam"},
        {20001, 121, "random", "heapsize"},  {24001, 21, "barndoorclose", "turnhalfright"},
    };
    std::set<std::string_view> words;
    for (const Group& g : groups) {
        EXPECT_EQ(vk::OpcodeWord(g.first), g.first_word);
        EXPECT_EQ(vk::OpcodeWord(static_cast<uint16_t>(g.first + g.count - 1)), g.last_word);
        EXPECT_EQ(vk::OpcodeWord(static_cast<uint16_t>(g.first + g.count)), "") << "past group " << g.first;
        for (uint16_t op = g.first; op < g.first + g.count; ++op) words.insert(vk::OpcodeWord(op));
    }
    EXPECT_EQ(words.size(), 350u) << "every word is distinct";
    EXPECT_EQ(vk::OpcodeWord(1), " ");
    for (uint16_t op : {0, 2, 3, 4, 5, 6, 4000, 8000}) EXPECT_EQ(vk::OpcodeWord(op), "") << op;
    EXPECT_EQ(vk::OpcodeWord(8007), "@");
    EXPECT_EQ(vk::OpcodeWord(8009), "!=");
    EXPECT_EQ(vk::OpcodeWord(24008), "scrolleft");
    EXPECT_EQ(vk::OpcodeWord(12040), "debugger");
    EXPECT_EQ(vk::OpcodeWord(20100), "sendtoserverfx");
}

TEST(VkScript, DecodesEveryKindOfInstruction) {
    // The assembler lays texts after the end mark, as the game's files do.
    const std::string source = "code go(\"x\" 4294967295) ; #1 $message\n";
    const vk::DecodedScript got = Decode(orvik::test::AssembleScript(source));
    ASSERT_FALSE(got.err) << got.err.message();
    const auto want = orvik::test::ScriptTokens(source);
    ASSERT_EQ(got.tokens.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got.tokens[i].Kind, want[i].Kind) << i;
        EXPECT_EQ(got.tokens[i].Text, want[i].Text) << i;
        EXPECT_EQ(got.tokens[i].Number, want[i].Number) << i;
        EXPECT_EQ(got.tokens[i].Opcode, want[i].Opcode) << i;
    }
    EXPECT_EQ(got.tokens[0].Kind, TokenKind::Word);
    EXPECT_EQ(got.tokens[0].Opcode, 4001);
    EXPECT_EQ(got.tokens[1].Kind, TokenKind::Name);
    EXPECT_EQ(got.tokens[1].Text, "go");
    EXPECT_EQ(got.tokens[3].Kind, TokenKind::String);
    EXPECT_EQ(got.tokens[4].Kind, TokenKind::Number);
    EXPECT_EQ(got.tokens[4].Number, 4294967295u) << "operands stay unsigned";
    EXPECT_EQ(got.tokens[6].Kind, TokenKind::Separator);
    EXPECT_EQ(got.tokens[7].Text, " ") << "the blank word decodes; the parser drops it";
    EXPECT_EQ(got.tokens[8].Kind, TokenKind::Name);
    EXPECT_EQ(got.tokens[8].Text, "message");
}

TEST(VkScript, TextsAreReadRelativeToTheirInstruction) {
    ByteWriter w;
    Instr(w, 4, 7);
    Instr(w, 6, 0);
    Instr(w, 3, 24); // at 16: text at 40
    Instr(w, 0, 0);
    w.zeros(8).u8(3).bytes("h\x8e!");
    const vk::DecodedScript got = Decode(w.str());
    ASSERT_FALSE(got.err) << got.err.message();
    ASSERT_EQ(got.tokens.size(), 3u);
    EXPECT_EQ(got.tokens[2].Text, "h\xc2\x8e!") << "one code point per stored byte";
    EXPECT_EQ(got.tokens[2].Number, 24u);
}

TEST(VkScript, Failures) {
    struct Case {
        const char* name;
        std::string data;
        const char* want;
    };
    ByteWriter only_end;
    Instr(only_end, 0, 0);
    ByteWriter no_end;
    Instr(no_end, 4, 1);
    Instr(no_end, 6, 0);
    ByteWriter at_end; // operand points exactly at the data's end
    Instr(at_end, 5, 16);
    Instr(at_end, 0, 0);
    ByteWriter wraps; // offset + operand must not wrap around
    Instr(wraps, 4, 0);
    Instr(wraps, 3, 0xFFFFFFF8u);
    Instr(wraps, 0, 0);
    ByteWriter long_text;
    Instr(long_text, 5, 16);
    Instr(long_text, 0, 0);
    long_text.u8(9).bytes("abc");
    ByteWriter unknown;
    Instr(unknown, 1, 0);
    Instr(unknown, 2, 0);
    Instr(unknown, 0, 0);
    ByteWriter short_instr;
    Instr(short_instr, 4, 1);
    short_instr.u16(0).u16(0);
    const Case cases[] = {
        {"empty", "", "script: truncated VelkoFactory data at 0: need 2 bytes, have 0"},
        {"no end", no_end.str(), "script: truncated VelkoFactory data at 16: need 2 bytes, have 16"},
        {"cut instruction", short_instr.str(),
         "script: truncated VelkoFactory data at 10: need 4 bytes, have 12"},
        {"text at end", at_end.str(), "script: text offset out of bounds"},
        {"offset wraps", wraps.str(), "script: text offset out of bounds"},
        {"text runs past end", long_text.str(), "truncated VelkoFactory data at 17: need 9 bytes, have 20"},
        {"unknown opcode", unknown.str(), "script: unknown opcode 2"},
    };
    for (const auto& c : cases) {
        const vk::DecodedScript got = Decode(c.data);
        EXPECT_TRUE(got.tokens.empty()) << c.name;
        EXPECT_EQ(got.err.message(), c.want) << c.name;
    }
    const vk::DecodedScript empty = Decode(only_end.str());
    EXPECT_FALSE(empty.err);
    EXPECT_TRUE(empty.tokens.empty());
}

} // namespace
