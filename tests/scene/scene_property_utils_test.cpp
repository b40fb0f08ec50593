// Whether a current value differs from its default (the float tolerance,
// NaN, freed objects, mixed types, containers) and where a default comes
// from when no scene stores one: the script, the class, or an indexed name.

#include "scene/property_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/resources/text_file.h"
#include "tests/scene/scene_fixture.h"

namespace orvik::test {
namespace {

class PropertyUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ensure_scene_setup(); }
};

TEST_F(PropertyUtilsTest, ValuesDifferAsThePackerCompares) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Node* live = memnew(Node);
    Node* freed = memnew(Node);
    const Variant freed_value = freed;
    memdelete(freed);
    Array a, b;
    a.push_back(1);
    b.push_back(1);
    Dictionary d1, d2;
    d1["x"] = 1;
    d1["y"] = 2;
    d2["y"] = 2;
    d2["x"] = 1;
    struct Case {
        Variant current;
        Variant def;
        bool different;
    };
    const Case cases[] = {
        {1.0, 1.000009, false},
        {1000.0, 1000.009, false},
        {1.0, 1.000011, true},
        {1000.0, 1000.011, true},
        {0.0, 0.00001, true},
        {0.0, -0.0, false},
        {nan, nan, true},
        {1.0, 1.0 + 1e-12, false},
        {1, 1.0, true},
        {freed_value, Variant(), false},
        {freed_value, Variant(live), true},
        {a, b, false},
        {d1, d2, true},
        {"text", "text", false},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(PropertyUtils::is_property_value_different(cases[i].current, cases[i].def), cases[i].different)
            << "case " << i;
    }
    memdelete(live);
}

TEST_F(PropertyUtilsTest, DefaultsComeFromTheClassAndIndexedNamesHaveAValidNil) {
    Node* node = memnew(Node);
    bool valid = false;
    bool class_default = false;
    const Variant name_default = PropertyUtils::get_property_default_value(node, "pause_mode", &valid, &class_default);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(class_default);
    EXPECT_EQ(name_default, ClassDB::class_get_default_property_value("Node", "pause_mode"));
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {{"points/12", true}, {"points/", false}, {"points/1a", false},
                          {"no_such_property", false}, {"a/b/7", true}};
    for (const Case& c : cases) {
        const Variant value = PropertyUtils::get_property_default_value(node, c.name, &valid, &class_default);
        EXPECT_EQ(value.get_type(), Variant::NIL) << c.name;
        EXPECT_EQ(valid, c.valid) << c.name;
        EXPECT_TRUE(class_default) << c.name;
    }
    memdelete(node);
}

TEST_F(PropertyUtilsTest, AScriptDefaultComesBeforeTheClassDefault) {
    Ref<ToyScript> script = memnew(ToyScript);
    script->add_property("speed", 4);
    Node* node = memnew(Node);
    node->set_script(script.get_ref_ptr());
    bool valid = false;
    bool class_default = true;
    EXPECT_EQ(int(PropertyUtils::get_property_default_value(node, "speed", &valid, &class_default)), 4);
    EXPECT_TRUE(valid);
    EXPECT_FALSE(class_default);
    memdelete(node);
}

TEST_F(PropertyUtilsTest, AFreshTextFileMadeByNameHoldsNoTextAndReadsAFileOnRequest) {
    Object* made = ClassDB::instance("TextFile");
    ASSERT_NE(made, nullptr);
    Ref<TextFile> file(Object::cast_to<TextFile>(made));
    ASSERT_TRUE(file.is_valid());
    EXPECT_FALSE(file->has_text());
    EXPECT_EQ(file->get_text(), "");
    {
        ReportCatcher catcher;
        EXPECT_NE(file->load_text("/nonexistent/orvik/file.txt"), OK);
    }
    EXPECT_FALSE(file->has_text());
}

} // namespace
} // namespace orvik::test
