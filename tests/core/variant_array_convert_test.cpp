#include <gtest/gtest.h>

#include "core/variant.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_builders.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::list;
using orvik::test::pool;

using orvik::test::ReportCatcher;
using orvik::test::u8;
typedef Variant V;

class VariantArrayConvertTest : public orvik::test::VariantTestBase {};

// The value converted to each list kind, printed.
std::string as_kind(const Variant& p_value, V::Type p_kind) {
    switch (p_kind) {
        case V::ARRAY: return u8(Variant(p_value.operator Array()));
        case V::POOL_BYTE_ARRAY: return u8(Variant(p_value.operator PoolByteArray()));
        case V::POOL_INT_ARRAY: return u8(Variant(p_value.operator PoolIntArray()));
        case V::POOL_REAL_ARRAY: return u8(Variant(p_value.operator PoolRealArray()));
        case V::POOL_STRING_ARRAY: return u8(Variant(p_value.operator PoolStringArray()));
        case V::POOL_VECTOR2_ARRAY: return u8(Variant(p_value.operator PoolVector2Array()));
        case V::POOL_VECTOR3_ARRAY: return u8(Variant(p_value.operator PoolVector3Array()));
        case V::POOL_COLOR_ARRAY: return u8(Variant(p_value.operator PoolColorArray()));
        default: return "?";
    }
}

TEST_F(VariantArrayConvertTest, ElementByElement) {
    struct Case {
        Variant source;
        V::Type kind;
        const char* expected;
    } cases[] = {
        {pool<int>({1, -1, 300}), V::POOL_BYTE_ARRAY, "[1, 255, 44]"},
        {pool<float>({2.75f, -2.75f}), V::POOL_INT_ARRAY, "[2, -2]"},
        {pool<float>({2.75f, -2.75f}), V::POOL_BYTE_ARRAY, "[2, 254]"},
        {list({Vector3(1, 2, 3), Vector2(4, 5), "s", 7}), V::POOL_VECTOR2_ARRAY, "[(1, 2), (4, 5), (0, 0), (0, 0)]"},
        {pool<Vector2>({Vector2(1, 2)}), V::POOL_VECTOR3_ARRAY, "[(1, 2, 0)]"},
        {pool<Vector3>({Vector3(1, 2, 3)}), V::POOL_VECTOR2_ARRAY, "[(1, 2)]"},
        {pool<Color>({Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)}), V::POOL_REAL_ARRAY, "[0, 0, 0]"},
        {pool<Color>({Color(1, 0, 0), Color(0, 1, 0)}), V::POOL_STRING_ARRAY, "[1,0,0,1, 0,1,0,1]"},
        {pool<int>({255, -1}), V::POOL_COLOR_ARRAY, "[0,0,0,1, 1,1,1,1]"},
        {pool<uint8_t>({0}), V::POOL_COLOR_ARRAY, "[0,0,0,0]"},
        {pool<float>({0.5f}), V::POOL_COLOR_ARRAY, "[0,0,0,1]"},
        {pool<uint8_t>({7}), V::ARRAY, "[7]"},
        {pool<String>({"12", "x"}), V::POOL_INT_ARRAY, "[12, 0]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(as_kind(c.source, c.kind), c.expected) << u8(c.source);
    }
    EXPECT_EQ(Array(Variant(pool<uint8_t>({7})))[0].get_type(), V::INT);
    EXPECT_EQ(Array(Variant(pool<float>({0.5f})))[0].get_type(), V::REAL);
}

TEST_F(VariantArrayConvertTest, ValuesWithoutAListGiveEmptyLists) {
    const Variant sources[] = {Variant(5), Variant(), Variant("text"), Variant(Dictionary())};
    const V::Type kinds[] = {V::ARRAY, V::POOL_BYTE_ARRAY, V::POOL_INT_ARRAY, V::POOL_REAL_ARRAY,
                             V::POOL_STRING_ARRAY, V::POOL_VECTOR2_ARRAY, V::POOL_VECTOR3_ARRAY, V::POOL_COLOR_ARRAY};
    ReportCatcher reports;
    for (const Variant& s : sources) {
        for (V::Type k : kinds) EXPECT_EQ(as_kind(s, k), "[]");
        EXPECT_EQ(Vector<int>(s).size(), 0);
        EXPECT_EQ(Vector<Plane>(s).size(), 0);
        EXPECT_EQ(PoolVector<Plane>(s).size(), 0);
    }
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(VariantArrayConvertTest, TypedLists) {
    Vector<Plane> planes = Variant(list({Plane(0, 1, 0, 2), 5}));
    ASSERT_EQ(planes.size(), 2);
    EXPECT_EQ(planes[0], Plane(0, 1, 0, 2));
    EXPECT_EQ(planes[1], Plane());
    EXPECT_EQ(Vector<Plane>(Variant(pool<Vector3>({Vector3(), Vector3()}))).size(), 2);

    Variant empty_ints = Vector<int>();
    EXPECT_EQ(empty_ints.get_type(), V::POOL_INT_ARRAY);

    Vector<uint8_t> bytes{1, 2, 3};
    Variant held = bytes;
    bytes.set(0, 9);
    Vector<uint8_t> back = held;
    EXPECT_EQ(back[0], 1);
    back.set(1, 9);
    EXPECT_EQ(u8(held), "[1, 2, 3]");

    Vector<StringName> names{StringName("a"), StringName("b")};
    EXPECT_EQ(u8(Variant(names)), "[a, b]");
    Vector<StringName> digits = Variant(list({1, 2}));
    ASSERT_EQ(digits.size(), 2);
    EXPECT_TRUE(digits[1] == StringName("2"));

    Vector<Variant> values = Variant(pool<int>({4, 5}));
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(int(values[1]), 5);
    Variant from_values = values;
    EXPECT_EQ(from_values.get_type(), V::ARRAY);

    Vector<RID> rids = Variant(list({RID(), 3}));
    EXPECT_EQ(rids.size(), 2);
    Vector<Color> colors = Variant(list({"#ff0000"}));
    EXPECT_EQ(colors[0], Color(1, 0, 0));
}

TEST_F(VariantArrayConvertTest, Triangles) {
    const Vector3 v[7] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1),
                          Vector3(1, 1, 0), Vector3(0, 1, 1), Vector3(9, 9, 9)};
    auto same_face = [](const Face3& p_face, const Vector3& p_a, const Vector3& p_b, const Vector3& p_c) {
        return p_face.vertex[0] == p_a && p_face.vertex[1] == p_b && p_face.vertex[2] == p_c;
    };

    // Seven vertices make two triangles; the seventh is left out.
    PoolVector<Face3> faces = Variant(pool<Vector3>({v[0], v[1], v[2], v[3], v[4], v[5], v[6]}));
    ASSERT_EQ(faces.size(), 2);
    EXPECT_TRUE(same_face(faces[0], v[0], v[1], v[2]));
    EXPECT_TRUE(same_face(faces[1], v[3], v[4], v[5]));

    // Triangles to a flat list of vertices and back.
    Variant flat = faces;
    EXPECT_EQ(flat.get_type(), V::POOL_VECTOR3_ARRAY);
    EXPECT_EQ(u8(flat), "[(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (0, 1, 1)]");
    PoolVector<Face3> back = flat;
    ASSERT_EQ(back.size(), 2);
    EXPECT_TRUE(same_face(back[1], v[3], v[4], v[5]));

    // Any list kind is read through its vertices: 2D points gain z = 0.
    PoolVector<Face3> flat2d = Variant(list({Vector2(1, 2), Vector2(3, 4), Vector2(5, 6), Vector2(7, 8),
                                             Vector2(9, 10), Vector2(11, 12)}));
    ASSERT_EQ(flat2d.size(), 2);
    EXPECT_TRUE(same_face(flat2d[1], Vector3(7, 8, 0), Vector3(9, 10, 0), Vector3(11, 12, 0)));

    ReportCatcher reports;
    EXPECT_EQ(PoolVector<Face3>(Variant(pool<Vector3>({v[0], v[1]}))).size(), 0);
    const Variant no_list[] = {Variant(5), Variant(), Variant("text"), Variant(Dictionary())};
    for (const Variant& s : no_list) EXPECT_EQ(PoolVector<Face3>(s).size(), 0);
    Variant none = PoolVector<Face3>();
    EXPECT_EQ(none.get_type(), V::POOL_VECTOR3_ARRAY);
    EXPECT_EQ(PoolVector3Array(none).size(), 0);
    EXPECT_EQ(reports.count(), 0u);
}

} // namespace
