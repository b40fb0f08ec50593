#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/variant_parser.h"
#include "core/variant_writer.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"
#include "tests/core/variant_text.h"

namespace {

using orvik::test::Parsed;
using orvik::test::parse;
using orvik::test::written;

using orvik::test::s8;
using orvik::test::u8;
typedef VariantParser VP;
typedef Variant V;

class VariantParserTest : public orvik::test::VariantTestBase {};

TEST_F(VariantParserTest, ConstructorForms) {
    EXPECT_EQ(Vector2(parse("Vector2( 1, 2 )").value), Vector2(1, 2));
    EXPECT_EQ(Vector2(parse("Vector2 \n (1,2)").value), Vector2(1, 2));
    const Vector2 special = parse("Vector2( inf, nan )").value;
    EXPECT_TRUE(std::isinf(special.x) && special.x > 0);
    EXPECT_TRUE(std::isnan(special.y));
    const Transform t = parse("Transform( 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 )").value;
    EXPECT_EQ(t.basis.elements[1], Vector3(4, 5, 6));
    EXPECT_EQ(t.origin, Vector3(10, 11, 12));
    EXPECT_EQ(::AABB(parse("Rect3(1,2,3,4,5,6)").value).size, Vector3(4, 5, 6));
    EXPECT_EQ(Color(parse("Color(1,0,0,1)").value), Color(1, 0, 0, 1));
    EXPECT_EQ(String(parse("NodePath(\"a/b:c\")").value), "a/b:c");
    EXPECT_EQ(parse("RID( 5 )").value.get_type(), V::INT);
    EXPECT_EQ(parse("inf_neg").value.get_type(), V::REAL);
    EXPECT_EQ(parse("nil").value.get_type(), V::NIL);
}

TEST_F(VariantParserTest, PoolArrays) {
    EXPECT_EQ(written(parse("PoolVector2Array( 1, 2, 3 )").value), "PoolVector2Array( 1, 2 )");
    EXPECT_EQ(written(parse("ByteArray()").value), "PoolByteArray(  )");
    EXPECT_EQ(written(parse("PoolByteArray( 300, 1.9 )").value), "PoolByteArray( 44, 1 )");
    EXPECT_EQ(written(parse("PackedStringArray( \"a\", )").value), "PoolStringArray( \"a\" )");
    EXPECT_EQ(written(parse("PoolColorArray( 1, 0, 0, 1, 0.5 )").value), "PoolColorArray( 1, 0, 0, 1 )");
    // Non-finite numbers in the integer lists saturate, NaN gives 0.
    EXPECT_EQ(written(parse("PoolIntArray( inf, inf_neg, nan )").value),
              "PoolIntArray( 2147483647, -2147483648, 0 )");
}

TEST_F(VariantParserTest, ContainersKeepOrderAndLastValue) {
    Parsed p = parse("[ 1, [ 2 ], { \"k\": 3 }, ]");
    ASSERT_EQ(p.err, OK);
    EXPECT_EQ(u8(p.value), "[1, [2], {k:3}]");
    Dictionary d = parse("{ 1: 2, 1: 3, \"a\": [], }").value;
    EXPECT_EQ(d.size(), 2);
    EXPECT_EQ(int(d[1]), 3);
}

TEST_F(VariantParserTest, FailuresKeepTheValueAndSayWhy) {
    struct Case {
        const char* text;
        Error err;
        const char* message;
    } cases[] = {
        {"Vector2()", ERR_PARSE_ERROR, "Expected 2 arguments for constructor"},
        {"Vector2(1,2,3)", ERR_PARSE_ERROR, "Expected 2 arguments for constructor"},
        {"Vector2(1,2,)", ERR_PARSE_ERROR, "Expected float in constructor"},
        {"Vector2(1, -inf)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor"},
        {"Vector2 1", ERR_PARSE_ERROR, "Expected '(' in constructor"},
        {"Color(1,1,1)", ERR_PARSE_ERROR, "Expected 4 arguments for constructor"},
        {"PoolIntArray( 1, )", ERR_PARSE_ERROR, "Expected float in constructor"},
        {"PoolStringArray( 1 )", ERR_PARSE_ERROR, "Expected string"},
        {"[ 1 2 ]", ERR_PARSE_ERROR, "Expected ','"},
        {"[ 1", ERR_FILE_CORRUPT, "Unexpected End of File while parsing array"},
        {"[ 1,", ERR_PARSE_ERROR, "Expected value, got EOF."},
        {"{ 1: 2", ERR_FILE_CORRUPT, "Unexpected End of File while parsing dictionary"},
        {"{ 1 2 }", ERR_PARSE_ERROR, "Expected ':'"},
        {"{ 1: 2 3 }", ERR_PARSE_ERROR, "Expected '}' or ','"},
        {")", ERR_PARSE_ERROR, "Expected value, got ')'."},
        {"matrix32(1,2,3,4,5,6)", ERR_PARSE_ERROR, "Unexpected identifier: 'matrix32'."},
        {"NodePath(1)", ERR_PARSE_ERROR, "Expected string as argument for NodePath()"},
        {"RID(\"a\")", ERR_PARSE_ERROR, "Expected number as argument"},
        {"Resource( \"res://missing\" )", ERR_PARSE_ERROR, "Can't load resource at path: 'res://missing'."},
        {"Resource( 1 )", ERR_PARSE_ERROR, "Expected string as argument for Resource()."},
        {"InputEvent( KEY 1 )", ERR_PARSE_ERROR, "Expected ','"},
        {"InputEvent( JAXIS, 1, 2 ]", ERR_PARSE_ERROR, "Expected ')' for jaxis"},
        {"InputEvent( TOUCH )", ERR_PARSE_ERROR, "Invalid input event type."},
        {"\"open", ERR_PARSE_ERROR, "Unterminated String"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.text);
        EXPECT_EQ(p.err, c.err) << c.text;
        EXPECT_EQ(p.message, c.message) << c.text;
        EXPECT_EQ(u8(p.value), "untouched") << c.text;
    }
    EXPECT_EQ(parse("").err, ERR_FILE_EOF);
    EXPECT_EQ(parse(" ; only a comment").err, ERR_FILE_EOF);
}

TEST_F(VariantParserTest, ResourceCallbackReadsItsOwnArguments) {
    struct Seen {
        int calls = 0;
    } seen;
    VP::ResourceParser rp;
    rp.user_data = &seen;
    rp.parse_ext_resource = [](void* p_ud, VP::Stream* p_stream, Ref<Resource>&, int& line, String& err) -> Error {
        static_cast<Seen*>(p_ud)->calls++;
        VP::Token t;
        VP::get_token(p_stream, t, line, err); // the id
        VP::get_token(p_stream, t, line, err); // ')'
        return t.kind == VP::TK_PAREN_CLOSE ? OK : ERR_PARSE_ERROR;
    };
    VP::StreamString s(s8("[ ExtResource( 3 ), 4 ]"));
    V value;
    String err;
    int line = 1;
    ASSERT_EQ(VP::parse(&s, value, err, line, &rp), OK) << u8(err);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(Array(value).size(), 2);
}

TEST_F(VariantParserTest, DeepTextIsRefusedWithoutExhaustingTheStack) {
    const int limit = VP::MAX_NESTING_DEPTH;
    auto nested = [](int p_depth) {
        std::string text(size_t(p_depth), '[');
        text += "1";
        text += std::string(size_t(p_depth), ']');
        return text;
    };
    EXPECT_EQ(parse(nested(limit).c_str()).err, OK);
    Parsed deep = parse(nested(limit + 1).c_str());
    EXPECT_EQ(deep.err, ERR_PARSE_ERROR);
    EXPECT_EQ(deep.message, "Values nested deeper than 1024 levels");
    // Far deeper input, dictionaries included, fails the same way.
    std::string dicts;
    for (int i = 0; i < 100000; i++) dicts += "{1:";
    EXPECT_EQ(parse(dicts.c_str()).err, ERR_PARSE_ERROR);
}

} // namespace
