// Building values by type: defaults, one-argument conversions, the
// registered constructors, the constructor list and the type constants.

#include <gtest/gtest.h>

#include <cmath>

#include "core/property_info.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_methods_setup.h"

namespace {

using orvik::test::ReportCatcher;
using CE = Variant::CallError;

class VariantConstructTest : public orvik::test::VariantMethodsTestBase {};

Variant construct(Variant::Type p_type, std::initializer_list<Variant> p_args, CE& r_error, bool p_strict = true) {
    const Variant* ptrs[8] = {};
    int n = 0;
    for (const Variant& v : p_args) ptrs[n++] = &v;
    return Variant::construct(p_type, ptrs, n, r_error, p_strict);
}

struct ConstructCase {
    const char* what;
    Variant::Type type;
    std::initializer_list<Variant> args;
    bool strict;
    CE::Error error;
    Variant expected;
};

} // namespace

TEST_F(VariantConstructTest, DefaultsConversionsAndConstructors) {
    const String no_number = "x";
    const ConstructCase cases[] = {
        {"Vector2 default", Variant::VECTOR2, {}, true, CE::CALL_OK, Vector2()},
        {"Transform2D default", Variant::TRANSFORM2D, {}, true, CE::CALL_OK, Transform2D()},
        {"Color default", Variant::COLOR, {}, true, CE::CALL_OK, Color(0, 0, 0, 1)},
        {"Nil from anything", Variant::NIL, {Variant(5)}, true, CE::CALL_OK, Variant()},
        {"Vector2 from ints", Variant::VECTOR2, {1, 2}, true, CE::CALL_OK, Vector2(1, 2)},
        {"Vector2 from a text that is no number", Variant::VECTOR2, {1, no_number}, true, CE::CALL_OK, Vector2(1, 0)},
        {"Vector2 of three", Variant::VECTOR2, {1, 2, 3}, true, CE::CALL_ERROR_INVALID_METHOD, Variant()},
        {"Vector2 from one int, strict", Variant::VECTOR2, {1}, true, CE::CALL_ERROR_INVALID_METHOD, Variant()},
        {"Vector2 from one int, lenient", Variant::VECTOR2, {1}, false, CE::CALL_OK, Vector2()},
        {"Color from a code", Variant::COLOR, {"#ff000080"}, true, CE::CALL_OK, Color::html("ff000080")},
        {"Color from an int", Variant::COLOR, {0x00ff00ff}, true, CE::CALL_OK, Color(0, 1, 0, 1)},
        {"Color from a float, strict", Variant::COLOR, {0.5}, true, CE::CALL_ERROR_INVALID_METHOD, Variant()},
        {"Color from three", Variant::COLOR, {0.25, 0.5, 1}, true, CE::CALL_OK, Color(0.25, 0.5, 1, 1)},
        {"Quat from Euler angles, strict", Variant::QUAT, {Vector3(0.5, 0, 0)}, true, CE::CALL_OK,
         Quat(Vector3(0.5, 0, 0))},
        {"Quat converted from a vector, lenient", Variant::QUAT, {Vector3(0.5, 0, 0)}, false, CE::CALL_OK,
         Quat(0, 0, 0, 1)},
        {"Quat around no axis", Variant::QUAT, {Vector3(), 1.0}, true, CE::CALL_OK, Quat(0, 0, 0, 0)},
        {"Plane through three points", Variant::PLANE, {Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0)}, true,
         CE::CALL_OK, Plane(0, 0, -1, 0)},
        {"Plane through collinear points", Variant::PLANE, {Vector3(), Vector3(1, 0, 0), Vector3(2, 0, 0)}, true,
         CE::CALL_OK, Plane(0, 0, 0, 0)},
        {"int from digits", Variant::INT, {"12"}, true, CE::CALL_OK, 12},
        {"int from a text that is no number", Variant::INT, {"x"}, true, CE::CALL_OK, 0},
        {"int keeps 64 bits", Variant::INT, {"9000000000"}, true, CE::CALL_OK, int64_t(9000000000)},
        {"Transform from a basis and an origin", Variant::TRANSFORM, {Basis(), Vector3(1, 2, 3)}, true, CE::CALL_OK,
         Transform(Basis(), Vector3(1, 2, 3))},
        {"Basis from columns", Variant::BASIS, {Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)}, true,
         CE::CALL_OK, Basis(1, 4, 7, 2, 5, 8, 3, 6, 9)},
        {"Rect2 from four", Variant::RECT2, {1, 2, 3, 4}, true, CE::CALL_OK, Rect2(1, 2, 3, 4)},
    };
    for (const ConstructCase& c : cases) {
        CE err;
        Variant got = construct(c.type, c.args, err, c.strict);
        EXPECT_EQ(err.error, c.error) << c.what;
        EXPECT_EQ(got.get_type(), c.expected.get_type()) << c.what;
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(VariantConstructTest, ObjectDefaultAndCopiesShareContainers) {
    CE err;
    Variant obj = construct(Variant::OBJECT, {}, err);
    EXPECT_EQ(obj.get_type(), Variant::OBJECT);
    EXPECT_EQ(obj.operator Object*(), nullptr);
    Array a;
    Variant copy = construct(Variant::ARRAY, {a}, err);
    copy.operator Array().push_back(1);
    EXPECT_EQ(a.size(), 1);
}

TEST_F(VariantConstructTest, ArgumentsThatDoNotConvertAreNamed) {
    CE err;
    construct(Variant::VECTOR2, {1, Vector3()}, err);
    EXPECT_EQ(err.error, CE::CALL_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(err.argument, 1);
    EXPECT_EQ(err.expected, Variant::REAL);
    EXPECT_EQ(Variant::construct(Variant::VECTOR2, nullptr, -1, err).get_type(), Variant::NIL);
    EXPECT_EQ(err.error, CE::CALL_ERROR_INVALID_METHOD);
}

TEST_F(VariantConstructTest, TypeNumbersOutOfRangeAreReported) {
    ReportCatcher reports;
    CE err;
    EXPECT_EQ(construct(Variant::Type(27), {}, err).get_type(), Variant::NIL);
    EXPECT_EQ(err.error, CE::CALL_ERROR_INVALID_METHOD);
    List<MethodInfo> list;
    Variant::get_constructor_list(Variant::Type(27), &list);
    EXPECT_EQ(list.size(), 0);
    ASSERT_EQ(reports.count(), 2u);
    EXPECT_EQ(reports.reports()[0].function, "construct");
    EXPECT_EQ(reports.reports()[1].function, "get_constructor_list");
}

TEST_F(VariantConstructTest, ConstructorListsNameRegisteredArgumentsThenConversions) {
    struct ListCase {
        Variant::Type type;
        int entries;
    } cases[] = {{Variant::VECTOR2, 1}, {Variant::BOOL, 3}, {Variant::OBJECT, 1},
                 {Variant::NIL, 26},    {Variant::STRING, 24}, {Variant::QUAT, 3 + 1}};
    for (const ListCase& c : cases) {
        List<MethodInfo> list;
        Variant::get_constructor_list(c.type, &list);
        EXPECT_EQ(list.size(), c.entries) << Variant::get_type_name(c.type).utf8().get_data();
        for (const List<MethodInfo>::Element* e = list.front(); e; e = e->next()) {
            EXPECT_EQ(e->get().name, Variant::get_type_name(c.type));
            EXPECT_EQ(e->get().return_value.type, c.type);
        }
    }
    List<MethodInfo> v2;
    Variant::get_constructor_list(Variant::VECTOR2, &v2);
    const List<PropertyInfo>& args = v2.front()->get().arguments;
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args.front()->get().name, "x");
    EXPECT_EQ(args.front()->next()->get().name, "y");
    List<MethodInfo> b;
    Variant::get_constructor_list(Variant::BOOL, &b);
    EXPECT_EQ(b.front()->get().arguments.front()->get().name, "from");
    EXPECT_EQ(b.front()->get().arguments.front()->get().type, Variant::INT);
}

TEST_F(VariantConstructTest, TypeConstants) {
    bool valid = false;
    EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR2, "UP", &valid), Variant(Vector2(0, -1)));
    EXPECT_TRUE(valid);
    EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR2, "DOWN"), Variant(Vector2(0, 1)));
    EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR3, "UP"), Variant(Vector3(0, 1, 0)));
    EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR3, "FORWARD"), Variant(Vector3(0, 0, -1)));
    EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR3, "AXIS_Z", &valid), Variant(2));
    EXPECT_TRUE(valid);
    EXPECT_FALSE(Variant::has_constant(Variant::VECTOR2, "AXIS_Z"));
    EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR2, "AXIS_Z", &valid), Variant(-1));
    EXPECT_FALSE(valid);
    const Vector3 inf = Variant::get_constant_value(Variant::VECTOR3, "INF");
    EXPECT_TRUE(std::isinf(inf.x) && inf.x > 0 && std::isinf(inf.y) && std::isinf(inf.z));
    EXPECT_EQ(Variant::get_constant_value(Variant::TRANSFORM, "FLIP_Y"),
              Variant(Transform(Basis(1, 0, 0, 0, -1, 0, 0, 0, 1), Vector3())));
    EXPECT_EQ(Variant::get_constant_value(Variant::PLANE, "PLANE_XZ"), Variant(Plane(0, 1, 0, 0)));

    // Colour names match exactly as stored.
    EXPECT_TRUE(Variant::has_constant(Variant::COLOR, "aliceblue"));
    EXPECT_FALSE(Variant::has_constant(Variant::COLOR, "AliceBlue"));
    EXPECT_FALSE(Variant::has_constant(Variant::COLOR, "ALICEBLUE"));
    EXPECT_EQ(Variant::get_constant_value(Variant::COLOR, "gray"), Variant(Color::hex(0xbebebeff)));
    EXPECT_EQ(Variant::get_constant_value(Variant::COLOR, "webgray"), Variant(Color::hex(0x808080ff)));
    EXPECT_EQ(Variant::get_constant_value(Variant::COLOR, "transparent"), Variant(Color(1, 1, 1, 0)));
    EXPECT_EQ(Variant::get_constant_value(Variant::COLOR, "aqua"), Variant::get_constant_value(Variant::COLOR, "cyan"));
}

TEST_F(VariantConstructTest, ConstantListsPutIntegersFirstAndKeepTheList) {
    List<StringName> v3;
    v3.push_back("already");
    Variant::get_constants_for_type(Variant::VECTOR3, &v3);
    ASSERT_EQ(v3.size(), 13);
    EXPECT_EQ(v3.front()->get(), StringName("already"));
    int i = 0;
    for (const List<StringName>::Element* e = v3.front()->next(); e; e = e->next(), i++) {
        const bool is_int = String(e->get()).begins_with("AXIS_");
        EXPECT_EQ(is_int, i < 3) << String(e->get()).utf8().get_data();
    }
    List<StringName> colours;
    Variant::get_constants_for_type(Variant::COLOR, &colours);
    EXPECT_EQ(colours.size(), 146);
    List<StringName> quat;
    Variant::get_constants_for_type(Variant::QUAT, &quat);
    EXPECT_EQ(quat.size(), 1);
    for (Variant::Type none : {Variant::INT, Variant::STRING, Variant::RECT2, Variant::AABB}) {
        List<StringName> list;
        Variant::get_constants_for_type(none, &list);
        EXPECT_EQ(list.size(), 0);
    }
    ReportCatcher reports;
    bool valid = true;
    EXPECT_EQ(Variant::get_constant_value(Variant::Type(-1), "UP", &valid), Variant(0));
    EXPECT_FALSE(valid);
    EXPECT_FALSE(Variant::has_constant(Variant::Type(27), "UP"));
    List<StringName> list;
    Variant::get_constants_for_type(Variant::Type(27), &list);
    EXPECT_EQ(reports.count(), 3u);
}

// The Euler constructor composes Y, then X, then Z.
TEST_F(VariantConstructTest, QuatFromEulerAnglesComposesYThenXThenZ) {
    const float ex = 0.3f, ey = 0.5f, ez = 0.7f;
    const float c1 = cosf(ey / 2), s1 = sinf(ey / 2), c2 = cosf(ex / 2), s2 = sinf(ex / 2);
    const float c3 = cosf(ez / 2), s3 = sinf(ez / 2);
    CE err;
    const Quat q = construct(Variant::QUAT, {Vector3(ex, ey, ez)}, err);
    EXPECT_EQ(err.error, CE::CALL_OK);
    EXPECT_NEAR(q.x, s1 * c2 * s3 + c1 * s2 * c3, 1e-6);
    EXPECT_NEAR(q.y, s1 * c2 * c3 - c1 * s2 * s3, 1e-6);
    EXPECT_NEAR(q.z, c1 * c2 * s3 - s1 * s2 * c3, 1e-6);
    EXPECT_NEAR(q.w, s1 * s2 * s3 + c1 * c2 * c3, 1e-6);
    const Transform2D t = construct(Variant::TRANSFORM2D, {0.5, Vector2(3, 4)}, err);
    EXPECT_NEAR(t.elements[0].x, cosf(0.5f), 1e-6);
    EXPECT_NEAR(t.elements[0].y, sinf(0.5f), 1e-6);
    EXPECT_NEAR(t.elements[1].x, -sinf(0.5f), 1e-6);
    EXPECT_EQ(t.elements[2], Vector2(3, 4));
}
