#include <gtest/gtest.h>

#include <string>

#include "core/core_string_names.h"
#include "core/object.h"
#include "core/property_info.h"
#include "core/variant.h"
#include "tests/core/core_names_setup.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::u8;
typedef Variant V;

class VariantAccessTest : public orvik::test::CoreNamesTestBase {};

// "invalid" for a refused read, else the read value's text.
std::string read(const V& p_value, const V& p_key) {
    bool valid = true;
    V out = p_value.get(p_key, &valid);
    if (!valid) return out.get_type() == V::NIL ? "invalid" : "invalid but not Nil";
    return u8(String(out));
}

std::string after_set(V p_value, const V& p_key, const V& p_new) {
    bool valid = false;
    p_value.set(p_key, p_new, &valid);
    return (valid ? "" : "invalid:") + u8(String(p_value));
}

TEST_F(VariantAccessTest, IndexedReads) {
    Transform t;
    t.origin = Vector3(7, 8, 9);
    Basis b;
    b.elements[0] = Vector3(1, 2, 3);
    struct Case {
        V value, key;
        const char* expect;
    } cases[] = {
        {"abc", 1, "b"},
        {"abc", -1, "c"},
        {"abc", 3, "invalid"},
        {"abc", -4, "invalid"},
        {"", 0, "invalid"},
        {"abc", "x", "invalid"},
        {Vector2(1, 2), 1.9, "2"},
        {Vector2(1, 2), -1, "2"},
        {Vector2(1, 2), 2, "invalid"},
        {Color(0.5f, 0, 0, 1), 0, "0.5"},
        {Color(0.5f, 0, 0, 1), 0.0, "invalid"},
        {b, 0, "(1, 0, 0)"},
        {b, "x", "(1, 0, 0)"},
        {t, 3, "(7, 8, 9)"},
        {t, -1, "(7, 8, 9)"},
        {t, 4, "invalid"},
        {Rect2(1, 2, 3, 4), 0, "invalid"},
        {Rect2(1, 2, 3, 4), "end", "(4, 6)"},
        {Color(0.5f, 0, 0, 1), "r8", "128"},
        {Plane(), "w", "invalid"},
        {5, 0, "invalid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.value, c.key), c.expect) << u8(String(c.value)) << " [" << u8(String(c.key)) << "]";
    }
}

TEST_F(VariantAccessTest, Writes) {
    struct Case {
        V value, key, new_value;
        const char* expect;
    } cases[] = {
        {"abc", 1, "XY", "aXYc"},
        {"abc", 1, "", "ac"},
        {"abc", 1, 65, "aAc"},
        {"abc", 1, Vector2(), "invalid:abc"},
        {Rect2(1, 1, 1, 1), "end", Vector2(4, 5), "(1, 1, 3, 4)"},
        {Plane(), "d", "2.5", "0, 0, 0, 2.5"},
        {Color(0, 0, 0, 1), "r8", 255, "1,0,0,1"},
        {Vector2(), "x", "1", "invalid:(0, 0)"},
        {Vector3(), -3, 4, "(4, 0, 0)"},
        {Transform2D(), "origin", Vector2(3, 4), "((1, 0), (0, 1), (3, 4))"},
        {Transform2D(), 0, Vector3(), "invalid:((1, 0), (0, 1), (0, 0))"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(after_set(c.value, c.key, c.new_value), c.expect)
            << u8(String(c.value)) << " [" << u8(String(c.key)) << "]";
    }

    // Writing "h" keeps saturation, value and alpha as they were.
    V color = Color(1, 0, 0, 0.5f);
    color.set("h", 1.0 / 3.0);
    const Color c = color;
    EXPECT_NEAR(c.g, 1.0f, 1e-5f);
    EXPECT_NEAR(c.r, 0.0f, 1e-5f);
    EXPECT_EQ(c.a, 0.5f);
}

TEST_F(VariantAccessTest, NamedAccess) {
    const CoreStringNames* n = CoreStringNames::get_singleton();
    bool valid = false;
    V v2 = Vector2(1, 2);
    EXPECT_EQ(float(v2.get_named(n->y, &valid)), 2.0f);
    EXPECT_TRUE(valid);
    EXPECT_EQ(v2.get_named(n->z, &valid).get_type(), V::NIL);
    EXPECT_FALSE(valid);

    V plane = Plane();
    plane.set_named(n->d, "2.5", &valid);
    EXPECT_FALSE(valid); // the named path takes only numbers
    V color = Color(0, 0, 0, 1);
    color.set_named(n->r8, 51, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(Color(color).r, float(51.0 / 255.0));

    Dictionary d;
    d["x"] = 5;
    V dv = d;
    EXPECT_EQ(int(dv.get_named(n->x, &valid)), 5);
    EXPECT_TRUE(valid);
    dv.set_named(n->y, 6, &valid);
    EXPECT_EQ(int(d["y"]), 6); // the write goes to the shared dictionary
}

TEST_F(VariantAccessTest, ContainersAndObjects) {
    Dictionary d;
    V dv = d;
    bool valid = true;
    EXPECT_EQ(dv.get("absent", &valid).get_type(), V::NIL);
    EXPECT_FALSE(valid);
    EXPECT_EQ(d.size(), 0);
    dv.set(1, "a", &valid);
    dv.set("k", "b", &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(u8(String(V(d))), "{1:a, k:b}");

    PoolIntArray shared;
    shared.push_back(1);
    V a = shared, b = shared;
    a.set(0, 9, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(int(a.get(0)), 9);
    EXPECT_EQ(int(b.get(0)), 1);
    a.set(0, "s", &valid);
    EXPECT_FALSE(valid);

    V none = static_cast<Object*>(nullptr);
    EXPECT_EQ(none.get("x", &valid).get_type(), V::NIL);
    EXPECT_FALSE(valid);
    Object plain;
    V obj = &plain;
    obj.set(5, 1, &valid); // the base object takes no keys
    EXPECT_FALSE(valid);
}

// An object that lists one property of its own.
class AccessGauge : public Object {
    ORVCLASS(AccessGauge, Object)

protected:
    void _get_property_list(List<PropertyInfo>* p_list) const {
        p_list->push_back(PropertyInfo(Variant::INT, "level"));
    }
};

// "name:type" for each entry appended after a sentinel entry already in the list.
std::string listed(const V& p_value) {
    List<PropertyInfo> list;
    list.push_back(PropertyInfo(V::NIL, "kept"));
    p_value.get_property_list(&list);
    std::string out;
    for (const List<PropertyInfo>::Element* E = list.front(); E; E = E->next()) {
        const PropertyInfo& pi = E->get();
        // Every object lists its script, described as a resource of type "Script".
        const bool script = pi.name == "script";
        EXPECT_EQ(pi.hint, script ? PROPERTY_HINT_RESOURCE_TYPE : PROPERTY_HINT_NONE);
        EXPECT_EQ(pi.hint_string.empty(), !script);
        if (pi.name == "kept") continue;
        if (pi.usage != PROPERTY_USAGE_CATEGORY) {
            EXPECT_EQ(pi.usage, uint32_t(PROPERTY_USAGE_DEFAULT)) << u8(pi.name);
        }
        out += (out.empty() ? "" : " ") + u8(pi.name) + ":" + u8(V::get_type_name(pi.type));
    }
    EXPECT_EQ(u8(list.front()->get().name), "kept");
    return out;
}

TEST_F(VariantAccessTest, PropertyLists) {
    Dictionary d;
    d[1] = 2;
    d["a"] = Vector2();
    d["b"] = 3;
    AccessGauge gauge;
    const struct {
        V value;
        const char* want;
    } cases[] = {
        {Vector2(), "x:float y:float"},
        {Rect2(), "position:Vector2 size:Vector2 end:Vector2"},
        {Vector3(), "x:float y:float z:float"},
        {Transform2D(), "x:Vector2 y:Vector2 origin:Vector2"},
        {Plane(), "normal:Vector3 x:float y:float z:float d:float"},
        {Quat(), "x:float y:float z:float w:float"},
        {::AABB(), "position:Vector3 size:Vector3 end:Vector3"},
        {Basis(), "x:Vector3 y:Vector3 z:Vector3"},
        {Transform(), "basis:Basis origin:Vector3"},
        {Color(), "r:float g:float b:float a:float h:float s:float v:float r8:int g8:int b8:int a8:int"},
        {d, "a:String b:String"},
        {V(&gauge), "AccessGauge:Nil level:int script:Object"},
        {V(static_cast<Object*>(nullptr)), ""},
        {V(), ""},
        {"text", ""},
        {Array(), ""},
        {PoolIntArray(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(listed(c.value), c.want) << V::get_type_name(c.value.get_type()).utf8().get_data();
}

} // namespace
