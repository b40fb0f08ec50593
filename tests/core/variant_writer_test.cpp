#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/object.h"
#include "core/variant_parser.h"
#include "core/variant_writer.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"
#include "tests/core/variant_text.h"

namespace {

using orvik::test::written;

using orvik::test::s8;
using orvik::test::u8;
typedef Variant V;

class VariantWriterTest : public orvik::test::VariantTestBase {};

V read_back(const std::string& p_text) {
    VariantParser::StreamString s(s8(p_text));
    V value;
    String err;
    int line = 1;
    EXPECT_EQ(VariantParser::parse(&s, value, err, line), OK) << p_text << ": " << u8(err);
    return value;
}

TEST_F(VariantWriterTest, TextOfEachKind) {
    Array arr;
    arr.push_back(1);
    arr.push_back("x");
    Dictionary dict;
    dict[2] = 1;
    dict[1] = "x";
    PoolStringArray strings;
    strings.push_back("it's");
    struct Case {
        V value;
        const char* text;
    } cases[] = {
        {V(), "null"},
        {true, "true"},
        {-9, "-9"},
        {1.0, "1.0"},
        {0.0, "0.0"},
        {-0.0, "0.0"},
        {0.5, "0.5"},
        {1e6, "1e+06"},
        {100000.0, "100000.0"},
        {NAN, "nan"},
        {Vector2(0.5f, 2), "Vector2( 0.5, 2 )"},
        {Color(1, 0, 0, 1), "Color( 1, 0, 0, 1 )"},
        {Transform2D(), "Transform2D( 1, 0, 0, 1, 0, 0 )"},
        {s8("a\"\nb"), "\"a\\\"\nb\""},
        {String(), "\"\""},
        {NodePath(s8("a\nb")), "NodePath(\"a\\nb\")"},
        {strings, "PoolStringArray( \"it\\'s\" )"},
        {arr, "[ 1, \"x\" ]"},
        {Array(), "[  ]"},
        {PoolByteArray(), "PoolByteArray(  )"},
        {dict, "{\n1: \"x\",\n2: 1\n}"},
        {Dictionary(), "{\n}"},
        {V(static_cast<Object*>(nullptr)), "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.value), c.text) << u8(String(c.value));

    Array with_rid;
    with_rid.push_back(RID());
    with_rid.push_back(1);
    EXPECT_EQ(written(with_rid), "[ , 1 ]");
}

// The short "%lg" text is kept whenever it reads back exactly; otherwise
// the shortest text that does, so every real survives the round trip.
TEST_F(VariantWriterTest, RealsKeepShortTextAndReadBackExactly) {
    const double values[] = {0.1,       0.5,         3.14159265,
                             1234567.0, 123456789.0, 1e300,
                             -1e300,    1e-300,      std::numeric_limits<double>::max(),
                             1.0 / 3.0, 0.0001,      0.00001,
                             2.5e-8};
    for (double v : values) {
        char buf[64];
        snprintf(buf, sizeof(buf), "%lg", v);
        const std::string text = u8(VariantWriter::real_text(v, false));
        if (String::to_double(buf) == v) {
            EXPECT_EQ(text, buf);
        }
        EXPECT_EQ(double(read_back(text)), v) << text;
    }
    EXPECT_EQ(written(123456789.0), "123456789.0");
    EXPECT_EQ(written(1e300), "1e+300");
    EXPECT_EQ(written(-1e300), "-1e+300");
    EXPECT_EQ(written(INFINITY), "inf");
    EXPECT_EQ(written(-INFINITY), "inf_neg");
    // Single-precision components compare after narrowing: 0.1f stays "0.1".
    EXPECT_EQ(written(Vector2(0.1f, 1234567.0f)), "Vector2( 0.1, 1234567 )");
    EXPECT_EQ(written(Vector2(123456789.0f, 0)), "Vector2( 1.2345679e+08, 0 )");
}

TEST_F(VariantWriterTest, EveryKindRoundTrips) {
    Array arr;
    arr.push_back(Vector3(1, 2, 3));
    arr.push_back(s8("q\"\\\n\xc3\xa9"));
    Dictionary dict;
    dict["k"] = arr;
    dict[Vector2(1, 2)] = Color(0.1f, 0.2f, 0.3f, 0.4f);
    PoolByteArray bytes;
    bytes.push_back(0);
    bytes.push_back(255);
    PoolIntArray ints;
    ints.push_back(-5);
    PoolRealArray reals;
    reals.push_back(0.3f);
    PoolStringArray strings;
    strings.push_back(s8("tab\there 'q' ?"));
    PoolVector2Array v2s;
    v2s.push_back(Vector2(1.5f, -2));
    PoolVector3Array v3s;
    v3s.push_back(Vector3(1, 2, 3));
    PoolColorArray colors;
    colors.push_back(Color(1, 0.5f, 0.25f, 1));
    Basis basis;
    basis.elements[0] = Vector3(0.3f, 0.7f, 1e-7f);
    Transform transform(basis, Vector3(1, 2, 3));
    Transform2D t2;
    t2.elements[2] = Vector2(7, 8);
    Plane plane;
    plane.normal = Vector3(0, 1, 0);
    plane.d = 5;

    const V values[] = {V(),
                        true,
                        int64_t(INT64_MIN),
                        2.5,
                        1e-300,
                        s8("line\nbreak"),
                        Vector2(1, 2),
                        Rect2(1, 2, 3, 4),
                        Vector3(1, 2, 3),
                        t2,
                        plane,
                        Quat(0.1f, 0.2f, 0.3f, 0.9f),
                        ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
                        basis,
                        transform,
                        Color(1, 1, 1, 0.5f),
                        NodePath("/root/a:b"),
                        dict,
                        arr,
                        bytes,
                        ints,
                        reals,
                        strings,
                        v2s,
                        v3s,
                        colors};
    for (const V& v : values) {
        const std::string text = written(v);
        const V back = read_back(text);
        EXPECT_EQ(back.get_type(), v.get_type()) << text;
        EXPECT_TRUE(back.deep_equal(v) || (back.get_type() == V::NODE_PATH && String(back) == String(v)))
            << text;
    }
}

TEST_F(VariantWriterTest, SelfContainingValuesAreCut) {
    Array self;
    self.push_back(1);
    self.push_back(self);
    const std::string text = written(self);
    // The cycle is written down to the depth limit, where null stands for the rest; the text reads back.
    const V back = read_back(text);
    ASSERT_EQ(back.get_type(), V::ARRAY);
    int depth = 0;
    V cur = back;
    while (cur.get_type() == V::ARRAY && depth <= VariantWriter::MAX_NESTING_DEPTH) {
        cur = Array(cur)[1];
        depth++;
    }
    EXPECT_EQ(depth, VariantWriter::MAX_NESTING_DEPTH);
    EXPECT_EQ(cur.get_type(), V::NIL);
    self.clear(); // break the cycle so the array is freed

    Dictionary d;
    d["me"] = d;
    EXPECT_EQ(read_back(written(d)).get_type(), V::DICTIONARY);
    d.clear();
}

TEST_F(VariantWriterTest, StopsAtTheFirstFailedStore) {
    struct Sink {
        int calls = 0;
    } sink;
    Array arr;
    for (int i = 0; i < 10; i++) arr.push_back(i);
    Error err = VariantWriter::write(
        arr,
        [](void* p_ud, const String&) -> Error {
            Sink* s = static_cast<Sink*>(p_ud);
            return ++s->calls == 3 ? ERR_FILE_CANT_WRITE : OK;
        },
        &sink);
    EXPECT_EQ(err, ERR_FILE_CANT_WRITE);
    EXPECT_EQ(sink.calls, 3);
}

} // namespace
