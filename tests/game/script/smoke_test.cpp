#include <gtest/gtest.h>

#include "game/script/interpreter.h"
#include "game/script/parser.h"
#include "tests/support/script_assembler.h"

TEST(ScriptSmoke, Runs) {
    auto parsed = script::Parse(orvik::test::ScriptTokens("code f(a)\n return a + 1\nendcode\n"));
    ASSERT_FALSE(parsed.err) << parsed.err.message();
    script::Interpreter in;
    auto inst = script::NewInstance("x", parsed.script);
    auto r = in.Run(inst, "F", {script::Num(41)}, nullptr, {});
    ASSERT_FALSE(r.err) << r.err.message();
    EXPECT_EQ(r.value.Number, 42);
}
